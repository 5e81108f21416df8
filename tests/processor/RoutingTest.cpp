// Where a parameter change ends up: engine inputs for most, a remembered amp and cabinet for the
// switch, a response load for CAB, and how user files are read.
#include "BuiltInCabinets.h"
#include "RecordedProcessor.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
using Kind = EngineCall::Kind;

// Each test gets a new fixture, so its processor, call log and temporary folder start fresh. The
// helpers below read the log, which holds every engine call in the order it was made.
class RoutingTest : public ::testing::Test
{
protected:
    // Clearing the log after preparing means a test sees only the engine calls its own changes
    // caused. The 48 kHz rate is the one expectHandedOver checks as preparedFor.
    void prepare()
    {
        recorded->prepareToPlay (48000.0, 512);
        recorded.log.calls.clear();
    }

    /** The values sent under `index` to each engine, in order: left, right, left, right... */
    std::vector<double> sent (int index) const
    {
        // Keeps parameter calls for this one index only, so a change sent to both engines gives
        // two values. An empty result shows the index never reached an engine, which the tests use
        // for AMPT and CAB.
        std::vector<double> values;
        for (const auto& call : recorded.log.ofKind (Kind::parameter))
            if (call.index == index)
                values.push_back (call.value);
        return values;
    }

    // Impulse-response calls in log order, used to count hand-overs.
    std::vector<EngineCall> responses() const { return recorded.log.ofKind (Kind::impulseResponse); }

    /** Built-in response `choice`, as many samples as an engine keeps. */
    static std::vector<float> builtInSamples (int choice) { return RecordedProcessor::builtInSamples (choice, true); }

    /** Once the worker is done, both engines got one response with these samples at this rate,
        the same for left and right, prepared for the engines' rate. */
    void expectHandedOver (const std::vector<float>& samples, double rate)
    {
        // Responses may be loaded by a worker, so settle() runs first to make sure a late
        // hand-over is already in the log before counting. A failed ASSERT here only leaves this
        // helper; the calling test carries on.
        recorded.settle();
        const auto calls = responses();
        ASSERT_EQ (calls.size(), 2u);
        for (int engine = 0; engine < 2; ++engine)
        {
            // Taking calls in log order requires the left engine's hand-over to come before the
            // right one.
            const auto& call = calls[static_cast<size_t> (engine)];
            EXPECT_EQ (call.engine, engine);
            EXPECT_EQ (call.numSamples, static_cast<int> (samples.size()));
            EXPECT_EQ (call.rate, rate);
            EXPECT_TRUE (call.sameChannel) << "one channel serves left and right";
            EXPECT_TRUE (call.lockHeld) << "handed over under the callback lock";
            EXPECT_EQ (call.samples, samples);
            EXPECT_EQ (call.preparedFor, 48000.0);
        }
    }

    /** Every member a failed load must leave alone. */
    struct LoadState
    {
        juce::String irName, userIrPath;
        int irLength;
        double irSampleRate;
        bool irLoaded;
    };

    // Snapshot of the response members, taken before a load so expectUnchanged can compare against
    // it.
    LoadState loadState() const
    {
        return { recorded.processor->irName, recorded.processor->userIrPath, recorded.processor->irLength,
                 recorded.processor->irSampleRate, recorded.processor->irLoaded };
    }

    // Beyond the members, the log must be empty, so a failed load may send no response and no
    // parameter. Callers clear the log before loading.
    void expectUnchanged (const LoadState& before)
    {
        const auto now = loadState();
        EXPECT_EQ (now.irName, before.irName);
        EXPECT_EQ (now.userIrPath, before.userIrPath);
        EXPECT_EQ (now.irLength, before.irLength);
        EXPECT_EQ (now.irSampleRate, before.irSampleRate);
        EXPECT_EQ (now.irLoaded, before.irLoaded);
        EXPECT_TRUE (recorded.log.calls.empty());
    }

    // `recorded->` reaches the processor itself; `recorded.` reaches the wrapper's set, get,
    // settle and call log.
    RecordedProcessor recorded;
    TemporaryFolder temporary;
};
} // namespace

TEST_F (RoutingTest, ValuesSentToTheEngines)
{
    struct Case
    {
        int index;
        float value;
        double expected;
    };
    // Clamping comes before scaling: gainType 1.5 is held at 1.0 and then scaled to 2.0, and level
    // -2 is held at 0.
    const Case cases[] = {
        { ParameterIndex::gainType, 1.0f, 2.0 },      { ParameterIndex::dynamicsType, 0.5f, 1.0 },
        { ParameterIndex::eqType, 0.25f, 0.5 },       { ParameterIndex::ampMode, 0.5f, 2.0 },
        { ParameterIndex::ampMode, 1.0f, 4.0 },       { ParameterIndex::gain, 0.3f, static_cast<double> (0.3f) },
        { ParameterIndex::enable, 0.0f, 0.0 },        { ParameterIndex::boostEnable, 1.0f, 1.0 },
        { ParameterIndex::level, 0.8f, static_cast<double> (0.8f) },
        { ParameterIndex::blendLevel, 1.5f, 1.0 },    // normalised values are held within 0..1
        { ParameterIndex::blendLevel, 1.0e30f, 1.0 }, { ParameterIndex::level, -2.0f, 0.0 },
        { ParameterIndex::gainType, 1.5f, 2.0 },      // plain values through the clamped range
    };

    prepare();
    for (const auto& c : cases)
    {
        // The trace names the parameter and value, so a failure shows which row it came from.
        SCOPED_TRACE (recorded->parameters[static_cast<size_t> (c.index)]->paramID + " = " + juce::String (c.value));
        recorded.log.calls.clear();
        recorded.set (c.index, c.value);
        // Exactly one call per engine; the ASSERT stops the test before indexing past the end of a
        // shorter log.
        ASSERT_EQ (recorded.log.calls.size(), 2u);
        for (int engine = 0; engine < 2; ++engine)
        {
            const auto& call = recorded.log.calls[static_cast<size_t> (engine)];
            EXPECT_EQ (call.engine, engine) << "left engine first";
            EXPECT_EQ (call.index, c.index);
            EXPECT_EQ (call.value, c.expected);
        }
    }
}

// In these rows, AMPT up to 0.001 gives position 0, exactly 0.5 gives 1, and every other value
// above 0.001 gives 2. -1 is clamped to 0, so it gives position 0.
TEST_F (RoutingTest, AmpSwitchPositions)
{
    struct Case
    {
        float ampt;
        int position;
    };
    const Case cases[] = { { 0.0f, 0 }, { 0.0005f, 0 }, { 0.001f, 0 }, { 0.0011f, 2 }, { 0.25f, 2 },
                           { 0.5f, 1 }, { 0.75f, 2 },   { 1.0f, 2 },   { -1.0f, 0 } };

    prepare();
    // Distinct memories, so each recall shows which position was chosen.
    recorded->setAmpCabMemory ({ { { 0.0f, 1.0f / 7.0f }, { 0.25f, 2.0f / 7.0f }, { 1.0f, 1.0f } } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("AMPT " + juce::String (c.ampt));
        recorded.log.calls.clear();
        recorded.set (ParameterIndex::ampSwitch, c.ampt);
        EXPECT_EQ (recorded->getAmpSwitchPosition(), c.position);

        // Moving the switch must set ampMode and CAB to that position's memory and send the amp
        // on. Position 1 sends 0.25 × 4 = 1.0 to each engine.
        const auto memory = recorded->getAmpCabMemory()[static_cast<size_t> (c.position)];
        EXPECT_EQ (recorded.get (ParameterIndex::ampMode), memory.amp);
        EXPECT_EQ (recorded.get (ParameterIndex::cabinet), memory.cab);
        EXPECT_EQ (sent (ParameterIndex::ampMode), (std::vector<double> { memory.amp * 4.0, memory.amp * 4.0 }));
        EXPECT_TRUE (sent (ParameterIndex::ampSwitch).empty()) << "AMPT itself is no engine input";
    }
}

// Choices made while the switch is at a position are stored in that position's memory, then
// restored when the switch comes back to it.
TEST_F (RoutingTest, AmpSwitchRecallsWhatWasChosenForAPosition)
{
    prepare();
    recorded.set (ParameterIndex::ampSwitch, 0.5f);
    recorded.set (ParameterIndex::ampMode, 0.25f);
    recorded.set (ParameterIndex::cabinet, 2.0f / 7.0f);
    EXPECT_EQ (recorded->getAmpCabMemory()[1].amp, 0.25f);
    EXPECT_EQ (recorded->getAmpCabMemory()[1].cab, 2.0f / 7.0f);

    // Position 2 still holds what it started with here (amp 0.5, cabinet 0), untouched by the
    // choices made at position 1.
    recorded.set (ParameterIndex::ampSwitch, 1.0f);
    EXPECT_EQ (recorded.get (ParameterIndex::ampMode), 0.5f);
    EXPECT_EQ (recorded.get (ParameterIndex::cabinet), 0.0f);

    // Cleared so that only what the recall itself caused is checked.
    recorded.log.calls.clear();
    recorded.set (ParameterIndex::ampSwitch, 0.5f);
    EXPECT_EQ (recorded.get (ParameterIndex::ampMode), 0.25f);
    EXPECT_EQ (recorded.get (ParameterIndex::cabinet), 2.0f / 7.0f);
    // 0.25 × 4 = 1.0 to each engine; the recalled CAB of 2/7 loads built-in response 2 and
    // switches the cabinet on.
    EXPECT_EQ (sent (ParameterIndex::ampMode), (std::vector<double> { 1.0, 1.0 }));
    expectHandedOver (builtInSamples (2), 48000.0);
    EXPECT_EQ (sent (cabinetEnableInput), (std::vector<double> { 1.0, 1.0 }));
}

// No prepare() here. The choices land in slot 2, so before any switch change the position is
// already 2.
TEST_F (RoutingTest, RememberedBeforeTheFirstPreparationToo)
{
    recorded.set (ParameterIndex::ampMode, 0.25f);
    recorded.set (ParameterIndex::cabinet, 5.0f / 7.0f);
    EXPECT_EQ (recorded->getAmpCabMemory()[2].amp, 0.25f);
    EXPECT_EQ (recorded->getAmpCabMemory()[2].cab, 5.0f / 7.0f);

    // Slot 0 holds amp 1.0 and cabinet 4/7 at construction, and those are recalled.
    recorded.set (ParameterIndex::ampSwitch, 0.0f);
    EXPECT_EQ (recorded.get (ParameterIndex::ampMode), 1.0f);
    EXPECT_EQ (recorded.get (ParameterIndex::cabinet), 4.0f / 7.0f);
    recorded.set (ParameterIndex::ampSwitch, 1.0f);
    EXPECT_EQ (recorded.get (ParameterIndex::ampMode), 0.25f) << "the switch brings back what was chosen";
    EXPECT_EQ (recorded.get (ParameterIndex::cabinet), 5.0f / 7.0f);
}

// CAB is read in sevenths. 0 to 5/7 each load the built-in response of that number (3/7 loads
// response 3). 6/7 picks the user's file, with CABEN on. 7/7 and above switch the cabinet off and
// load nothing.
TEST_F (RoutingTest, CabinetChoices)
{
    constexpr int none = -1;
    struct Case
    {
        float cab;
        int builtIn;     // the response loaded, or none
        double cabinetOn; // CABEN sent
    };
    // The rows are products of this float rather than exact quotients, so the choices must come
    // out the same for these rounded values.
    const float seventh = 1.0f / 7.0f; // as the editor's menu writes it
    const Case cases[] = {
        { 0.0f, 0, 1.0 },          { seventh, 1, 1.0 },       { seventh * 2.0f, 2, 1.0 },
        { seventh * 3.0f, 3, 1.0 }, { seventh * 4.0f, 4, 1.0 }, { seventh * 5.0f, 5, 1.0 },
        { seventh * 6.0f, none, 1.0 }, // the user's file, none loaded yet
        { seventh * 7.0f, none, 0.0 }, { 1.0f, none, 0.0 },     { 1.1f, none, 0.0 },
        // Values outside 0..1 are held at the nearer end.
        { -0.1f, 0, 1.0 },          { -0.15f, 0, 1.0 },         { 8.0f / 7.0f, none, 0.0 },
        { 1.0e30f, none, 0.0 },     { std::numeric_limits<float>::infinity(), none, 0.0 },
        { -std::numeric_limits<float>::infinity(), 0, 1.0 },
    };

    prepare();
    for (const auto& c : cases)
    {
        // Eight digits keep neighbouring rows, such as seventh * 6 and seventh * 7, apart in a
        // failure message.
        SCOPED_TRACE ("CAB " + juce::String (c.cab, 8));
        recorded.log.calls.clear();
        recorded.set (ParameterIndex::cabinet, c.cab);

        // CABEN goes to both engines on every CAB change, including those that load nothing.
        EXPECT_EQ (sent (cabinetEnableInput), (std::vector<double> { c.cabinetOn, c.cabinetOn }));
        if (c.builtIn == none)
        {
            // Settling first means a late load from the worker would still be counted here.
            recorded.settle();
            EXPECT_TRUE (responses().empty());
        }
        else
        {
            expectHandedOver (builtInSamples (c.builtIn), 48000.0);
            // irLength is compared with builtInSamples called without `true`, whereas the samples
            // handed over use the fixture's `true` form.
            EXPECT_EQ (recorded->irLength, static_cast<int> (RecordedProcessor::builtInSamples (c.builtIn).size()));
        }
        EXPECT_TRUE (sent (ParameterIndex::cabinet).empty()) << "CAB itself is no engine input";
    }
}

// Every parameter index in turn gets NaN. Each one must leave its value as it was and call neither
// engine.
TEST_F (RoutingTest, NaNChangesNothing)
{
    prepare();
    for (int index = 0; index < numParameters; ++index)
    {
        SCOPED_TRACE (index);
        const float before = recorded.get (index);
        recorded.log.calls.clear();
        recorded.set (index, std::numeric_limits<float>::quiet_NaN());
        EXPECT_TRUE (recorded.log.calls.empty()) << "the engines were called";
        EXPECT_EQ (recorded.get (index), before);
    }
}

TEST_F (RoutingTest, UnchangedCabinetValueReloads)
{
    prepare();
    // Settle before clearing, so the first load's hand-over cannot land in the log after it is
    // cleared.
    recorded.set (ParameterIndex::cabinet, 5.0f / 7.0f);
    recorded.settle();
    recorded.log.calls.clear();
    // The same CAB value set a second time must still hand the response over again.
    recorded.set (ParameterIndex::cabinet, 5.0f / 7.0f);
    expectHandedOver (builtInSamples (5), 48000.0);
    EXPECT_EQ (recorded->irLength, 24961);
}

TEST_F (RoutingTest, StereoUserFileHandsOverItsLeftChannel)
{
    // The left channel is a decaying sine and the right is a constant 0.25, so handing over the
    // wrong channel, or a mix of the two, would show.
    juce::AudioBuffer<float> stereo (2, 3000);
    for (int i = 0; i < 3000; ++i)
    {
        stereo.setSample (0, i, static_cast<float> (std::sin (i * 0.01) * std::exp (-i / 500.0)));
        stereo.setSample (1, i, 0.25f);
    }
    const auto file = temporary.file ("Room B.wav");
    // The file is 16-bit at 44.1 kHz. The hand-over must carry the file's rate while the engines
    // stay prepared for 48 kHz.
    ASSERT_TRUE (writeWav (file, stereo, 44100.0, 16));

    // What JUCE's reader makes of the left channel, as floats: the expected hand-over.
    std::vector<float> left;
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The expected samples come from JUCE's own reader, so 16-bit rounding is the same on both
        // sides.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        juce::AudioBuffer<float> both (2, 3000);
        reader->read (&both, 0, 3000, 0, true, true);
        left.assign (both.getReadPointer (0), both.getReadPointer (0) + 3000);
    }

    prepare();
    const float cabBefore = recorded.get (ParameterIndex::cabinet);
    // The load goes through the worker; expectHandedOver settles before looking.
    recorded->loadImpulseResponse (file);

    expectHandedOver (left, 44100.0);
    // The name is the file name without its extension.
    EXPECT_EQ (recorded->irName, "Room B");
    EXPECT_TRUE (recorded->irLoaded);
    EXPECT_EQ (recorded->userIrPath, file.getFullPathName());
    EXPECT_EQ (recorded->irLength, 3000);
    EXPECT_EQ (recorded->irSampleRate, 44100.0);
    EXPECT_EQ (recorded.get (ParameterIndex::cabinet), cabBefore) << "loading picks no cabinet";
    EXPECT_TRUE (recorded.log.ofKind (Kind::parameter).empty()) << "and switches nothing on or off";

    // Picking the user's cabinet loads the file afresh.
    recorded.log.calls.clear();
    // 6/7 is the user's choice, and picking it reads the file from disk again.
    recorded.set (ParameterIndex::cabinet, 6.0f / 7.0f);
    expectHandedOver (left, 44100.0);
    EXPECT_EQ (sent (cabinetEnableInput), (std::vector<double> { 1.0, 1.0 }));

    // With the file deleted, picking it keeps whatever response the engines have, switched on.
    ASSERT_TRUE (file.deleteFile());
    recorded.log.calls.clear();
    // The stored path is kept after a failed reload, so a later pick can try the same file again.
    recorded.set (ParameterIndex::cabinet, 6.0f / 7.0f);
    recorded.settle();
    EXPECT_TRUE (responses().empty());
    EXPECT_EQ (sent (cabinetEnableInput), (std::vector<double> { 1.0, 1.0 }));
    EXPECT_EQ (recorded->userIrPath, file.getFullPathName());
}

// Each bad file must fail without touching the response members or calling an engine. The cases
// are a missing file, WAV bytes under a ".txt" name, text under a ".wav" name, a WAV cut to 30
// bytes, and a folder named ".wav".
TEST_F (RoutingTest, UnreadableFilesChangeNothing)
{
    // A 100-sample mono impulse at 48 kHz and 24 bits; its bytes also feed the foreign and
    // truncated files.
    juce::AudioBuffer<float> mono (1, 100);
    mono.clear();
    mono.setSample (0, 0, 1.0f);

    const auto good = temporary.file ("good.wav");
    ASSERT_TRUE (writeWav (good, mono, 48000.0, 24));
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (good.loadFileAsData (goodBytes));

    const auto foreign = temporary.file ("impulse.txt"); // WAV data, but no format claims ".txt"
    ASSERT_TRUE (foreign.replaceWithData (goodBytes.getData(), goodBytes.getSize()));
    const auto notAudio = temporary.file ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("this is not audio"));
    const auto truncated = temporary.file ("truncated.wav"); // cut inside the header
    ASSERT_TRUE (truncated.replaceWithData (goodBytes.getData(), 30));
    const auto folder = temporary.file ("folder.wav");
    ASSERT_TRUE (folder.createDirectory());

    prepare();
    // A good file is loaded first, so the state compared against is a real loaded one, not
    // defaults.
    recorded->loadImpulseResponse (good);
    recorded.settle();
    recorded.log.calls.clear();

    for (const auto& file : { temporary.file ("missing.wav"), foreign, notAudio, truncated, folder })
    {
        SCOPED_TRACE (file.getFileName());
        const auto before = loadState();
        recorded->loadImpulseResponse (file);
        recorded.settle();
        expectUnchanged (before);
    }
}

// A WAV with no samples still counts as loaded, and an empty response goes to both engines.
TEST_F (RoutingTest, ZeroLengthFileIsHandedOverEmpty)
{
    const auto file = temporary.file ("empty.wav");
    ASSERT_TRUE (writeWav (file, juce::AudioBuffer<float> (1, 0), 48000.0, 16));

    prepare();
    recorded->loadImpulseResponse (file);
    expectHandedOver ({}, 48000.0);
    EXPECT_EQ (recorded->irLength, 0);
    EXPECT_TRUE (recorded->irLoaded);
}

// Each case uses a hand-built mono 32-bit float WAV holding 64 samples, with a header that claims
// a chosen data size.
TEST_F (RoutingTest, DamagedLengthsAreLimitedToWhatTheEngineUses)
{
    // Mono float WAVs whose headers claim more (or less) than the 64 samples present.
    auto damaged = [] (bool rf64, std::uint64_t claimedBytes)
    {
        Bytes b;
        b.text (rf64 ? "RF64" : "RIFF");
        // The RIFF size is 4 ("WAVE") + 24 (fmt chunk) + 8 (data header) + 256 data bytes = 292.
        // RF64 puts 0xffffffff here and gives the sizes in ds64.
        b.u32 (rf64 ? 0xffffffffu : static_cast<std::uint32_t> (4 + 24 + 8 + 64 * 4));
        b.text ("WAVE");
        if (rf64)
        {
            b.text ("ds64");
            // The ds64 body is 28 bytes: three 64-bit sizes and a 32-bit table count.
            b.u32 (28);
            // The same RIFF size plus 36 for the ds64 chunk (8-byte header + 28).
            b.u64 (4 + 36 + 24 + 8 + 64 * 4); // RIFF size
            b.u64 (claimedBytes);             // data size
            b.u64 (64);                       // sample count
            b.u32 (0);                        // no table
        }
        b.text ("fmt ");
        b.u32 (16);
        // Format tag 3 is IEEE float. It is followed by 1 channel, 48000 Hz, 4 bytes per frame and
        // 32 bits.
        b.u16 (3);
        b.u16 (1);
        b.u32 (48000);
        b.u32 (48000 * 4);
        b.u16 (4);
        b.u16 (32);
        b.text ("data");
        // In RF64 the data chunk's own size is the 0xffffffff placeholder, so only ds64 carries
        // the claim.
        b.u32 (rf64 ? 0xffffffffu : static_cast<std::uint32_t> (claimedBytes));
        for (int i = 0; i < 64; ++i)
            b.f32 (0.5f - static_cast<float> (i) / 128.0f);
        return b;
    };

    struct Case
    {
        const char* name;
        bool rf64;
        std::uint64_t claimedBytes;
        int expectedLength;
    };
    // Every length is checked against the file: what it claims beyond its end is not there.
    const Case cases[] = {
        { "a billion frames", false, 0xfffffff8u, 64 },
        { "2^31 frames, negative as a 32-bit int", true, std::uint64_t (1) << 33, 64 },
        { "a negative length", true, static_cast<std::uint64_t> (-8), 64 },
        { "the true length", false, 64 * 4, 64 },
        { "fewer than there are", false, 10 * 4, 10 },
    };

    prepare();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Names repeat between cases, for example two non-RF64 cases expecting 64. replaceWithData
        // overwrites the earlier file.
        const auto file = temporary.file (juce::String ("damaged-") + juce::String (c.expectedLength) + (c.rf64 ? "-rf64" : "") + ".wav");
        ASSERT_TRUE (damaged (c.rf64, c.claimedBytes).writeTo (file));

        recorded.log.calls.clear();
        recorded->loadImpulseResponse (file);

        // The first min(64, length) samples follow the written ramp; any later ones would stay
        // zero.
        std::vector<float> expected (static_cast<size_t> (c.expectedLength), 0.0f);
        for (size_t i = 0; i < std::min<size_t> (64, expected.size()); ++i)
            expected[i] = 0.5f - static_cast<float> (i) / 128.0f;
        expectHandedOver (expected, 48000.0);
        EXPECT_EQ (recorded->irLength, c.expectedLength);
        // The stored buffer is limited to the same length.
        EXPECT_EQ (recorded->irBuffer.getNumSamples(), c.expectedLength);
    }
}

// Each reader starts while the test holds responseLock. Then the load runs, and the reader must
// report what the load left.
TEST_F (RoutingTest, UserFileReadersWaitForALoadInProgress)
{
    // The host may set CAB (automation on the audio thread) or ask for its state while a load on
    // another thread is writing the response members: the reader must see the finished load, not
    // what was there before it.
    struct Case
    {
        const char* reader;
        std::function<void (RecordedProcessor&)> read;
        std::function<void (RecordedProcessor&, const juce::File&)> expectSeen;
    };

    juce::MemoryBlock state;
    const Case cases[] = {
        { "cabinet choice 6",
          [] (RecordedProcessor& p) { p.set (ParameterIndex::cabinet, 6.0f / 7.0f); },
          [] (RecordedProcessor& p, const juce::File&)
          {
              // back() is the last hand-over, and it must carry the file's samples.
              p.settle();
              const auto responses = p.log.ofKind (Kind::impulseResponse);
              ASSERT_EQ (responses.size(), 2u);
              // A full-scale 24-bit sample may read back just under 1.0, so it is compared within
              // 1e-6.
              const auto& loaded = responses.back().samples; // the file: 1 (in 24 bits), then zeros
              ASSERT_EQ (loaded.size(), 64u);
              EXPECT_NEAR (loaded[0], 1.0f, 1e-6f);
              EXPECT_TRUE (std::all_of (loaded.begin() + 1, loaded.end(), [] (float x) { return x == 0.0f; }));
          } },
        { "host state",
          [&state] (RecordedProcessor& p) { p->getStateInformation (state); },
          [&state] (RecordedProcessor& p, const juce::File& file)
          {
              // The stored path is resolved against the settings folder. getChildFile returns an
              // absolute path unchanged, so either a relative or an absolute record passes.
              const auto record = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
              ASSERT_NE (record, nullptr);
              const auto path = record->getStringAttribute ("irFilePath");
              EXPECT_NE (path, "");
              EXPECT_EQ (juce::File (p->pluginSettings.settingsPath).getChildFile (path).getFullPathName(), file.getFullPathName());
          } },
    };

    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    mono.setSample (0, 0, 1.0f);
    const auto file = temporary.file ("Cab.wav");
    ASSERT_TRUE (writeWav (file, mono, 48000.0, 24));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reader);
        // A fresh processor for each case, so the load from one case cannot satisfy the next.
        RecordedProcessor p;
        p.log.calls.clear();
        std::atomic<bool> finished { false };
        std::thread reader;
        {
            const juce::ScopedLock lock (p->responseLock);
            // `finished` lets the wait below end early if the reader does not block.
            reader = std::thread ([&] { c.read (p); finished = true; });

            // A reader that does not wait for the lock is done long before this.
            for (int i = 0; i < 200 && ! finished; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            // The load runs on this thread while the lock is still held, so it finishes before a
            // waiting reader can get in.
            p->loadImpulseResponse (file);
        }
        // Joined after the lock's scope ends; otherwise a waiting reader could never finish.
        reader.join();
        c.expectSeen (p, file);
    }
}
