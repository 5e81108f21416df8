// The processor's lifecycle and audio path: construction, preparation, block processing, layouts.
#include "AllocationCounter.h"
#include "PresetTestSupport.h"
#include "RecordedProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace
{
using Kind = EngineCall::Kind;

/** One routed step: a parameter value. */
struct Step
{
    // Which kind of engine call this step expects; every step built by input() uses the parameter
    // kind.
    Kind kind;
    // The engine's parameter index, compared exactly against the recorded call.
    int index;
    // The value in the engine's own units as the call carried it, compared with exact double
    // equality, so a float source has to be widened the same way the processor widens it.
    double value;
};

// Builds a parameter step; the only step kind the helpers below create.
Step input (int index, double value) { return { Kind::parameter, index, value }; }

/** What both engines receive when every parameter is pushed at its default. AMPT's push comes
    first with an all-zero memory: AMP 0 and CAB 0 (cabinet 1x12, asked of the worker), cabinet on. */
std::vector<Step> defaultPush()
{
    // Nineteen steps. The second and third groups hold AMPT's recall: index 14 at 0.0 and index 18
    // at 1.0. Then come the plain values from index 5 on, with 14 and 18 pushed again in their own
    // turn. Indices 4 and 15 are never sent.
    return { input (0, 1.0), input (1, 0.0), input (2, 0.0), input (3, 0.0),
             input (14, 0.0), input (18, 1.0),
             input (5, 0.0), input (6, 0.5), input (7, 0.5), input (8, 0.5), input (9, 0.5),
             input (10, 0.5), input (11, 0.5), input (12, 0.5), input (13, 0.5),
             input (14, 2.0), input (18, 1.0),
             input (16, 0.5), input (17, 1.0) };
}

/** What a preparation sends at the defaults: each value as it stands, AMPT none (it recalls
    nothing there), so AMP and CAB come once, in their own turn. */
std::vector<Step> preparationPush()
{
    // Starts from the construction push so both lists stay in step when a default changes.
    auto steps = defaultPush();
    // Removes elements 4 and 5, the (14, 0.0) and (18, 1.0) pair from AMPT's recall, leaving 17
    // steps. The later (14, 2.0) and (18, 1.0) stay as the single AMP and CAB pushes.
    steps.erase (steps.begin() + 4, steps.begin() + 6);
    return steps;
}

/** Each step reaches leftEngine, then rightEngine. */
void expectCalls (const std::vector<EngineCall>& calls, const std::vector<Step>& steps)
{
    // Checks the count first so the indexing below cannot run past the calls. Each step must
    // produce exactly two calls, for example 17 steps and 34 calls.
    ASSERT_EQ (calls.size(), steps.size() * 2);
    // Calls are interleaved per step: step s sits at 2s for the left engine and 2s + 1 for the
    // right.
    for (size_t s = 0; s < steps.size(); ++s)
    {
        for (int engine = 0; engine < 2; ++engine)
        {
            const auto& call = calls[s * 2 + static_cast<size_t> (engine)];
            SCOPED_TRACE ("step " + std::to_string (s) + ", engine " + std::to_string (engine));
            EXPECT_EQ (call.engine, engine);
            // An assertion on kind returns from this helper at the first mismatch, so index and
            // value of a different kind of call are not compared.
            ASSERT_EQ (call.kind, steps[s].kind);
            EXPECT_EQ (call.index, steps[s].index);
            // Exact equality: both the recorded and expected values are doubles, with no
            // tolerance.
            EXPECT_EQ (call.value, steps[s].value);
        }
    }
}

/** The calls up to the first response: what the pushes sent before the worker's result arrived. */
std::vector<EngineCall> parameterCalls (const std::vector<EngineCall>& calls)
{
    // Collects only parameter calls, skipping sample-rate calls that may lead the log.
    std::vector<EngineCall> result;
    for (const auto& call : calls)
    {
        // Stops at the first impulse response, so parameter calls made after the worker's result
        // (for example a later set()) are left out.
        if (call.kind == Kind::impulseResponse)
            break;
        if (call.kind == Kind::parameter)
            result.push_back (call);
    }
    // May be empty if a response came first; expectCalls then fails on the size.
    return result;
}

/** The calls ended with one response for each engine: built-in `choice` prepared for `rate`,
    left and right the same. */
void expectEndsWithBuiltIn (const std::vector<EngineCall>& calls, int choice, double rate)
{
    // The last two calls are read by index, so at least two must exist.
    ASSERT_GE (calls.size(), 2u);
    // The samples expected after preparation for this built-in choice, as RecordedProcessor
    // computes them; both engines must get this same vector.
    const auto kept = RecordedProcessor::builtInSamples (choice, true);
    for (int engine = 0; engine < 2; ++engine)
    {
        SCOPED_TRACE ("engine " + std::to_string (engine));
        // Left is the second-to-last call and right the last, matching the left-then-right order
        // of every hand-over.
        const auto& call = calls[calls.size() - 2 + static_cast<size_t> (engine)];
        ASSERT_EQ (call.kind, Kind::impulseResponse);
        EXPECT_EQ (call.engine, engine);
        EXPECT_EQ (call.samples, kept);
        // The response's own rate stays 48000 whatever the processor runs at. The target rate is
        // checked separately as preparedFor.
        EXPECT_EQ (call.rate, 48000.0);
        EXPECT_EQ (call.preparedFor, rate);
        EXPECT_TRUE (call.sameChannel);
        EXPECT_TRUE (call.lockHeld);
    }
    // Exactly two responses in the whole log: one read and preparation, handed to both engines,
    // even when two pushes asked for the same cabinet.
    EXPECT_EQ (std::count_if (calls.begin(), calls.end(), [] (const EngineCall& c) { return c.kind == Kind::impulseResponse; }), 2)
        << "prepared and handed over once";
}

/** A bass-like test signal: two partials and a little deterministic noise. */
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, std::uint32_t seed)
{
    // Allocates the channels up front. Every sample is written below, so nothing depends on the
    // buffer's initial contents.
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Each channel gets its own generator state, offset from the seed, so channels of one
        // buffer carry different noise.
        std::uint32_t state = seed + static_cast<std::uint32_t> (channel) * 7919u;
        for (int i = 0; i < numSamples; ++i)
        {
            // A linear congruential step; the multiply and add wrap modulo 2^32 through unsigned
            // overflow, so the sequence is the same on every platform.
            state = state * 1664525u + 1013904223u;
            const double t = i / 48000.0;
            // Maps the 32-bit state to a value in [-0.5, 0.5). Scaled by 0.05 below, it adds at
            // most ±0.025.
            const double noise = static_cast<double> (state) / 4294967296.0 - 0.5;
            // The fundamental rises with the channel: 55 Hz on channel 0 and 75 Hz on channel 1.
            // Peaks stay below 0.4 + 0.15 + 0.025 = 0.575, well inside full scale.
            const double x = 0.4 * std::sin (2.0 * 3.141592653589793 * (55.0 + 20.0 * channel) * t)
                             + 0.15 * std::sin (2.0 * 3.141592653589793 * 330.0 * t) + 0.05 * noise;
            buffer.setSample (channel, i, static_cast<float> (x));
        }
    }
    return buffer;
}

// Feeds the buffer to the processor in host-sized slices, processing it in place.
void processInBlocks (KelvornAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    // The last slice may be short: 300 samples in blocks of 100 give three full calls, and 4096 in
    // blocks of 256 give sixteen.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, buffer.getNumSamples() - start);
        // This AudioBuffer constructor refers to the existing channel data from `start` on without
        // copying, so the processor writes straight into `buffer`.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        // Holds the processor's callback lock as a host does around processBlock, so code that
        // checks or shares that lock behaves as in a real host.
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (block, midi);
    }
}
} // namespace

TEST (ProcessorConstruction, BusesMembersAndTheDefaultPush)
{
    // The first list is the version the left engine reports, checked below as dspVersion 7.8.9.
    RecordedProcessor recorded (false, { 7, 8, 9 }, { 1, 1, 1 });
    auto& p = *recorded;

    EXPECT_EQ (p.getName(), "Kelvorn");
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());

    // The state of a processor that has been constructed but neither prepared nor given any state.
    EXPECT_EQ (p.currentPresetIndex, 0.0f);
    EXPECT_TRUE (p.awaitingFirstPrepare);
    EXPECT_FALSE (p.stateLoadedBeforePrepare);
    EXPECT_EQ (p.presetName, "");
    EXPECT_FALSE (p.presetModified);
    EXPECT_EQ (p.currentPresetFile, "");
    EXPECT_EQ (p.initPresetPath, "");
    // Zero until the first prepareToPlay; the construction's response is prepared for 48000
    // regardless, as checked after settle().
    EXPECT_EQ (p.currentSampleRate, 0.0);
    EXPECT_EQ (p.dspVersion.major, 7) << "the left engine's version";
    EXPECT_EQ (p.dspVersion.minor, 8);
    EXPECT_EQ (p.dspVersion.revision, 9);
    EXPECT_EQ (p.irName, "");
    EXPECT_FALSE (p.irLoaded);
    EXPECT_EQ (p.userIrPath, "");
    // Construction alone pushes every default to both engines, before any preparation.
    expectCalls (recorded.log.calls, defaultPush());

    // The worker reads 1x12 once, and prepares it when first asked to finish.
    recorded.settle();
    // Built-in 0 is 1x12. It was only read during construction and is prepared at the first
    // settle, here for 48000 because no rate has been given yet.
    expectEndsWithBuiltIn (recorded.log.calls, 0, 48000.0);
    // The processor keeps the last response it read, mono, at its own rate.
    EXPECT_EQ (p.irLength, 16894) << "the last built-in response read: 1x12";
    EXPECT_EQ (p.irSampleRate, 48000.0);
    EXPECT_EQ (p.irBuffer.getNumChannels(), 1);
    EXPECT_EQ (p.irBuffer.getNumSamples(), 16894);

    // Each of the three amp-switch positions starts at its default AMP and CAB.
    for (size_t position = 0; position < 3; ++position)
    {
        EXPECT_EQ (p.getAmpCabMemory()[position].amp, KelvornAudioProcessor::ampCabDefaults[position].amp);
        EXPECT_EQ (p.getAmpCabMemory()[position].cab, KelvornAudioProcessor::ampCabDefaults[position].cab);
    }
    EXPECT_EQ (KelvornAudioProcessor::ampCabDefaults[0].amp, 1.0f);
    // Cabinet values are multiples of 1/7, computed as the same float expression the processor
    // uses, so exact equality holds.
    EXPECT_EQ (KelvornAudioProcessor::ampCabDefaults[0].cab, 4.0f / 7.0f);
    EXPECT_EQ (KelvornAudioProcessor::ampCabDefaults[1].amp, 0.75f);
    EXPECT_EQ (KelvornAudioProcessor::ampCabDefaults[1].cab, 3.0f / 7.0f);
    EXPECT_EQ (KelvornAudioProcessor::ampCabDefaults[2].amp, 0.5f);
    EXPECT_EQ (KelvornAudioProcessor::ampCabDefaults[2].cab, 0.0f);
}

TEST (ProcessorPreparation, FirstPreparePushesTheCurrentValues)
{
    RecordedProcessor recorded;
    // Set before any preparation, as a host restores values; the log is then cleared so only the
    // preparation's calls are checked.
    recorded.set (ParameterIndex::gain, 0.3f); // a host's value before the first preparation
    recorded.log.calls.clear();

    recorded->prepareToPlay (44100.0, 256);

    const auto& calls = recorded.log.calls;
    ASSERT_GE (calls.size(), 2u);
    for (int engine = 0; engine < 2; ++engine)
    {
        // The first two calls set the new rate on left then right, while the callback lock is
        // held.
        EXPECT_EQ (calls[static_cast<size_t> (engine)].kind, Kind::sampleRate);
        EXPECT_EQ (calls[static_cast<size_t> (engine)].engine, engine);
        EXPECT_EQ (calls[static_cast<size_t> (engine)].rate, 44100.0);
        EXPECT_TRUE (calls[static_cast<size_t> (engine)].lockHeld);
    }
    // The preparation pushes values as they stand, so the gain step carries the host's 0.3f
    // instead of its default.
    auto expected = preparationPush();
    for (auto& step : expected)
        if (step.index == ParameterIndex::gain)
            step = input (ParameterIndex::gain, static_cast<double> (0.3f));
    expectCalls (parameterCalls (calls), expected);
    // Preparing at 44100 re-prepares the same built-in 1x12 for the new rate.
    expectEndsWithBuiltIn (calls, 0, 44100.0);

    EXPECT_EQ (recorded.get (ParameterIndex::gain), 0.3f);
    EXPECT_FALSE (recorded->awaitingFirstPrepare);
    EXPECT_EQ (recorded->currentSampleRate, 44100.0);
}

TEST (ProcessorPreparation, FirstPreparePushesCurrentValuesAfterAStateWasApplied)
{
    RecordedProcessor recorded;
    // Forced as if a state had been applied before preparation, to check that the first
    // preparation still sends current values once.
    recorded->stateLoadedBeforePrepare = true;
    recorded.set (ParameterIndex::gain, 0.3f);
    recorded.set (ParameterIndex::ampSwitch, 0.5f); // position 1 recalls (0.75, 3/7)
    recorded.set (ParameterIndex::ampMode, 0.25f);  // and remembers this for position 1
    recorded.log.calls.clear();

    recorded->prepareToPlay (48000.0, 512);

    // Only parameter calls are kept, and the lambda below reads only the left engine's, since the
    // right one mirrors it.
    const auto calls = recorded.log.ofKind (Kind::parameter);
    auto sentFor = [&calls] (int index)
    {
        std::vector<double> values;
        for (const auto& call : calls)
            if (call.engine == 0 && call.index == index)
                values.push_back (call.value);
        return values;
    };
    EXPECT_EQ (sentFor (ParameterIndex::gain), std::vector<double> { static_cast<double> (0.3f) });
    // ampMode 0.25 reaches the engine as 1.0, and only once, though the amp-switch recall and the
    // host's later set both touched it.
    EXPECT_EQ (sentFor (ParameterIndex::ampMode), std::vector<double> { 1.0 }) << "the value set last, once";
    // The host's value survives preparation, and the position-1 memory takes it over. CAB keeps
    // the 3/7 recalled from position 1.
    EXPECT_EQ (recorded.get (ParameterIndex::ampMode), 0.25f);
    EXPECT_EQ (recorded.get (ParameterIndex::cabinet), 3.0f / 7.0f);
    EXPECT_EQ (recorded->getAmpCabMemory()[1].amp, 0.25f);
    EXPECT_EQ (recorded->getAmpCabMemory()[1].cab, 3.0f / 7.0f);

    // 4x10, asked for by AMPT's recall and by CAB's push, prepared once.
    expectEndsWithBuiltIn (recorded.log.calls, 3, 48000.0);
}

// The block size alone never triggers a push. Only a change of rate resends the rate, the values
// and the response.
TEST (ProcessorPreparation, SameRatePushesNothingNewRatePushesAndReloads)
{
    RecordedProcessor recorded;
    recorded->prepareToPlay (48000.0, 512);
    recorded.log.calls.clear();

    recorded->prepareToPlay (48000.0, 1024);
    // The same rate with a new block size produces no engine calls at all.
    EXPECT_TRUE (recorded.log.calls.empty());

    recorded->prepareToPlay (96000.0, 512);
    const auto rates = recorded.log.ofKind (Kind::sampleRate);
    ASSERT_EQ (rates.size(), 2u);
    EXPECT_EQ (rates[0].engine, 0);
    EXPECT_EQ (rates[1].engine, 1);
    EXPECT_EQ (rates[0].rate, 96000.0);
    EXPECT_TRUE (rates[0].lockHeld && rates[1].lockHeld);
    // The sample rate must reach the engines before any value, so values are set against the new
    // rate.
    EXPECT_EQ (recorded.log.calls[0].kind, Kind::sampleRate) << "the rate comes before the push";
    expectCalls (parameterCalls (recorded.log.calls), preparationPush());
    // The same built-in response, now prepared for 96000.
    expectEndsWithBuiltIn (recorded.log.calls, 0, 96000.0);
    EXPECT_EQ (recorded->currentSampleRate, 96000.0);
}

namespace
{
/** What a host hears: every parameter change announced to the processor's listeners. */
struct HostEar final : juce::AudioProcessorListener
{
    // Records each announced change in order, so the test can check that nothing was announced or
    // replay exactly what a host heard.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard.push_back ({ index, value }); }
    // Other change notices are ignored; only parameter announcements matter here.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> heard;
};
} // namespace

// A host takes each announcement for the user moving a control and sends it back, so a
// preparation announces nothing and sets nothing: every value, and the amp switch's memory, stays
// as the host, the player or the state left it.
TEST (ProcessorPreparation, PreparationsKeepEveryValueAndAnnounceNothing)
{
    using Values = std::vector<std::pair<int, float>>;
    struct Case
    {
        const char* name;
        // Applied before the first preparation, as a host restores automation values.
        Values hostValues;    // set as a host sets them, before the first preparation
        // Values whose saved state goes through getStateInformation and setStateInformation, so
        // the test covers a restore instead of direct sets.
        Values restoredState; // set on another, prepared processor whose state is then restored
    };
    const Case cases[] = {
        { "defaults", {}, {} },
        { "host values", { { ParameterIndex::gain, 0.3f }, { ParameterIndex::bass, 0.8f }, { ParameterIndex::ampSwitch, 0.5f } }, {} },
        // AMPT stays at position 2, whose memory held (0.5, 0) until these arrived.
        { "host amplifier and cabinet", { { ParameterIndex::ampMode, 0.75f }, { ParameterIndex::cabinet, 5.0f / 7.0f } }, {} },
        { "restored state", {}, { { ParameterIndex::ampSwitch, 0.0f }, { ParameterIndex::ampMode, 0.25f },
                                  { ParameterIndex::cabinet, 2.0f / 7.0f }, { ParameterIndex::level, 0.9f } } },
    };

    // Each case uses a fresh processor, so nothing carries over between cases.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordedProcessor recorded;
        for (const auto& [index, value] : c.hostValues)
            recorded.set (index, value);
        if (! c.restoredState.empty())
        {
            RecordedProcessor source;
            // The source is prepared first so its values are set as a running instance would set
            // them.
            source->prepareToPlay (48000.0, 512);
            for (const auto& [index, value] : c.restoredState)
                source.set (index, value);
            juce::MemoryBlock state;
            source->getStateInformation (state);
            // The state block is applied before recorded has been prepared.
            recorded->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }

        std::array<float, numParameters> before {};
        for (size_t i = 0; i < before.size(); ++i)
            before[i] = recorded.get (static_cast<int> (i));
        const auto memoryBefore = recorded->getAmpCabMemory();
        // The current amp-switch position picks which memory slot must mirror AMP and CAB.
        const auto position = static_cast<size_t> (recorded->getAmpSwitchPosition());
        // Precondition for the loop below: before any preparation, the slot for the current
        // position already matches the live values.
        EXPECT_EQ (memoryBefore[position].amp, before[ParameterIndex::ampMode]) << "the memory agrees with AMP";
        EXPECT_EQ (memoryBefore[position].cab, before[ParameterIndex::cabinet]) << "and with CAB";

        HostEar ear;
        recorded->addListener (&ear);
        // First preparation, the same rate again (no push), a new rate (a push).
        for (const double rate : { 44100.0, 44100.0, 96000.0 })
        {
            SCOPED_TRACE (rate);
            recorded->prepareToPlay (rate, 512);
            // An empty list means no listener callback fired. A host would treat any callback as a
            // user edit and write it back.
            EXPECT_EQ (ear.heard, Values {});
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ (recorded.get (static_cast<int> (i)), before[i]) << parameterTable[i].id;
            for (size_t p = 0; p < 3; ++p)
            {
                EXPECT_EQ (recorded->getAmpCabMemory()[p].amp, memoryBefore[p].amp) << "position " << p;
                EXPECT_EQ (recorded->getAmpCabMemory()[p].cab, memoryBefore[p].cab) << "position " << p;
            }
        }
        // Detached before `ear` goes out of scope, so the processor holds no dangling listener.
        recorded->removeListener (&ear);
    }
}

// How hosts reopen a project. Ardour prepares the instance, then restores its state, then writes
// back every value it heard announced; others restore first. The session must come back as saved.
TEST (ProcessorPreparation, ASessionReopensAsSavedWhateverTheHostsOrder)
{
    // A local enum that shadows the file's Step struct inside this test only.
    enum class Step { prepare, restore, writeBackWhatWasHeard };
    struct Case
    {
        const char* host;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "prepare, restore, write back", { Step::prepare, Step::restore, Step::writeBackWhatWasHeard } },
        { "restore, prepare, write back", { Step::restore, Step::prepare, Step::writeBackWhatWasHeard } },
        { "prepare, write back, restore, prepare again", { Step::prepare, Step::writeBackWhatWasHeard, Step::restore, Step::prepare } },
    };

    // TUBE and 8x10 SVT on position 2 (AMPT at its default), something else on position 1.
    RecordedProcessor saved;
    saved->prepareToPlay (48000.0, 512);
    saved.set (ParameterIndex::ampSwitch, 0.5f);
    saved.set (ParameterIndex::ampMode, 0.25f);
    // Switching back to position 2 recalls its memory before the next two sets overwrite it.
    saved.set (ParameterIndex::ampSwitch, 1.0f);
    saved.set (ParameterIndex::ampMode, 0.75f);
    saved.set (ParameterIndex::cabinet, 5.0f / 7.0f);
    saved.set (ParameterIndex::gain, 0.7f);
    saved.set (ParameterIndex::treble, 0.6f);
    juce::MemoryBlock state;
    // Taken once and restored into every case; the final comparison is made against these bytes.
    saved->getStateInformation (state);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.host);
        RecordedProcessor reopened;
        HostEar ear;
        reopened->addListener (&ear);
        for (const auto step : c.steps)
        {
            if (step == Step::prepare)
            {
                // The same rate in every case, so a second prepare pushes nothing.
                reopened->prepareToPlay (48000.0, 512);
            }
            else if (step == Step::restore)
            {
                // Hosts hear nothing of a state being restored (JUCE's VST3 wrapper drops it).
                reopened->removeListener (&ear);
                // The listener is detached around the restore, so whatever it announces is not
                // heard and not written back.
                reopened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                reopened->addListener (&ear);
            }
            else
            {
                // Empties the list while taking it, so a later write-back replays only what was
                // heard since the previous one.
                const auto heard = std::exchange (ear.heard, {});
                for (const auto& [index, value] : heard)
                    reopened->parameters[static_cast<size_t> (index)]->setValue (value);
            }
        }
        reopened->removeListener (&ear);

        EXPECT_EQ (reopened.get (ParameterIndex::ampMode), 0.75f);
        EXPECT_EQ (reopened.get (ParameterIndex::cabinet), 5.0f / 7.0f);
        EXPECT_EQ (reopened.get (ParameterIndex::gain), 0.7f);
        juce::MemoryBlock again;
        reopened->getStateInformation (again);
        // Compares the bytes of both state blocks; any drift in value, memory or name shows up
        // here.
        EXPECT_EQ (asString (again), asString (state)) << "saved again unchanged";
    }
}

TEST (ProcessorLayouts, OnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    // One input and one output bus; accepted only when both are enabled, match, and are mono or
    // stereo.
    struct Case
    {
        Set in;
        Set out;
        bool accepted;
    };
    // Eight cases. Only the two matching mono and stereo pairs are accepted; mismatched, disabled
    // and 5.1 layouts are refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },           { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },    { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },  { Set::create5point1(), Set::create5point1(), false },
    };

    RecordedProcessor recorded;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // Asks only whether the layout is supported; the processor's own layout stays unchanged.
        EXPECT_EQ (recorded->isBusesLayoutSupported (layout), c.accepted);
    }

    juce::AudioProcessor::BusesLayout noBuses;
    // A layout with no input and no output bus is refused too.
    EXPECT_FALSE (recorded->isBusesLayoutSupported (noBuses)) << "no buses at all";
}

TEST (ProcessorOverrides, FixedAnswers)
{
    RecordedProcessor recorded;
    auto& p = *recorded;
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getLatencySamples(), 0);

    // Prepared and then the log cleared, so anything the next three calls sent to an engine would
    // show up.
    p.prepareToPlay (48000.0, 512);
    recorded.log.calls.clear();
    p.reset();
    p.releaseResources();
    p.setCurrentProgram (0);
    EXPECT_TRUE (recorded.log.calls.empty());
    // The recorded engines count reset calls; reset leaves them at zero, just as the empty log
    // shows no engine calls.
    EXPECT_EQ (recorded.left().resetCalls, 0) << "reset leaves the engines alone";
    EXPECT_EQ (recorded.right().resetCalls, 0);
}

#ifdef JucePlugin_AUExportPrefixQuoted // the plug-in's configuration; the sanitized rebuild lacks it
// Built on macOS only, so the names are checked where they are made: the wrapper appends
// "Factory" and "Entry" to the prefix, and Audio Unit hosts look up exactly these.
TEST (ProcessorEntryPoints, AudioUnitNamesAreTheOnesHostsLookUp)
{
    // Adjacent string literals join at compile time, so this checks the exact exported names.
    EXPECT_STREQ (JucePlugin_AUExportPrefixQuoted "Factory", "KelvornAUFactory");
    EXPECT_STREQ (JucePlugin_AUExportPrefixQuoted "Entry", "KelvornAUEntry");
}
#endif

TEST (ProcessorAudio, MonoUsesTheLeftEngineOnly)
{
    RecordedProcessor recorded;
    // With a mono layout the right engine is never called.
    recorded.setLayout (juce::AudioChannelSet::mono());
    recorded->prepareToPlay (48000.0, 512);

    auto buffer = testSignal (1, 300, 1);
    // 300 samples in three blocks of 100.
    processInBlocks (*recorded, buffer, 100);

    EXPECT_EQ (recorded.left().processCalls, 3);
    EXPECT_EQ (recorded.left().samplesProcessed, 300);
    // The engine's input and output pointers are the same, so it processes in place.
    EXPECT_EQ (recorded.left().lastIn, recorded.left().lastOut) << "in place";
    EXPECT_EQ (recorded.right().processCalls, 0);
}

TEST (ProcessorAudio, StereoRunsEachEngineOnItsChannelInPlace)
{
    RecordedProcessor recorded;
    recorded->prepareToPlay (48000.0, 512);

    auto buffer = testSignal (2, 64, 1);
    juce::MidiBuffer midi;
    recorded->processBlock (buffer, midi);

    // Each engine receives pointers straight into its own channel of the host buffer, with no
    // copy.
    EXPECT_EQ (recorded.left().lastIn, buffer.getReadPointer (0));
    EXPECT_EQ (recorded.left().lastOut, buffer.getWritePointer (0));
    EXPECT_EQ (recorded.right().lastIn, buffer.getReadPointer (1));
    EXPECT_EQ (recorded.right().lastOut, buffer.getWritePointer (1));
    EXPECT_EQ (recorded.left().samplesProcessed, 64);
    EXPECT_EQ (recorded.right().samplesProcessed, 64);

    // Two channels and zero samples, a size hosts may send.
    juce::AudioBuffer<float> empty (2, 0);
    recorded->processBlock (empty, midi);
    EXPECT_EQ (recorded.left().processCalls, 2) << "a block of zero samples still reaches the engines";
    // The engines still receive the empty block, but the sample total does not grow.
    EXPECT_EQ (recorded.left().samplesProcessed, 64);
}

TEST (ProcessorAudio, DenormalsAreOffForTheCallOnly)
{
    RecordedProcessor recorded;
    recorded->prepareToPlay (48000.0, 512);

    // Re-enables denormal support first, so the check after processBlock proves the processor
    // restored the mode and did not leave its own in place.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());

    auto buffer = testSignal (2, 32, 1);
    juce::MidiBuffer midi;
    recorded->processBlock (buffer, midi);

    // Each engine records whether denormals were disabled while it ran.
    EXPECT_TRUE (recorded.left().denormalsWereOff);
    EXPECT_TRUE (recorded.right().denormalsWereOff);
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled()) << "the caller's mode is restored";
}

TEST (ProcessorAudio, BypassPassesTheInputAndLeavesTheEnginesAlone)
{
    for (const auto& channels : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        SCOPED_TRACE (channels.getDescription());
        RecordedProcessor recorded (true);
        recorded.setLayout (channels);
        recorded->prepareToPlay (48000.0, 512);
        recorded.log.calls.clear();

        // A copy keeps the input for comparison, because bypass works on `buffer` in place.
        const auto input = testSignal (channels.size(), 512, 5);
        auto buffer = input;
        juce::MidiBuffer midi;
        // Bypass must leave the samples untouched and call no engine, log nothing and push no
        // value.
        recorded->processBlockBypassed (buffer, midi);

        for (int channel = 0; channel < channels.size(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i));
        EXPECT_EQ (recorded.left().processCalls, 0);
        EXPECT_EQ (recorded.right().processCalls, 0);
        EXPECT_TRUE (recorded.log.calls.empty());
    }
}

TEST (ProcessorAudio, NoAllocationInsideProcessBlock)
{
    for (const auto& channels : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        SCOPED_TRACE (channels.getDescription());
        TemporaryFolder documents;
        // A real processor is used, so the engines' own processing is counted as well.
        KelvornAudioProcessor processor (documents.get());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channels);
        layout.outputBuses.add (channels);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        // Prepared for 2048, the largest block size used below, so no size exceeds the prepared
        // maximum.
        processor.prepareToPlay (48000.0, 2048);

        auto buffer = testSignal (channels.size(), 2048, 3);
        juce::MidiBuffer midi;
        std::size_t allocations = 0;
        // The sizes include 1, odd sizes, the maximum and 0. Every block starts at sample 0 of the
        // same buffer.
        for (int blockSize : { 1, 17, 64, 333, 2048, 0 })
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, blockSize);
            // Counts only within this iteration's scope, so allocations made during preparation or
            // buffer setup are excluded.
            AllocationCounter counter;
            processor.processBlock (block, midi);
            processor.processBlockBypassed (block, midi);
            allocations += counter.count();
        }
        // Summed over every block size and both processing paths; a single allocation fails the
        // case.
        EXPECT_EQ (allocations, 0u);
    }
}

TEST (ProcessorAudio, OutputIsTheEnginesOutputOnEachChannel)
{
    // The engines are real, so the replay below depends on every call reaching them in the same
    // order.
    RecordedProcessor recorded (true);
    recorded->prepareToPlay (48000.0, 512);
    recorded.set (ParameterIndex::gain, 0.7f);
    recorded.set (ParameterIndex::boostEnable, 1.0f);
    recorded.set (ParameterIndex::eqType, 0.5f);
    recorded.set (ParameterIndex::cabinet, 3.0f / 7.0f);
    // Lets the worker hand over the cabinet's response, so the log is complete before it is
    // replayed.
    recorded.settle();

    // Two fresh engines receive exactly what the processor's engines received, in order.
    std::unique_ptr<KelvornInterface> engines[2] { std::unique_ptr<KelvornInterface> (createEngine()),
                                                   std::unique_ptr<KelvornInterface> (createEngine()) };
    // The log holds rate, value and response calls for each engine in order. Each one is applied
    // to the fresh engine at the same index.
    for (const auto& call : recorded.log.calls)
    {
        auto& engine = *engines[call.engine];
        switch (call.kind)
        {
            case Kind::parameter:       engine.setParameter (call.index, call.value); break;
            case Kind::sampleRate:      engine.setSampleRate (call.rate); break;
            // One recorded channel is passed for both the left and right pointers, since the log
            // holds a single sample vector per call.
            case Kind::impulseResponse: engine.setImpulseResponse (call.samples.data(), call.samples.data(), call.numSamples, call.rate); break;
        }
    }

    auto viaProcessor = testSignal (2, 4800, 11);
    auto direct = viaProcessor;
    // Both buffers use the same 480-sample blocks, so block boundaries match: 4800 samples give
    // ten calls each.
    processInBlocks (*recorded, viaProcessor, 480);
    {
        // Run with denormals disabled, as the processor runs its engines, so flush-to-zero is
        // identical on both paths.
        const juce::ScopedNoDenormals noDenormals; // as the processor runs them
        for (int channel = 0; channel < 2; ++channel)
            for (int start = 0; start < direct.getNumSamples(); start += 480)
            {
                float* samples = direct.getWritePointer (channel, start);
                engines[channel]->process (samples, samples, 480);
            }
    }

    // Exact equality on every sample: the processor must add nothing to the engines' own output.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < direct.getNumSamples(); ++i)
            ASSERT_EQ (viaProcessor.getSample (channel, i), direct.getSample (channel, i)) << channel << ", " << i;
}

TEST (ProcessorAudio, StereoChannelsAreIndependent)
{
    // Each run builds a new processor in its own folder, so neither run's state reaches the other.
    auto run = [] (std::uint32_t rightSeed)
    {
        TemporaryFolder documents;
        KelvornAudioProcessor processor (documents.get());
        processor.prepareToPlay (48000.0, 256);
        // Both runs share the left channel (seed 21). The right channel is replaced by a
        // one-channel signal from a different seed.
        auto buffer = testSignal (2, 4096, 21);
        const auto other = testSignal (1, 4096, rightSeed);
        // The copied signal comes from channel 0 of its own buffer, so the right channel carries
        // the 55 Hz partial with different noise.
        buffer.copyFrom (1, 0, other, 0, 0, 4096);
        processInBlocks (processor, buffer, 256);
        return buffer;
    };

    // Two runs that differ only in the right channel's input.
    const auto a = run (1);
    const auto b = run (2);
    // The left output must match bit for bit, so nothing from the right channel can leak into the
    // left.
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}
