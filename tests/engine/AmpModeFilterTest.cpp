/*
 * Tests the amp-mode filter on its own and inside the engine. A settled mode m weights its path by
 * m + 1, and modes outside 1 to 4 act as mode 0 with weight 1. Sine probes compare measured
 * complex responses with analog prototypes warped to the sample rate and with a fixed fourth-order
 * digital scoop. Noise run in 16-sample chunks shows that a new mode waits for
 * updateAmpModeFilters and then glides once per chunk with a 30 ms time constant, that reset and a
 * new rate treat coefficients and states differently, and that states never turn subnormal; the
 * engine tests repeat this with boost and cabinet off.
 */
#include "AmpModeFilter.h"
#include "EngineInputs.h"
#include "Kelvorn.h"
#include "PrototypeResponse.h"
#include "SineProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The linear gain of +6 dB, 10^(6/20); 20 log10 of it gives back 6.0 dB in the tube case.
constexpr double plus6dB = 1.9952623149688797;

/** Held by pointer: the atomic mode field makes the filter non-copyable. */
std::unique_ptr<AmpModeFilter> makeFilter (double sampleRate, int mode)
{
    auto filter = std::make_unique<AmpModeFilter>();
    filter->setSampleRate (sampleRate);
    filter->setMode (mode);
    // A mode set with setMode has no effect until this update runs, as the glide test shows, so
    // the helper calls it before returning.
    filter->updateAmpModeFilters();
    return filter;
}

std::complex<double> measure (AmpModeFilter& filter, double frequency, double sampleRate, double amplitude = 0.25)
{
    // The lambda captures the filter by reference, so the probe drives this very object and its
    // state carries from one block to the next.
    return SineProbe::measure ([&] (const double* in, double* out, int n) { filter.process (in, out, n); },
                               frequency, sampleRate, 2.0, amplitude);
}

/** The fixed fourth-order scoop of path 4, evaluated on the unit circle. */
std::complex<double> scoopResponse (double frequency, double sampleRate)
{
    const double b[] = { -0.996349, 3.421562, -4.385436, 2.483891, -0.523866 };
    const double a[] = { 1.0, -2.727883, 2.490152, -0.783382, 0.021208 };
    // z1 is e^(-jω) for the probe frequency; zk steps through z^-k, so num and den are the two
    // polynomials in z^-1 evaluated on the unit circle.
    const auto z1 = std::polar (1.0, -2.0 * SineProbe::pi * frequency / sampleRate);
    std::complex<double> num = 0.0, den = 0.0, zk = 1.0;
    for (int k = 0; k < 5; ++k)
    {
        num += b[k] * zk;
        den += a[k] * zk;
        zk *= z1;
    }
    return num / den;
}

/** Settled gain of each mode: its weight m + 1 times its path. */
double expectedGain (int mode, double frequency, double sampleRate)
{
    using namespace PrototypeResponse;
    // W maps the probe frequency onto the prototype's normalised axis for a given corner, using
    // the bilinear warp at this sample rate.
    const auto W = [&] (double cornerHz) { return warped (frequency, sampleRate, pi * cornerHz / sampleRate); };
    switch (mode)
    {
        case 1: return 2.0 * lowPass (W (14433.756730217327 / pi), 1.57) * lowPass (W (19219.40016801003 / pi), 0.985);
        // Mode 2 is flat: its path is the plain input, so only the weight 3 remains.
        case 2: return 3.0;
        // Mode 3 is a +6 dB peak at 60 Hz with Q 0.7071, times a first-order shelf at 2 kHz rising
        // to +6 dB, times the weight 4.
        case 3: return 4.0 * peak (W (60.0), 0.7071, 20.0 * std::log10 (plus6dB)) * firstOrderHighShelf (W (2000.0), plus6dB);
        case 4: return 5.0 * std::abs (scoopResponse (frequency, sampleRate));
        // Mode 0 and every mode outside 1 to 4, such as 7 and -1 in the sweep, give the plain
        // input with weight 1.
        default: return 1.0;
    }
}

std::vector<double> noise (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> dist (-0.5, 0.5);
    std::vector<double> v (n);
    for (auto& x : v)
        x = dist (random);
    return v;
}

std::vector<double> runChunks (AmpModeFilter& filter, const std::vector<double>& in)
{
    std::vector<double> out (in.size());
    // Each caller passes a length that is a multiple of 16, so every chunk is a full one and none
    // reads past the end.
    for (size_t start = 0; start < in.size(); start += 16)
        filter.process (in.data() + start, out.data() + start, 16);
    return out;
}
} // namespace

TEST (AmpModeFilter, SettledModesWeightTheirPaths)
{
    for (const double sampleRate : { 48000.0, 96000.0 })
        for (const int mode : { 0, 1, 2, 3, 4, 7, -1 })
            for (const double frequency : { 0.0, 50.0, 60.0, 200.0, 950.0, 1900.0, 4594.0, 10000.0, sampleRate / 2.0 })
            {
                SCOPED_TRACE (::testing::Message() << "fs " << sampleRate << " mode " << mode << " at " << frequency << " Hz");
                auto filter = makeFilter (sampleRate, mode);
                const auto response = measure (*filter, frequency, sampleRate);
                // The low-passes reach zero at half the rate, hence the absolute floor.
                const double expected = expectedGain (mode, frequency, sampleRate);
                EXPECT_NEAR (std::abs (response), expected, 1e-9 * expected + 1e-12);
                if (mode == 4)
                {
                    // For the scoop the exact complex response is known, so the phase is checked
                    // here too, not only the magnitude.
                    EXPECT_LT (std::abs (response - 5.0 * scoopResponse (frequency, sampleRate)), 1e-9 * std::abs (response));
                }
            }
}

TEST (AmpModeFilter, ModeLevelsAndVoicings)
{
    // Solid state: x3 (9.54 dB) with no spectral change.
    for (const double frequency : { 30.0, 1000.0, 15000.0 })
    {
        auto solidState = makeFilter (48000.0, 2);
        const auto response = measure (*solidState, frequency, 48000.0);
        // 20 log10(3) is 9.542 dB; an imaginary part of zero means the path adds no phase shift.
        EXPECT_NEAR (SineProbe::toDb (response.real()), 9.542, 1e-3);
        EXPECT_NEAR (response.imag(), 0.0, 1e-12);
    }

    // Tube: +6 dB at 60 Hz and at the top, then x4.
    auto tube = makeFilter (48000.0, 3);
    EXPECT_NEAR (SineProbe::toDb (std::abs (measure (*tube, 60.0, 48000.0)) / 4.0), 6.0, 0.05);
    auto tubeTop = makeFilter (48000.0, 3);
    // At 24 kHz, half the 48 kHz rate, the test expects the response to be real and equal to the
    // weight 4 times the full +6 dB of the shelf.
    EXPECT_NEAR (measure (*tubeTop, 24000.0, 48000.0).real(), 4.0 * plus6dB, 1e-9);

    // SVT: a 50 Hz sine of 0.01 comes out at about 0.084, inverted.
    auto svt = makeFilter (48000.0, 4);
    const auto response = measure (*svt, 50.0, 48000.0, 0.01);
    EXPECT_NEAR (0.01 * std::abs (response), 0.084, 5e-4);
    // A real part below -1 shows the sign flip: 0.084 / 0.01 is a gain of about 8.4 with the
    // output inverted.
    EXPECT_LT (response.real(), -1.0);
}

TEST (AmpModeFilter, ScoopIsFixedInSamplesSoItsDipMovesWithTheRate)
{
    struct Case
    {
        double sampleRate, dipHz, otherHz;
    };
    // The scoop's coefficients are fixed per sample, so doubling the rate doubles the dip's
    // frequency: 950 Hz at 48 kHz moves to 1900 Hz at 96 kHz, and the other frequency lies at
    // least 2 dB above the dip.
    for (const auto& c : { Case { 48000.0, 950.0, 1900.0 }, Case { 96000.0, 1900.0, 950.0 } })
    {
        SCOPED_TRACE (c.sampleRate);
        auto atDip = makeFilter (c.sampleRate, 4);
        auto elsewhere = makeFilter (c.sampleRate, 4);
        // Dividing by 5 removes the weight of mode 4 and leaves the scoop's own level.
        const double dipDb = SineProbe::toDb (std::abs (measure (*atDip, c.dipHz, c.sampleRate)) / 5.0);
        EXPECT_NEAR (dipDb, -12.72, 0.01);
        EXPECT_GT (SineProbe::toDb (std::abs (measure (*elsewhere, c.otherHz, c.sampleRate)) / 5.0), dipDb + 2.0);
    }
}

TEST (AmpModeFilter, NewModeWaitsForTheUpdateThenGlidesPerChunk)
{
    const double sampleRate = 48000.0;
    auto settled = makeFilter (sampleRate, 0);
    auto changed = makeFilter (sampleRate, 0);
    // 6000 identical chunks of noise bring both filters into the same state before they differ.
    const auto warmUp = noise (16 * 6000, 1);
    runChunks (*settled, warmUp);
    runChunks (*changed, warmUp);

    changed->setMode (2);
    EXPECT_EQ (changed->getMode(), 2);
    const auto probe = noise (16 * 30, 2);
    // The outputs are bit-equal for 30 chunks, so the stored mode alone changes nothing until the
    // update runs.
    EXPECT_EQ (runChunks (*changed, probe), runChunks (*settled, probe));

    changed->updateAmpModeFilters();
    // The per-chunk step of a one-pole glide with a 30 ms time constant, taken once per 16
    // samples: 1 - exp(-16 / 1440) ≈ 0.01105 at 48 kHz.
    const double a30 = 1.0 - std::exp (-16.0 / (0.03 * sampleRate));
    const auto in = noise (16, 3);
    double out[16];
    for (int chunk = 1; chunk <= 60; ++chunk)
    {
        SCOPED_TRACE (chunk);
        changed->process (in.data(), out, 16);
        // Paths 0 and 2 are both the input: the gain is w0 + w2.
        const double gain = 3.0 - 2.0 * std::pow (1.0 - a30, chunk);
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR (out[i], gain * in[static_cast<size_t> (i)], 1e-12);
    }
}

TEST (AmpModeFilter, ResetClearsWeightsAndHistoryButKeepsCoefficients)
{
    auto used = makeFilter (48000.0, 3);
    runChunks (*used, noise (16 * 200, 4));
    used->setMode (4);
    used->updateAmpModeFilters();
    runChunks (*used, noise (16 * 200, 5));
    used->reset();

    auto fresh = makeFilter (48000.0, 4);
    const auto probe = noise (16 * 400, 6);
    // Bit-equal output means reset left no trace of the mode-3 weights or the signal history,
    // while the mode-4 coefficients from the last update stay in place.
    EXPECT_EQ (runChunks (*used, probe), runChunks (*fresh, probe));
}

TEST (AmpModeFilter, NewRateRecomputesSectionsWithoutClearingStates)
{
    auto filter = makeFilter (48000.0, 3);
    filter->setRunEveryType (true); // path 1 would stop in this mode, and be brought up to date at the new rate
    runChunks (*filter, noise (16 * 100, 7));

    BiquadSection before[AmpModeFilter::numSections];
    for (int index = 0; index < AmpModeFilter::numSections; ++index)
        before[index] = filter->getSection (index);

    filter->setSampleRate (96000.0);
    filter->updateAmpModeFilters();
    const auto reference = makeFilter (96000.0, 3);
    for (int index = 0; index < AmpModeFilter::numSections; ++index)
    {
        SCOPED_TRACE (index);
        const auto& section = filter->getSection (index);
        // Each section's coefficients must change and equal those of a filter built fresh at 96
        // kHz, while s1 and s2 keep their values from before the rate change.
        EXPECT_NE (section.c1, before[index].c1);
        EXPECT_EQ (section.c1, reference->getSection (index).c1);
        EXPECT_EQ (section.b0, reference->getSection (index).b0);
        EXPECT_EQ (section.s1, before[index].s1);
        EXPECT_EQ (section.s2, before[index].s2);
    }
}

TEST (AmpModeFilter, SectionStatesNeverTurnSubnormalInSilence)
{
    auto filter = makeFilter (48000.0, 3);
    // The noise leaves non-zero states that would otherwise decay slowly in the silence that
    // follows.
    runChunks (*filter, noise (16 * 1500, 9));

    // Unflushed, the section states would decay through the subnormal range within these seconds.
    const std::vector<double> silence (16, 0.0);
    // 15000 chunks of 16 samples are 240000 samples, five seconds at 48 kHz, with every section
    // checked after each chunk.
    for (int chunk = 0; chunk < 15000; ++chunk)
    {
        runChunks (*filter, silence);
        for (int index = 0; index < AmpModeFilter::numSections; ++index)
        {
            ASSERT_NE (std::fpclassify (filter->getSection (index).s1), FP_SUBNORMAL) << index << " chunk " << chunk;
            ASSERT_NE (std::fpclassify (filter->getSection (index).s2), FP_SUBNORMAL) << index << " chunk " << chunk;
        }
    }
}

// Through the whole engine, with the other stages neutral (boost off, cabinet off).
namespace
{
std::unique_ptr<Kelvorn> makeNeutralEngine (double sampleRate)
{
    // createEngine's result is cast to Kelvorn and owned by the unique_ptr.
    std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
    engine->setSampleRate (sampleRate);
    engine->setParameter (EngineInput::boostEnable, 0.0);
    engine->setParameter (EngineInput::cabinetEnable, 0.0);
    engine->setParameter (EngineInput::dynamics1, 0.0);
    return engine;
}

/** One 16-sample chunk of the probe sine, starting at sample `start`. */
void sineChunk (double* chunk, long start, double frequency, double sampleRate)
{
    for (int i = 0; i < 16; ++i)
        chunk[i] = SineProbe::probeSample (frequency, sampleRate, start + i, 0.1);
}
} // namespace

TEST (AmpModeFilterInEngine, StoredAmpWaitsForTask11ThenGlides)
{
    const double sampleRate = 48000.0;
    auto reference = makeNeutralEngine (sampleRate);
    auto changed = makeNeutralEngine (sampleRate);

    double in[16], outReference[16], outChanged[16];
    long sample = 0;
    // 4000 chunks of the same sine bring both engines into the same state before the mode changes.
    for (int chunk = 0; chunk < 4000; ++chunk, sample += 16)
    {
        sineChunk (in, sample, 220.0, sampleRate);
        reference->processDouble (in, outReference, 16);
        changed->processDouble (in, outChanged, 16);
    }

    changed->setParameter (EngineInput::ampMode, 2.0);
    EXPECT_EQ (changed->ampModeFilter.getMode(), 2);

    // Unchanged up to and including the chunk that runs task 11.
    bool task11Ran = false;
    while (! task11Ran)
    {
        // The counter is read before the chunk runs, so the loop processes and checks the chunk
        // that runs with counter 11 and stops after it.
        task11Ran = changed->getTaskCounter() == 11;
        sineChunk (in, sample, 220.0, sampleRate);
        sample += 16;
        reference->processDouble (in, outReference, 16);
        changed->processDouble (in, outChanged, 16);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ (outChanged[i], outReference[i]);
    }

    const double a30 = 1.0 - std::exp (-16.0 / (0.03 * sampleRate));
    for (int chunk = 1; chunk <= 40; ++chunk, sample += 16)
    {
        SCOPED_TRACE (chunk);
        sineChunk (in, sample, 220.0, sampleRate);
        reference->processDouble (in, outReference, 16);
        changed->processDouble (in, outChanged, 16);
        // This is the same per-chunk glide as in the standalone test, seen as a ratio of outputs.
        // Samples whose magnitude is at most 1e-4 are skipped, so there is no division near a zero
        // crossing.
        const double gain = 3.0 - 2.0 * std::pow (1.0 - a30, chunk);
        for (int i = 0; i < 16; ++i)
            if (std::abs (outReference[i]) > 1e-4)
            {
                ASSERT_NEAR (outChanged[i] / outReference[i], gain, 1e-9);
            }
    }
}

TEST (AmpModeFilterInEngine, AmpOutsideTheModesPlaysModeZero)
{
    auto reference = makeNeutralEngine (48000.0);
    auto outside = makeNeutralEngine (48000.0);
    outside->setParameter (EngineInput::ampMode, 7.0);
    EXPECT_EQ (outside->ampModeFilter.getMode(), 7);

    const auto in = noise (16 * 3000, 8);
    std::vector<double> outReference (in.size()), outOutside (in.size());
    reference->processDouble (in.data(), outReference.data(), static_cast<int> (in.size()));
    outside->processDouble (in.data(), outOutside.data(), static_cast<int> (in.size()));
    // The noise runs through as one 48000-sample call, and mode 7 must match mode 0 bit for bit
    // over all of it.
    EXPECT_EQ (outOutside, outReference);
}

TEST (AmpModeFilterInEngine, EngineRateReachesTheModes)
{
    for (const double sampleRate : { 48000.0, 96000.0 })
        for (const int mode : { 1, 3, 4 })
            for (const double frequency : { 60.0, 1900.0 })
            {
                SCOPED_TRACE (::testing::Message() << "fs " << sampleRate << " mode " << mode << " at " << frequency);
                auto reference = makeNeutralEngine (sampleRate);
                auto voiced = makeNeutralEngine (sampleRate);
                voiced->setParameter (EngineInput::ampMode, mode);

                const auto run = [&] (Kelvorn& engine) {
                    return SineProbe::measure ([&] (const double* in, double* out, int n) { engine.processDouble (in, out, n); },
                                               frequency, sampleRate, 1.5, 0.1);
                };
                // The ratio of the voiced engine to the neutral one divides out the other stages
                // and leaves the mode's gain at this rate.
                const auto ratio = run (*voiced) / run (*reference);
                EXPECT_NEAR (std::abs (ratio) / expectedGain (mode, frequency, sampleRate), 1.0, 1e-7);
            }
}
