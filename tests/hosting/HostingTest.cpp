// The built VST3 and LV2 plug-ins, loaded through JUCE's own hosting and checked the way a plug-in
// validator checks them. HOME points at a temporary folder whose .lv2 holds a copy of the built LV2
// bundle, since JUCE's LV2 host searches ~/.lv2 and the system folders only. The plug-in keeps its
// folder tree in /opt, so the program runs only with a private, empty /opt (tests/hosting/PrivateOpt.sh).
#include "DesktopWindow.h"
#include "ExpectedParameters.h"
#include "FindPlugin.h"
#include "KelvornAudioProcessor.h"
#include "TemporaryLv2Home.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// The VST3 SDK's interfaces, for what JUCE's host does not ask; their warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "WindowManagerAtoms.h" // last: Xlib defines names the other headers use

namespace
{
std::string formatName (const ::testing::TestParamInfo<Format>& info) { return info.param == Format::vst3 ? "VST3" : "LV2"; }

/** Loads the plug-in in the given format, as a host does. */
std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    const auto description = findPlugin (formats, format, format == Format::vst3 ? KELVORN_VST3_BUNDLE : KELVORN_LV2_URI);
    if (description == nullptr)
        return nullptr;

    juce::String error;
    auto instance = formats.createPluginInstance (*description, sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** The ID a host gives parameter `id`: VST3 numbers it by the 32-bit hash of the ID string
    (31 * h + character, top bit cleared); JUCE's LV2 host names it after the plug-in's URI. */
juce::String hostSideId (Format format, const char* id)
{
    if (format == Format::lv2)
        return juce::String ("des:") + KELVORN_LV2_URI + ":" + id;

    std::uint32_t hash = 0;
    for (const char* c = id; *c != 0; ++c)
        hash = hash * 31u + static_cast<std::uint32_t> (*c);
    return juce::String (hash & 0x7fffffffu);
}

/** Our 18 parameters in index order, found by their host-side IDs (hosts may list them in another
    order, and add parameters of their own such as a bypass switch); null where one is missing. */
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance, Format format)
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (const auto& expected : expectedParameters)
    {
        juce::AudioProcessorParameter* match = nullptr;
        for (auto* parameter : instance.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (hosted->getParameterID() == hostSideId (format, expected.id))
                    match = parameter;
        result.push_back (match);
    }
    return result;
}

void setLayout (juce::AudioProcessor& processor, const juce::AudioChannelSet& channels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    ASSERT_TRUE (processor.setBusesLayout (layout)) << channels.getDescription();
}

/** Deterministic noise and a low tone, the same for every caller. */
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, std::uint32_t seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    std::uint32_t state = seed;
    for (int i = 0; i < numSamples; ++i)
        for (int channel = 0; channel < numChannels; ++channel)
        {
            state = state * 1664525u + 1013904223u;
            const double noise = static_cast<double> (state) / 4294967296.0 - 0.5;
            buffer.setSample (channel, i, static_cast<float> (0.5 * std::sin (i * 0.0072 * (channel + 1)) + 0.1 * noise));
        }
    return buffer;
}

/** Runs `work` on a thread of its own, as hosts run audio apart from their message thread (JUCE's
    VST3 host calls the plug-in's edit controller synchronously when it runs on the message thread,
    which a host's audio thread never does). */
template <typename Work>
void onAudioThread (Work&& work)
{
    std::thread audio (std::forward<Work> (work));
    audio.join();
}

/** Runs `buffer` through the processor on an audio thread, in blocks whose sizes `nextBlockSize`
    gives, each under the callback lock; `beforeBlock()` runs first on the same thread. */
template <typename NextBlockSize, typename BeforeBlock>
void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, NextBlockSize&& nextBlockSize,
              BeforeBlock&& beforeBlock)
{
    onAudioThread ([&]
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples();)
        {
            const int n = std::min (nextBlockSize(), buffer.getNumSamples() - start);
            beforeBlock();
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
            midi.clear();
            start += n;
        }
    });
}

void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    process (processor, buffer, [blockSize] { return blockSize; }, [] {});
}

/** Runs one test signal through both processors and compares every output sample. */
::testing::AssertionResult sameOutput (juce::AudioProcessor& hosted, juce::AudioProcessor& direct, int numChannels,
                                       int blockSize, std::uint32_t seed)
{
    // Offline, as in a bounce: a block waits for a cabinet change asked for before it, so both
    // hear the change at the same block whatever the worker's timing (VST3 passes the mode on).
    hosted.setNonRealtime (true);
    direct.setNonRealtime (true);
    auto viaHost = testSignal (numChannels, 9600, seed);
    auto viaProcessor = viaHost;
    process (hosted, viaHost, blockSize);
    process (direct, viaProcessor, blockSize);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < viaHost.getNumSamples(); ++i)
            if (viaHost.getSample (channel, i) != viaProcessor.getSample (channel, i))
                return ::testing::AssertionFailure() << "channel " << channel << ", sample " << i << ": "
                                                     << viaHost.getSample (channel, i) << " vs " << viaProcessor.getSample (channel, i);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult allNormalNumbers (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample (channel, i);
            if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL)
                return ::testing::AssertionFailure() << "sample " << i << " of channel " << channel << " is " << x;
        }
    return ::testing::AssertionSuccess();
}

/** Whether /opt is a tmpfs mounted for this process alone by tests/hosting/PrivateOpt.sh: the
    plug-in's factory keeps its folder tree there, and the machine's own /opt is not the tests'. */
bool optIsPrivate()
{
    if (juce::SystemStats::getEnvironmentVariable ("KELVORN_PRIVATE_OPT", {}) != "1")
        return false;

    // The last mount on /opt is the one in effect: fields "id parent dev root mountpoint ... - type ...".
    bool isTmpfs = false;
    juce::StringArray lines;
    juce::File ("/proc/self/mountinfo").readLines (lines);
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", {});
        const int separator = fields.indexOf ("-");
        if (fields.size() > 4 && fields[4] == "/opt" && separator > 0 && separator + 1 < fields.size())
            isTmpfs = fields[separator + 1] == "tmpfs";
    }
    return isTmpfs;
}

/** The names in the VST3 plug-in's program lists, asked of the plug-in as the format's validator
    asks: JUCE's host lists programs only when a plug-in has more than one. */
juce::StringArray vst3ProgramNames (juce::AudioPluginInstance& instance)
{
    struct Component final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions (visitor);

    juce::StringArray names;
    if (visitor.component == nullptr)
        return names;
    Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (visitor.component);
    if (! units)
        return names;

    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};
            if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
        }
    }
    return names;
}

/** Deletes a folder tree when it goes. */
struct ScopedTree
{
    explicit ScopedTree (const juce::File& rootToDelete) : root (rootToDelete) {}
    ~ScopedTree() { root.deleteRecursively(); }
    juce::File root;
};

class HostingTest : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
    {
        auto instance = load (GetParam(), sampleRate, blockSize);
        EXPECT_NE (instance, nullptr) << "the plug-in did not load";
        return instance;
    }
};
} // namespace

TEST_P (HostingTest, NameAndDescription)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Kelvorn");

    const auto description = instance->getPluginDescription();
    EXPECT_EQ (description.name, "Kelvorn");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (description.manufacturerName, "Orvanel");
        EXPECT_EQ (description.version, "1.0.0");
        EXPECT_EQ (vst3ProgramNames (*instance), juce::StringArray { "Default" });
    }
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (instance->getLatencySamples(), 0);
}

TEST_P (HostingTest, EighteenParametersWithIdsNamesDefaultsAndTexts)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);

    int others = 0;
    for (auto* parameter : instance->getParameters())
        others += parameter == instance->getBypassParameter() ? 0 : 1;
    EXPECT_EQ (others, 18) << "18 parameters besides the host's own bypass switch";

    const auto parameters = ownParameters (*instance, GetParam());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        auto* parameter = parameters[i];
        ASSERT_NE (parameter, nullptr) << "no parameter with the host-side ID " << hostSideId (GetParam(), expected.id);
        EXPECT_EQ (parameter->getName (1024), expected.name);
        EXPECT_EQ (parameter->getDefaultValue(), expected.normalisedDefault);
        EXPECT_EQ (parameter->getValue(), expected.normalisedDefault);
        EXPECT_TRUE (parameter->isAutomatable());
    }

    // The value texts are the plug-in's own only where the format asks the plug-in for them.
    if (GetParam() != Format::vst3)
        return;

    struct Text
    {
        size_t index;
        float value;
        const char* text;
    };
    const Text texts[] = { { 16, 0.0f, "-18.0 dB" }, { 16, 1.0f, "6.0 dB" }, { 17, 0.25f, "25.0 %" },
                           { 2, 1.0f, "2.0 " },      { 14, 0.5f, "2.0 " },   { 6, 0.25f, "0.3 " } };
    for (const auto& t : texts)
    {
        SCOPED_TRACE (expectedParameters[t.index].id);
        EXPECT_EQ (parameters[t.index]->getText (t.value, 1024), t.text);
    }
}

TEST_P (HostingTest, BusLayouts)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;
    auto supported = [&instance] (const Set& in, const Set& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return instance->checkBusesLayoutSupported (layout);
    };

    EXPECT_TRUE (supported (Set::stereo(), Set::stereo()));
    EXPECT_FALSE (supported (Set::mono(), Set::stereo()));
    EXPECT_FALSE (supported (Set::stereo(), Set::mono()));
    if (GetParam() == Format::vst3)
    {
        EXPECT_TRUE (supported (Set::mono(), Set::mono()));
    }
}

TEST_P (HostingTest, OutputEqualsTheProcessorsOwn)
{
    const std::pair<int, float> settings[] = { { 6, 0.8f }, { 1, 1.0f }, { 10, 0.3f }, { 5, 0.5f }, { 15, 3.0f / 7.0f } };

    for (const auto& channels : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        if (GetParam() == Format::lv2 && channels == juce::AudioChannelSet::mono())
            continue; // the LV2 bundle declares its stereo ports only
        SCOPED_TRACE (channels.getDescription());

        auto instance = loadPlugin();
        ASSERT_NE (instance, nullptr);
        setLayout (*instance, channels);
        instance->prepareToPlay (48000.0, 256);

        KelvornAudioProcessor direct;
        setLayout (direct, channels);
        direct.prepareToPlay (48000.0, 256);

        const auto hosted = ownParameters (*instance, GetParam());
        ASSERT_EQ (std::count (hosted.begin(), hosted.end(), nullptr), 0);
        for (const auto& [index, value] : settings)
        {
            hosted[static_cast<size_t> (index)]->setValue (value);
            direct.getParameters()[index]->setValueNotifyingHost (value);
        }

        ASSERT_TRUE (sameOutput (*instance, direct, channels.size(), 256, 7));
        instance->releaseResources();
    }
}

TEST_P (HostingTest, RatesAndBlockSizes)
{
    juce::Random random (20240601);
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto instance = loadPlugin (rate, 2048);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rate, 2048);

        for (int blockSize : { 1, 17, 64, 333, 512, 2048, 0 })
        {
            SCOPED_TRACE (blockSize == 0 ? "random sizes" : std::to_string (blockSize).c_str());
            auto buffer = testSignal (2, 4096, 3);
            process (*instance, buffer, [&] { return blockSize > 0 ? blockSize : 1 + random.nextInt (2048); }, [] {});
            ASSERT_TRUE (allNormalNumbers (buffer));
        }
        instance->releaseResources();
    }
}

TEST_P (HostingTest, ParametersChangingEvery32Samples)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 32);
    const auto parameters = ownParameters (*instance, GetParam());
    ASSERT_EQ (std::count (parameters.begin(), parameters.end(), nullptr), 0);

    // Automation: the host sets a value on the audio thread before each block.
    juce::Random random (77);
    auto buffer = testSignal (2, 24000, 9);
    process (*instance, buffer, [] { return 32; },
             [&] { parameters[static_cast<size_t> (random.nextInt (18))]->setValue (random.nextFloat()); });
    EXPECT_TRUE (allNormalNumbers (buffer));
    instance->releaseResources();
}

TEST_P (HostingTest, StateRoundTrip)
{
    const std::pair<int, float> settings[] = { { 6, 0.9f }, { 3, 0.5f }, { 15, 0.25f } };

    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    const auto parameters = ownParameters (*first, GetParam());
    ASSERT_EQ (std::count (parameters.begin(), parameters.end(), nullptr), 0);
    first->prepareToPlay (48000.0, 512);
    // Run and saved once before the values are set, as a host runs a plug-in for a while: nothing
    // the plug-in said meanwhile may come back over them.
    auto warmUp = testSignal (2, 512, 1);
    process (*first, warmUp, 512);
    juce::MemoryBlock unused;
    first->getStateInformation (unused);
    for (const auto& [index, value] : settings)
        parameters[static_cast<size_t> (index)]->setValue (value);
    process (*first, warmUp, 512);
    first->releaseResources();

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    ASSERT_FALSE (saved.isEmpty());

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    juce::MemoryBlock savedAgain;
    second->getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain, saved) << "restoring and saving gives the same bytes";

    // The processor itself with the same settings, its state restored into a fresh one: the
    // restored instance must sound exactly like it.
    KelvornAudioProcessor source;
    source.prepareToPlay (48000.0, 512);
    for (const auto& [index, value] : settings)
        source.getParameters()[index]->setValueNotifyingHost (value);
    juce::MemoryBlock sourceState;
    source.getStateInformation (sourceState);
    KelvornAudioProcessor direct;
    direct.setStateInformation (sourceState.getData(), static_cast<int> (sourceState.getSize()));

    second->prepareToPlay (48000.0, 512);
    direct.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (sameOutput (*second, direct, 2, 512, 4));

    // The host hears of the restored values by the time it has run the plug-in.
    const auto restored = ownParameters (*second, GetParam());
    ASSERT_EQ (std::count (restored.begin(), restored.end(), nullptr), 0);
    for (const auto& [index, value] : settings)
        EXPECT_EQ (restored[static_cast<size_t> (index)]->getValue(), value) << expectedParameters[index].id;
    second->releaseResources();
}

TEST_P (HostingTest, APresetFileSavedByTheProcessorStartsANewInstance)
{
    ASSERT_TRUE (optIsPrivate()) << "this test writes into /opt";

    // The folder tree in the (private) common documents folder, as the README has users make it.
    const juce::File orvanel ("/opt/Orvanel");
    const ScopedTree tree (orvanel);
    ASSERT_TRUE (orvanel.getChildFile ("Settings").createDirectory());
    const auto bank = orvanel.getChildFile ("Presets/Kelvorn/Factory");
    ASSERT_TRUE (bank.createDirectory());

    {
        KelvornAudioProcessor saver;
        saver.prepareToPlay (48000.0, 512);
        const std::pair<int, float> settings[] = { { 6, 0.7f }, { 1, 1.0f }, { 4, 0.5f }, { 14, 0.25f }, { 15, 2.0f / 7.0f }, { 4, 0.0f } };
        for (const auto& [index, value] : settings)
            saver.getParameters()[index]->setValueNotifyingHost (value);
        saver.presetName = "00 - INIT";
        ASSERT_TRUE (saver.writePresetFile (bank.getChildFile ("00 - INIT.ovpreset")));
    }

    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (orvanel.getChildFile ("Settings/Kelvorn.ovs").existsAsFile()) << "the plug-in wrote its settings file";

    KelvornAudioProcessor direct; // finds the same start-up preset
    EXPECT_EQ (direct.presetName, "00 - INIT");
    instance->prepareToPlay (48000.0, 512);
    direct.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (sameOutput (*instance, direct, 2, 512, 8));

    // AMPT at position 0 recalls that position's pair, SVT mode with the 8x10 Boogie.
    const auto parameters = ownParameters (*instance, GetParam());
    ASSERT_EQ (std::count (parameters.begin(), parameters.end(), nullptr), 0);
    const std::pair<int, float> expected[] = { { 6, 0.7f }, { 1, 1.0f }, { 4, 0.0f }, { 14, 1.0f }, { 15, 4.0f / 7.0f }, { 10, 0.5f } };
    for (const auto& [index, value] : expected)
        EXPECT_EQ (parameters[static_cast<size_t> (index)]->getValue(), value) << expectedParameters[index].id;
    instance->releaseResources();
}

namespace
{
/** The host-side values of our 18 parameters, in index order. */
std::vector<float> hostSideValues (juce::AudioPluginInstance& instance, Format format)
{
    std::vector<float> values;
    for (auto* parameter : ownParameters (instance, format))
        values.push_back (parameter != nullptr ? parameter->getValue() : -1.0f);
    return values;
}

/** Whether the host sees the expected values; `unchecked` is left out. */
::testing::AssertionResult holds (juce::AudioPluginInstance& instance, Format format, const std::vector<float>& expected,
                                  const std::vector<size_t>& unchecked = {})
{
    const auto values = hostSideValues (instance, format);
    for (size_t i = 0; i < expected.size(); ++i)
        if (values[i] != expected[i] && std::find (unchecked.begin(), unchecked.end(), i) == unchecked.end())
            return ::testing::AssertionFailure() << expectedParameters[i].id << " is " << values[i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

/** A few blocks, enough for a host to pass the plug-in's announcements back and forth. */
void play (juce::AudioProcessor& processor)
{
    auto buffer = testSignal (2, 8 * 512, 5);
    process (processor, buffer, 512);
}
} // namespace

// A host's save and reopen. Values the host sets before the first block, a state it restores
// before preparing the plug-in and one it restores into a running plug-in all stay in place
// through preparation (and a change of rate), processing, saving and restoring: in the values the
// host sees, and in the sound.
TEST_P (HostingTest, SettingsSurvivePreparationProcessingSavingAndRestoring)
{
    const std::pair<int, float> settings[] = { { 6, 0.8f }, { 10, 0.3f }, { 1, 1.0f }, { 3, 0.5f }, { 4, 0.5f } };
    std::vector<float> expected;
    for (const auto& parameter : expectedParameters)
        expected.push_back (parameter.normalisedDefault);
    for (const auto& [index, value] : settings)
        expected[static_cast<size_t> (index)] = value;
    expected[14] = 0.75f;        // AMPT's middle position recalls tube mode
    expected[15] = 3.0f / 7.0f;  // with the 4x10

    juce::MemoryBlock saved;
    {
        SCOPED_TRACE ("values set by the host before the first block");
        auto instance = loadPlugin();
        ASSERT_NE (instance, nullptr);
        const auto parameters = ownParameters (*instance, GetParam());
        ASSERT_EQ (std::count (parameters.begin(), parameters.end(), nullptr), 0);
        for (const auto& [index, value] : settings)
            parameters[static_cast<size_t> (index)]->setValue (value);
        instance->prepareToPlay (48000.0, 512);
        play (*instance);
        // The host's AMPT reaches the plug-in with the first block, so the recall of AMP and CAB
        // runs on the audio thread and goes back as output parameter changes, which JUCE's VST3
        // host hands to the edit controller without taking them into its own values. Those two
        // are checked through the saved state below.
        const auto recalledByTheAmpSwitch = GetParam() == Format::vst3 ? std::vector<size_t> { 14, 15 } : std::vector<size_t> {};
        EXPECT_TRUE (holds (*instance, GetParam(), expected, recalledByTheAmpSwitch));
        saved = stateOf (*instance);
        instance->releaseResources();
    }
    {
        SCOPED_TRACE ("a state restored before preparation");
        auto instance = loadPlugin();
        ASSERT_NE (instance, nullptr);
        restore (*instance, saved);
        instance->prepareToPlay (48000.0, 512);
        play (*instance);
        EXPECT_TRUE (holds (*instance, GetParam(), expected));
        saved = stateOf (*instance);
        instance->releaseResources();
    }
    {
        SCOPED_TRACE ("a state restored after preparation, then a new rate");
        auto instance = loadPlugin();
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (48000.0, 512);
        play (*instance);
        restore (*instance, saved);
        play (*instance);
        EXPECT_TRUE (holds (*instance, GetParam(), expected));
        instance->releaseResources();
        instance->prepareToPlay (96000.0, 512);
        play (*instance);
        EXPECT_TRUE (holds (*instance, GetParam(), expected));
        saved = stateOf (*instance);
        instance->releaseResources();
    }

    // The last state, reopened, sounds exactly like the processor given the same settings.
    auto reopened = loadPlugin();
    ASSERT_NE (reopened, nullptr);
    restore (*reopened, saved);

    KelvornAudioProcessor source;
    for (const auto& [index, value] : settings)
        source.getParameters()[index]->setValueNotifyingHost (value);
    KelvornAudioProcessor direct;
    // JUCE's LV2 wrapper prepares the plug-in when it is instantiated, so there a state always
    // arrives after the preparation (and the engines glide to it); VST3 prepares on activation.
    if (GetParam() == Format::lv2)
    {
        direct.prepareToPlay (48000.0, 512);
        restore (direct, stateOf (source));
    }
    else
    {
        restore (direct, stateOf (source));
        direct.prepareToPlay (48000.0, 512);
    }

    reopened->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (sameOutput (*reopened, direct, 2, 512, 6));
    EXPECT_TRUE (holds (*reopened, GetParam(), expected));
    reopened->releaseResources();
}

// TUBE and 8x10 SVT on the amp switch's default position, which remembers SOLID STATE and 1x12
// until then. Ardour prepares a plug-in before it restores a session into it, and hosts may set
// values before the first preparation: neither may bring back what the switch remembered before.
TEST_P (HostingTest, AnAmplifierAndCabinetSetBeforeOrRestoredAfterThePreparationStay)
{
    const std::pair<int, float> settings[] = { { 14, 0.75f }, { 15, 5.0f / 7.0f }, { 6, 0.7f } };
    std::vector<float> expected;
    for (const auto& parameter : expectedParameters)
        expected.push_back (parameter.normalisedDefault);
    for (const auto& [index, value] : settings)
        expected[static_cast<size_t> (index)] = value;

    auto setByTheHost = [this, &settings] (juce::AudioPluginInstance& instance)
    {
        const auto parameters = ownParameters (instance, GetParam());
        ASSERT_EQ (std::count (parameters.begin(), parameters.end(), nullptr), 0);
        for (const auto& [index, value] : settings)
            parameters[static_cast<size_t> (index)]->setValue (value);
    };

    // The host's own state of an instance given the settings (LV2 hosts pass values on in blocks).
    juce::MemoryBlock saved;
    {
        auto saver = loadPlugin();
        ASSERT_NE (saver, nullptr);
        setByTheHost (*saver);
        saver->prepareToPlay (48000.0, 512);
        play (*saver);
        saved = stateOf (*saver);
        saver->releaseResources();
    }

    for (const bool restoredAfterPreparation : { false, true })
    {
        SCOPED_TRACE (restoredAfterPreparation ? "prepared, then restored" : "set by the host, then prepared");
        auto instance = loadPlugin();
        ASSERT_NE (instance, nullptr);
        if (restoredAfterPreparation)
        {
            instance->prepareToPlay (48000.0, 512);
            play (*instance);
            restore (*instance, saved);
        }
        else
        {
            setByTheHost (*instance);
            instance->prepareToPlay (48000.0, 512);
        }
        play (*instance);
        stateOf (*instance); // a save makes the host pass on what it has heard
        play (*instance);
        EXPECT_TRUE (holds (*instance, GetParam(), expected));

        // Saved and reopened: the switch's memory for the position agrees, or AMP and CAB would
        // come back as what it held.
        auto reopened = loadPlugin();
        ASSERT_NE (reopened, nullptr);
        restore (*reopened, stateOf (*instance));
        reopened->prepareToPlay (48000.0, 512);
        play (*reopened);
        EXPECT_TRUE (holds (*reopened, GetParam(), expected));
        reopened->releaseResources();
        instance->releaseResources();
    }
}

TEST_P (HostingTest, ShowsTheAmplifierFaceAsItsEditor)
{
    tolerateBareXServer(); // the LV2 host embeds the editor in an X window of its own
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    // The host's window around the plug-in's own editor takes that editor's fixed size.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 525);
    EXPECT_EQ (editor->getHeight(), 841);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostingTest, ::testing::Values (Format::vst3, Format::lv2), formatName);

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    if (! optIsPrivate())
    {
        std::cerr << "not run: the plug-in reads and writes /opt, so run this through ctest or\n"
                     "  tests/hosting/PrivateOpt.sh " << argv[0] << "\n";
        return 77; // skipped
    }

    const TemporaryLv2Home home (juce::File (KELVORN_LV2_BUNDLE)); // before JUCE's LV2 host first looks at ~/.lv2
    if (! home.copied)
    {
        std::cerr << "cannot copy " << KELVORN_LV2_BUNDLE << " into a temporary HOME\n";
        return 1;
    }

#if JUCE_LINUX
    const WindowManagerAtoms atoms; // the LV2 host embeds the editor in X windows of its own
#endif
    const juce::ScopedJuceInitialiser_GUI messageThread;
    return RUN_ALL_TESTS();
}
