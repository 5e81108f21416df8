// Bad values from the host, the audio or a preset: each must sound exactly as its documented
// fallback does (a sample that is no number as 0, a NaN parameter value as no change, a value
// outside 0..1 as the nearer end, an unusable rate as no preparation), from the block it arrives in.
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace
{
// The bad value arrives at block faultBlock (6) of numBlocks (16). Both processors first run six
// identical blocks to build up state. Nine blocks follow the fault, and every one is compared, so
// a fallback that only settles later still fails.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr int blockSize = 256;
constexpr int numBlocks = 16;
constexpr int faultBlock = 6;
// This block number is passed to the hook only for its one call before prepareToPlay, and no loop
// block can match it.
constexpr int beforePreparation = -1;

/** Two processors with real engines, run side by side: one receives the bad value, the other
    the value it must be taken as. */
struct ProcessorPair
{
    // documents is declared before the two processors, so its folder exists when they are built
    // from it, and it is destroyed after them. Both processors share the one folder.
    TemporaryFolder documents;
    KelvornAudioProcessor faulty { documents.get() };
    KelvornAudioProcessor clean { documents.get() };
};

using Hook = std::function<void (int block, ProcessorPair&, juce::AudioBuffer<float>& faulty, juce::AudioBuffer<float>& clean)>;

// This sets the value through setValueNotifyingHost on both processors, so the pair stays
// identical until a hook touches only one of them.
void setBoth (ProcessorPair& pair, int index, float value)
{
    for (auto* p : { &pair.faulty, &pair.clean })
        p->parameters[static_cast<size_t> (index)]->setValueNotifyingHost (value);
}

/** Runs both through the same noise, `hook` before each block (and once before the first
    preparation), and expects the same output bit for bit, every sample finite. */
void expectSameSound (const Hook& hook)
{
    ProcessorPair pair;
    // Rendered offline, each block waits for a cabinet change, so both hear it at the same block.
    pair.faulty.setNonRealtime (true);
    pair.clean.setNonRealtime (true);
    // Both processors get the same settings away from their defaults before preparation, so the
    // fault meets boost, raised gain and a partial blend.
    setBoth (pair, ParameterIndex::boostEnable, 1.0f);
    setBoth (pair, ParameterIndex::gain, 0.8f);
    setBoth (pair, ParameterIndex::blendLevel, 0.7f);

    juce::AudioBuffer<float> faulty (2, blockSize), clean (2, blockSize);
    // A rate case with when == beforePreparation prepares faulty with its bad rate here. The
    // prepareToPlay (48000) calls that follow are then the first usable preparation for both
    // processors.
    hook (beforePreparation, pair, faulty, clean);
    pair.faulty.prepareToPlay (48000.0, blockSize);
    pair.clean.prepareToPlay (48000.0, blockSize);

    // The fixed seed makes the noise the same on every run. It is drawn into faulty only and
    // copied into clean, so both blocks start identical.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                faulty.setSample (channel, i, noise (random));
        clean.makeCopyOf (faulty);

        // The hook runs after the copy, so a bad value it writes lands in faulty alone. The
        // wrapper in expectEachSoundsAsItsFallback then zeroes the same positions in clean.
        hook (block, pair, faulty, clean);
        pair.faulty.processBlock (faulty, midi);
        pair.clean.processBlock (clean, midi);

        for (int channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (testing::Message() << "block " << block << " channel " << channel);
            const float* a = faulty.getReadPointer (channel);
            const float* b = clean.getReadPointer (channel);
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (a[i])) << "sample " << i;
            // memcmp compares bytes, so the outputs must match bit for bit. A +0 against a -0,
            // which ASSERT_EQ on floats would accept, fails here.
            ASSERT_EQ (std::memcmp (a, b, sizeof (float) * blockSize), 0);
        }
    }
}

struct Case
{
    std::string name;
    Hook hook;
};

// In block 6 the bad value goes to the first sample of channel 0, to sample 100 and to the last
// sample of channel 1. This covers both block edges and the middle.
Case inputSample (float bad)
{
    return { "input sample " + std::to_string (bad), [bad] (int block, ProcessorPair&, juce::AudioBuffer<float>& faulty, juce::AudioBuffer<float>&)
    {
        if (block != faultBlock)
            return;
        faulty.setSample (0, 0, bad); // what clean has there is replaced by 0 below
        faulty.setSample (0, 100, bad);
        faulty.setSample (1, blockSize - 1, bad);
    } };
}

// A takenAs of NaN leaves clean untouched, which is how "no change" is expressed. For example,
// faulty's gain is set to NaN while clean's gain keeps its 0.8.
Case hostValue (int index, float bad, float takenAs)
{
    return { "parameter " + std::to_string (index) + " set to " + std::to_string (bad),
             [=] (int block, ProcessorPair& pair, juce::AudioBuffer<float>&, juce::AudioBuffer<float>&)
    {
        if (block != faultBlock)
            return;
        pair.faulty.parameters[static_cast<size_t> (index)]->setValue (bad);
        if (! std::isnan (takenAs))
            pair.clean.parameters[static_cast<size_t> (index)]->setValue (takenAs);
    } };
}

// Only faulty is re-prepared, with the bad rate, at block `when`; clean is never re-prepared. The
// two can match only if the bad rate leaves faulty exactly as its last usable preparation set it.
Case rate (double bad, int when)
{
    return { "rate " + std::to_string (bad) + (when == beforePreparation ? " before the first preparation" : ""),
             [=] (int block, ProcessorPair& pair, juce::AudioBuffer<float>&, juce::AudioBuffer<float>&)
    {
        if (block == when)
            pair.faulty.prepareToPlay (bad, blockSize);
    } };
}

// Both processors get a minimal record with Boost on plus attributes. Faulty's bad attributes must
// sound the same as the takenAs attributes given to clean.
Case record (const std::string& attributes, const std::string& takenAs)
{
    return { "record with " + attributes, [=] (int block, ProcessorPair& pair, juce::AudioBuffer<float>&, juce::AudioBuffer<float>&)
    {
        if (block != faultBlock)
            return;
        const auto bad = makeStateBlock ("<Kelvorn_Preset Boost=\"1\" " + attributes + "/>");
        const auto good = makeStateBlock ("<Kelvorn_Preset Boost=\"1\" " + takenAs + "/>");
        pair.faulty.setStateInformation (bad.getData(), static_cast<int> (bad.getSize()));
        pair.clean.setStateInformation (good.getData(), static_cast<int> (good.getSize()));
    } };
}

// This wraps each case's hook. After the hook runs, every non-finite input sample in faulty is
// zeroed at the same place in clean. Since the noise is always finite, the wrapper changes nothing
// for parameter, rate and record cases.
void expectEachSoundsAsItsFallback (const std::vector<Case>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectSameSound ([&c] (int block, ProcessorPair& pair, juce::AudioBuffer<float>& faulty, juce::AudioBuffer<float>& clean)
        {
            c.hook (block, pair, faulty, clean);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (faulty.getSample (channel, i)))
                        clean.setSample (channel, i, 0.0f);
        });
        // This stops at the first case that hit an ASSERT, so later cases do not add failures on
        // top of it.
        if (testing::Test::HasFatalFailure())
            return;
    }
}
} // namespace

TEST (HostileValues, InputSamplesThatAreNoNumbersSoundAsSilence)
{
    expectEachSoundsAsItsFallback ({ inputSample (notANumber), inputSample (infinity), inputSample (-infinity) });
}

TEST (HostileValues, HostValuesOutsideTheRangeSoundAsTheNearerEndNaNAsNoChange)
{
    std::vector<Case> cases;
    for (const int index : { ParameterIndex::gain, ParameterIndex::dynamics1, ParameterIndex::dynamics2, ParameterIndex::level,
                             ParameterIndex::bass, ParameterIndex::eq1, ParameterIndex::eq2, ParameterIndex::treble,
                             ParameterIndex::boostLevel, ParameterIndex::blendLevel, ParameterIndex::gainType, ParameterIndex::enable })
        cases.push_back (hostValue (index, notANumber, notANumber));
    for (const int index : { ParameterIndex::gain, ParameterIndex::level, ParameterIndex::bass, ParameterIndex::blendLevel })
    {
        // The side that gets infinity alternates with the index's parity. An even index gets 1e30
        // above and -infinity below; an odd index gets infinity above and -1e30 below.
        cases.push_back (hostValue (index, index % 2 == 0 ? 1.0e30f : infinity, 1.0f));
        cases.push_back (hostValue (index, index % 2 == 0 ? -infinity : -1.0e30f, 0.0f));
    }
    expectEachSoundsAsItsFallback (cases);
}

TEST (HostileValues, UnusableRatesSoundAsNoPreparation)
{
    std::vector<Case> cases;
    // Each unusable rate is tried twice: mid-stream at block 6, and before the first preparation.
    for (const double bad : { 0.0, -48000.0, static_cast<double> (notANumber), static_cast<double> (infinity), 1.0e300 })
    {
        cases.push_back (rate (bad, faultBlock));
        cases.push_back (rate (bad, beforePreparation));
    }
    expectEachSoundsAsItsFallback (cases);
}

TEST (HostileValues, RecordValuesSoundAsTheirFallback)
{
    // As written: a Blend of 100 is read as 1, an unreadable exponent and a negative Level are
    // read as 0, nan and inf are read as 0, and out-of-range amp and cab values are read as their
    // nearer ends, 1 and 0.
    expectEachSoundsAsItsFallback ({
        record ("Blend=\"100\"", "Blend=\"1\""),
        record ("Gain=\"1e4294967297\" Level=\"-7\"", "Gain=\"0\" Level=\"0\""),
        record ("Bass=\"nan\" Treble=\"inf\"", "Bass=\"0\" Treble=\"0\""),
        record ("ampCab_amp2=\"40\" ampCab_cab2=\"-3\"", "ampCab_amp2=\"1\" ampCab_cab2=\"0\""),
    });
}

TEST (HostileValues, UsableRatesArePreparedOthersKeepThePreviousOne)
{
    struct Case
    {
        double rate;
        bool usable;
    };
    // Rates from 1000 to 3072000 inclusive count as usable. 999 and 3072001 sit one step outside
    // each end.
    const Case cases[] = {
        { 44100.0, true }, { 1000.0, true }, { 3072000.0, true }, { 999.0, false }, { 3072001.0, false },
        { 0.0, false }, { -44100.0, false }, { static_cast<double> (notANumber), false }, { static_cast<double> (infinity), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        TemporaryFolder documents;
        KelvornAudioProcessor processor (documents.get());
        processor.prepareToPlay (c.rate, blockSize);
        // A first call with an unusable rate leaves awaitingFirstPrepare set.
        EXPECT_EQ (! processor.awaitingFirstPrepare, c.usable);
        // After a usable preparation at 96000, an unusable rate must leave currentSampleRate at
        // 96000. A usable one replaces it; for example, 1000.0 gives 1000.0.
        processor.prepareToPlay (96000.0, blockSize);
        processor.prepareToPlay (c.rate, blockSize);
        EXPECT_EQ (processor.currentSampleRate, c.usable ? c.rate : 96000.0);
    }
}
