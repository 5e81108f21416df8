// Everything a host and the editor may do at once, each on a thread of its own: audio with
// automation, state saved and restored, presets loaded and written, cabinets and response files
// changed, the record read. Built with ThreadSanitizer as well, where any race fails it.
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

/** Runs every job in a loop on its own thread until the time is up and each has run `minimumRuns`
    times; a job gets its run count. */
void runTogether (const std::vector<std::function<void (int)>>& jobs, std::chrono::milliseconds duration, int minimumRuns)
{
    const auto end = Clock::now() + duration;
    std::vector<std::thread> threads;
    for (const auto& job : jobs)
        threads.emplace_back ([&job, end, minimumRuns]
        {
            for (int run = 0; run < minimumRuns || Clock::now() < end; ++run)
                job (run);
        });
    for (auto& thread : threads)
        thread.join();
}

std::string presetText (const std::string& name, float gain, float cab)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kelvorn_Preset presetName=\"" + name + "\" Gain=\""
           + std::to_string (gain) + "\" CabMode=\"" + std::to_string (cab) + "\" ampCab_cab2=\"" + std::to_string (cab)
           + "\" irFilePath=\"../IRs/Kelvorn/room.wav\"/>\r\n";
}
} // namespace

TEST (ConcurrentUse, AudioAutomationStatePresetsAndCabinetsAllAtOnce)
{
    DocumentsTree documents;
    documents.settings().createDirectory();
    documents.irFiles().createDirectory();
    const auto responseFile = documents.irFiles().getChildFile ("room.wav");
    juce::AudioBuffer<float> response (1, 600);
    for (int i = 0; i < response.getNumSamples(); ++i)
        response.setSample (0, i, std::exp (-0.01f * static_cast<float> (i)) * (i % 2 == 0 ? 0.9f : -0.4f));
    ASSERT_TRUE (writeWav (responseFile, response, 44100.0, 24));

    const std::vector<std::string> names { "first", "second", "third" };
    std::vector<juce::File> presets;
    for (size_t i = 0; i < names.size(); ++i)
        presets.push_back (documents.write ("Orvanel/Presets/Kelvorn/Bank/" + names[i] + ".ovpreset",
                                            presetText (names[i], 0.2f + 0.3f * static_cast<float> (i), static_cast<float> (i * 3) / 7.0f)));

    KelvornAudioProcessor processor (documents.root.get());
    processor.prepareToPlay (48000.0, 256);

    std::vector<juce::MemoryBlock> states (2);
    processor.getStateInformation (states[0]);
    processor.loadPresetFile (presets[1]);
    processor.getStateInformation (states[1]);

    std::atomic<int> nonFiniteSamples { 0 };
    std::atomic<int> unknownNames { 0 };
    const std::set<juce::String> knownNames { "", "first", "second", "third", "saved" };

    const std::vector<std::function<void (int)>> jobs {
        // The audio thread: blocks under the callback lock, with automation between them as the
        // VST3 and LV2 wrappers apply it.
        [&] (int run)
        {
            juce::AudioBuffer<float> block (2, 256);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (channel, i, 0.3f * std::sin (0.05f * static_cast<float> (i + run * 256 + channel)));
            processor.parameters[ParameterIndex::gain]->setValue (static_cast<float> (run % 10) / 10.0f);
            processor.parameters[ParameterIndex::blendLevel]->setValue (run % 3 == 0 ? 1.5f : 0.6f);
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                juce::MidiBuffer midi;
                processor.processBlock (block, midi);
            }
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    nonFiniteSamples += std::isfinite (block.getSample (channel, i)) ? 0 : 1;
        },
        // The host saving and restoring state (autosave, undo).
        [&] (int run)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            const auto& restored = states[static_cast<size_t> (run % 2)];
            processor.setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));
        },
        // The editor: presets loaded and written, the record read for display.
        [&] (int run)
        {
            processor.loadPresetFile (presets[static_cast<size_t> (run) % presets.size()]);
            processor.presetName = "saved";
            processor.writePresetFile (documents.presets().getChildFile ("Bank/saved.ovpreset"));
            unknownNames += knownNames.count (processor.presetName) == 1 ? 0 : 1;
            processor.presetModified = run % 2 == 0;
            processor.currentPresetIndex = static_cast<float> (run % 4);
        },
        // Cabinet and amp switch from the host or the editor, and response files loaded.
        [&] (int run)
        {
            processor.parameters[ParameterIndex::cabinet]->setValueNotifyingHost (static_cast<float> (run % 8) / 7.0f);
            processor.parameters[ParameterIndex::ampSwitch]->setValueNotifyingHost (static_cast<float> (run % 3) * 0.5f);
            if (run % 4 == 0)
                processor.loadImpulseResponse (responseFile);
        },
    };

    runTogether (jobs, std::chrono::milliseconds (1500), 5);

    EXPECT_EQ (nonFiniteSamples.load(), 0);
    EXPECT_EQ (unknownNames.load(), 0);

    // Whatever happened last, the record still round-trips whole.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    KelvornAudioProcessor copy (documents.root.get());
    copy.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    juce::MemoryBlock again;
    copy.getStateInformation (again);
    EXPECT_EQ (saved, again);
    EXPECT_EQ (knownNames.count (processor.presetName), 1u);
}

TEST (ConcurrentUse, TwoInstancesCreatedAtOnceSoundLikeOneCreatedAlone)
{
    // The first two instances of this process, made and prepared at once on two threads, set up
    // what the process shares between them (the resampler's kernel, the engines' start-up response,
    // the cabinet worker); each must come out as an instance made alone does, sample for sample.
    const auto makeAndRun = []
    {
        TemporaryFolder documents;
        KelvornAudioProcessor processor (documents.get());
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 2048);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, 0.4f * std::sin (0.013f * static_cast<float> (i * (channel + 1))));
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += 256)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 256);
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }
        return buffer;
    };

    juce::AudioBuffer<float> first, second;
    std::thread other ([&] { first = makeAndRun(); });
    second = makeAndRun();
    other.join();
    const auto alone = makeAndRun();

    for (const auto* together : { &first, &second })
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < alone.getNumSamples(); ++i)
                ASSERT_EQ (together->getSample (channel, i), alone.getSample (channel, i)) << "channel " << channel << ", sample " << i;
}
