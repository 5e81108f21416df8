// How cabinet responses reach the engines: away from the audio thread, whole, ending on what CAB
// holds, and never from a file that could hang the reader.
#include "AllocationCounter.h"
#include "HeldResponse.h"
#include "RecordedProcessor.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

#include <sys/stat.h>

namespace
{
void processBlock (KelvornAudioProcessor& processor, int numSamples)
{
    juce::AudioBuffer<float> block (2, numSamples);
    block.clear();
    juce::MidiBuffer midi;
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.processBlock (block, midi);
}

/** A real processor prepared at 48000 Hz that has loaded a short user response file. */
struct WithUserFile
{
    WithUserFile()
    {
        processor.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> mono (1, 300);
        mono.clear();
        mono.setSample (0, 3, 0.25f);
        writeWav (userFile, mono, 48000.0, 16);
        processor.loadImpulseResponse (userFile);
    }

    TemporaryFolder documents;
    KelvornAudioProcessor processor { documents.get() };
    juce::File userFile = documents.file ("user.wav");
};

/** A WAV header for `channels` of PCM whose fmt chunk gives `bits` and `bytesPerSecond`, then
    four frames of silence as the header's frame size has them. */
Bytes wavFile (std::uint32_t channels, std::uint32_t bits, std::uint32_t bytesPerFrame)
{
    const std::uint32_t dataBytes = 4 * bytesPerFrame;
    Bytes b;
    b.text ("RIFF");
    b.u32 (4 + 24 + 8 + dataBytes);
    b.text ("WAVE");
    b.text ("fmt ");
    b.u32 (16);
    b.u16 (1);
    b.u16 (channels);
    b.u32 (48000);
    b.u32 (48000 * bytesPerFrame);
    b.u16 (bytesPerFrame & 0xffffu);
    b.u16 (bits);
    b.text ("data");
    b.u32 (dataBytes);
    b.data.resize (b.data.size() + dataBytes, 0);
    return b;
}

/** An AIFF file (big-endian) of `channels` at `bits`, four frames of silence, 48000 Hz. */
Bytes aiffFile (std::uint32_t channels, std::uint32_t bits)
{
    auto be16 = [] (Bytes& b, std::uint32_t v) { b.data.push_back (static_cast<std::uint8_t> (v >> 8)); b.data.push_back (static_cast<std::uint8_t> (v)); };
    auto be32 = [&] (Bytes& b, std::uint32_t v) { be16 (b, v >> 16); be16 (b, v & 0xffffu); };
    const std::uint32_t dataBytes = 4 * channels * bits / 8;
    Bytes b;
    b.text ("FORM");
    be32 (b, 4 + 26 + 16 + dataBytes);
    b.text ("AIFF");
    b.text ("COMM");
    be32 (b, 18);
    be16 (b, channels);
    be32 (b, 4);
    be16 (b, bits);
    for (int byte : { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 }) // 48000 as an 80-bit float
        b.data.push_back (static_cast<std::uint8_t> (byte));
    b.text ("SSND");
    be32 (b, 8 + dataBytes);
    be32 (b, 0);
    be32 (b, 0);
    b.data.resize (b.data.size() + dataBytes, 0);
    return b;
}
} // namespace

TEST (CabinetFiles, FilesTheReadersCannotTakeAreRefusedWithoutHanging)
{
    // Each load runs in a child process with an alarm: a reader that hangs is killed and the
    // case fails instead of the whole run.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    TemporaryFolder folder;
    struct Case
    {
        const char* name;
        juce::File file;
        bool loads;
    };
    const auto file = [&folder] (const char* name, const Bytes& bytes)
    {
        const auto f = folder.file (name);
        bytes.writeTo (f);
        return f;
    };
    const auto pipe = folder.file ("pipe.wav");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Frames wider than JUCE's readers could step through are read now: only the first channel.
    const Case cases[] = {
        { "1441 channels of 32 bits (5764-byte frames)", file ("wide.wav", wavFile (1441, 32, 1441 * 4)), true },
        { "a depth of 65 bits, 5761-byte frames", file ("rounded.wav", wavFile (1400, 65, 5761)), false },
        { "3000 channels of 16-bit AIFF", file ("wide.aif", aiffFile (3000, 16)), true },
        { "a named pipe", pipe, false },
        { "8 channels of 32 bits", file ("eight.wav", wavFile (8, 32, 32)), true },
        { "2 channels of 16-bit AIFF", file ("two.aif", aiffFile (2, 16)), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EXIT (
            {
                alarm (20);
                RecordedProcessor recorded;
                recorded->loadImpulseResponse (c.file);
                _exit (recorded->irLoaded ? 1 : 0);
            },
            ::testing::ExitedWithCode (c.loads ? 1 : 0), "");
    }

    // And the cabinet choice of the user's file, which the worker reads: a pipe put in place of a
    // loaded file neither blocks the worker nor changes the engines' response.
    WithUserFile prepared;
    auto& processor = prepared.processor;
    const auto& userFile = prepared.userFile;
    setParameter (processor, ParameterIndex::cabinet, 6.0f / 7.0f);
    processor.waitForCabinet();
    const auto before = heldSamples (*processor.leftEngine);

    ASSERT_TRUE (userFile.deleteFile());
    ASSERT_EQ (mkfifo (userFile.getFullPathName().toRawUTF8(), 0600), 0);
    setParameter (processor, ParameterIndex::cabinet, 6.0f / 7.0f);
    processor.waitForCabinet();
    EXPECT_EQ (heldSamples (*processor.leftEngine), before);
}

TEST (CabinetOnTheAudioThread, ParameterChangesAllocateNothingAndPrepareNothing)
{
    // VST3 and LV2 hosts apply parameter changes on the audio thread, between blocks. Not one of
    // them may allocate (reading a file or decoding a response would) or prepare in place.
    WithUserFile prepared;
    auto& processor = prepared.processor;
    processor.waitForCabinet();
    processBlock (processor, 64); // the first block after a preparation may wait; later ones never

    struct Change
    {
        int index;
        float value;
    };
    std::vector<Change> changes;
    for (int choice = 0; choice <= 7; ++choice)
        changes.push_back ({ ParameterIndex::cabinet, static_cast<float> (choice) / 7.0f });
    for (float position : { 0.0f, 0.5f, 1.0f, 0.5f })
        changes.push_back ({ ParameterIndex::ampSwitch, position });

    std::size_t allocations = 0;
    for (const auto& change : changes)
    {
        SCOPED_TRACE (juce::String (change.index) + " = " + juce::String (change.value));
        const auto held = heldSamples (*processor.leftEngine);
        {
            AllocationCounter counter;
            setParameter (processor, change.index, change.value);
            processBlock (processor, 64);
            allocations += counter.count();
        }
        // Nothing was prepared on this thread: the engines still hold what they held, until the
        // worker's result arrives at a later block boundary.
        EXPECT_EQ (heldSamples (*processor.leftEngine), held);
        processor.waitForCabinet();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST (CabinetConcurrency, TwoChangesAtOnceEndOnTheCabinetCabHolds)
{
    // Two threads set CAB at the same moment, many times over: once the worker is done, both
    // engines hold the response of the choice CAB shows, and the cabinet is on exactly when that
    // choice is not "none".
    TemporaryFolder documents;
    KelvornAudioProcessor processor (documents.get());
    processor.prepareToPlay (48000.0, 64);

    const std::pair<int, int> pairs[] = { { 1, 4 }, { 2, 5 }, { 0, 7 }, { 7, 3 } };
    std::vector<std::vector<float>> builtIn;
    for (int choice = 0; choice < numBuiltInCabinets; ++choice)
        builtIn.push_back (RecordedProcessor::builtInSamples (choice, true));

    for (int trial = 0; trial < 40; ++trial)
    {
        const auto [a, b] = pairs[trial % 4];
        SCOPED_TRACE ("trial " + std::to_string (trial));
        std::atomic<int> ready { 0 };
        auto set = [&] (int choice)
        {
            ++ready;
            while (ready.load() < 2)
            {
            }
            setParameter (processor, ParameterIndex::cabinet, static_cast<float> (choice) / 7.0f);
        };
        std::thread first (set, a), second (set, b);
        first.join();
        second.join();

        processor.waitForCabinet();
        processBlock (processor, 64);

        const int shown = static_cast<int> (processor.parameters[ParameterIndex::cabinet]->getValue() * 7.0f);
        ASSERT_TRUE (shown == a || shown == b);
        EXPECT_EQ (cabinetOf (*processor.leftEngine).isEnabled(), shown != 7);
        EXPECT_EQ (cabinetOf (*processor.rightEngine).isEnabled(), shown != 7);
        if (shown != 7)
        {
            EXPECT_EQ (heldSamples (*processor.leftEngine), builtIn[static_cast<size_t> (shown)]);
            EXPECT_EQ (heldSamples (*processor.rightEngine), builtIn[static_cast<size_t> (shown)]);
        }
    }
}

TEST (CabinetOffline, EveryChangeIsHeardFromTheNextBlock)
{
    // Rendering offline, a cabinet change between two blocks reaches the engines at the next
    // block however slow the worker is: the output equals that of waiting for it explicitly.
    auto render = [] (bool offline)
    {
        TemporaryFolder documents;
        KelvornAudioProcessor processor (documents.get());
        processor.setNonRealtime (offline);
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> output (2, 256 * 12);
        for (int i = 0; i < output.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                output.setSample (channel, i, 0.3f * std::sin (0.01f * static_cast<float> (i * (channel + 1))));

        juce::MidiBuffer midi;
        for (int block = 0; block < 12; ++block)
        {
            if (block == 3 || block == 4 || block == 8)
            {
                setParameter (processor, ParameterIndex::cabinet, static_cast<float> (block % 6) / 7.0f);
                if (! offline)
                    processor.waitForCabinet();
            }
            juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, block * 256, 256);
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (part, midi);
        }
        return output;
    };

    const auto offline = render (true);
    const auto waited = render (false);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < offline.getNumSamples(); ++i)
            ASSERT_EQ (offline.getSample (channel, i), waited.getSample (channel, i)) << channel << ", " << i;
}

TEST (CabinetPreparationsShared, EveryInstanceHoldsWhatItsEnginesWouldPrepareThemselves)
{
    // Instances of one process share prepared responses; a result may only be reused for the
    // same samples at the same rate. Each instance's engines must hold exactly what an engine
    // handed the same response prepares on its own.
    struct Case
    {
        double rate;
        int choice;
    };
    const Case cases[] = { { 48000.0, 0 }, { 44100.0, 0 }, { 48000.0, 0 }, { 48000.0, 3 }, { 96000.0, 3 }, { 44100.0, 0 } };

    std::vector<std::unique_ptr<KelvornAudioProcessor>> alive; // kept, so the worker and its memory stay
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, cabinet " + std::to_string (c.choice));
        TemporaryFolder documents;
        alive.push_back (std::make_unique<KelvornAudioProcessor> (documents.get()));
        auto& processor = *alive.back();
        processor.prepareToPlay (c.rate, 64);
        setParameter (processor, ParameterIndex::cabinet, static_cast<float> (c.choice) / 7.0f);
        processor.waitForCabinet();

        const std::unique_ptr<KelvornInterface> own (createEngine());
        own->setSampleRate (c.rate);
        const auto samples = RecordedProcessor::builtInSamples (c.choice);
        own->setImpulseResponse (samples.data(), samples.data(), static_cast<int> (samples.size()), 48000.0);

        for (auto* engine : { processor.leftEngine.get(), processor.rightEngine.get() })
            for (int channel = 0; channel < 2; ++channel)
            {
                const double* held = cabinetOf (*engine).getPreparedResponse (channel);
                const double* expected = cabinetOf (*own).getPreparedResponse (channel);
                ASSERT_TRUE (std::equal (held, held + PreparedCabinet::convolverTaps, expected));
            }
        EXPECT_EQ (heldSamples (*processor.leftEngine), RecordedProcessor::builtInSamples (c.choice, true));
    }
}
