/*
 * Tests the sweep EQ against a model of two shelves around a peak with a sweepable centre. makeEq
 * sets the rate and bands and then calls updateSweepEq, measure probes one frequency through
 * SineProbe, and runNoise feeds seeded noise in 16-sample chunks. expectedGain maps the normalised
 * controls to dB, centre and Q, then multiplies the three prototype magnitudes. The cases check
 * exact identity at flat settings, the peak's height and skirts, agreement across settings and
 * rates, and that no state turns subnormal in silence.
 */
#include "PrototypeResponse.h"
#include "SineProbe.h"
#include "SweepEq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
struct Bands
{
    double bass, eq1, eq2, treble;
};

SweepEq makeEq (double sampleRate, Bands bands)
{
    SweepEq eq;
    eq.setSampleRate (sampleRate);
    eq.setBands (bands.bass, bands.eq1, bands.eq2, bands.treble);
    eq.updateSweepEq();
    return eq;
}

std::complex<double> measure (SweepEq& eq, double frequency, double sampleRate)
{
    return SineProbe::measure ([&] (const double* in, double* out, int n) { eq.process (in, out, n); },
                               frequency, sampleRate);
}

std::vector<double> runNoise (SweepEq& eq, int chunks)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    // Seed 3 is reused in the first test to regenerate this same input and compare against it.
    std::vector<double> in (static_cast<size_t> (chunks) * 16), out (in.size());
    for (auto& x : in)
        x = dist (random);
    for (size_t start = 0; start < in.size(); start += 16)
        eq.process (in.data() + start, out.data() + start, 16);
    return out;
}

/** Shelves as in the four-band EQ; the peak spans -18..+18 dB, 40 Hz..4 kHz, Q 0.1..1.414. */
double expectedGain (Bands bands, double frequency, double sampleRate)
{
    using namespace PrototypeResponse;
    // eq1 maps linearly to -18..+18 dB and eq2 logarithmically to 40 Hz..4 kHz, with 0.5 giving
    // 400 Hz. Q rises with |gain| from 0.1 at 0 dB to 1.414 at ±18 dB; eq1 = 0.75 gives +9 dB and
    // Q 0.1 + 1.314·0.5 = 0.757.
    const double peakDb = 36.0 * bands.eq1 - 18.0;
    const double centreHz = 40.0 * std::pow (100.0, bands.eq2);
    const double peakQ = 0.1 + (1.414 - 0.1) * std::abs (peakDb) / 18.0;
    // Each prototype is evaluated through warped, with π·corner / rate as its corner.
    const auto W = [&] (double cornerHz) { return warped (frequency, sampleRate, pi * cornerHz / sampleRate); };

    // The shelves span ±15 dB, with 0.5 flat, and sit at corners of 80 Hz and 850 Hz with Q
    // 0.7071.
    return lowShelf (W (80.0), 0.7071, 30.0 * bands.bass - 15.0)
           * peak (W (centreHz), peakQ, peakDb)
           * highShelf (W (850.0), 0.7071, 30.0 * bands.treble - 15.0);
}
} // namespace

TEST (SweepEq, FlatBandsPassTheSignalUnchangedWhereverTheSweepIs)
{
    SweepEq flat;
    // A default-constructed, never-updated EQ gives the reference, and the loop below proves that
    // its output equals the input to within 1e-15.
    const auto reference = runNoise (flat, 3000);

    std::mt19937 random (3);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (const auto x : reference)
        ASSERT_NEAR (x, dist (random), 1e-15);

    // At 0 dB the peak is an exact identity wherever its centre lies.
    for (const double eq2 : { 0.0, 0.3, 1.0 })
    {
        SCOPED_TRACE (eq2);
        auto moved = makeEq (48000.0, { 0.5, 0.5, eq2, 0.5 });
        // Exact equality: with every band at 0 dB, the output matches the reference bit for bit
        // whatever eq2 is.
        EXPECT_EQ (runNoise (moved, 3000), reference);
    }
}

TEST (SweepEq, FullMidPeaksBy18dBAt400HzWithQ1414)
{
    const Bands bands { 0.5, 1.0, 0.5, 0.5 };
    auto atCentre = makeEq (48000.0, bands);
    // eq1 = 1 gives +18 dB and therefore Q 1.414, and eq2 = 0.5 centres the peak on 400 Hz.
    EXPECT_NEAR (SineProbe::toDb (std::abs (measure (atCentre, 400.0, 48000.0))), 18.0, 1e-3);

    // The skirts follow Q 1.414 around 400 Hz.
    for (const double frequency : { 50.0, 141.0, 200.0, 283.0, 566.0, 800.0, 1600.0 })
    {
        SCOPED_TRACE (frequency);
        // A fresh EQ for each frequency keeps one probe's state out of the next; the ratio to the
        // model must be 1 to nine digits.
        auto eq = makeEq (48000.0, bands);
        EXPECT_NEAR (std::abs (measure (eq, frequency, 48000.0)) / expectedGain (bands, frequency, 48000.0), 1.0, 1e-9);
    }
}

TEST (SweepEq, ResponseIsTheProductOfThePrototypes)
{
    const Bands settings[] = {
        { 0.5, 0.0, 0.0, 0.5 },    // -18 dB at 40 Hz
        { 0.5, 0.0, 1.0, 0.5 },    // -18 dB at 4 kHz
        { 0.5, 0.75, 0.25, 0.5 },  // +9 dB at 126.5 Hz, Q 0.757
        { 0.1, 0.6, 0.8, 0.95 },
    };

    // The probes include 0 Hz and Nyquist, the two ends of the bilinear map.
    for (const double sampleRate : { 44100.0, 96000.0 })
        for (const auto& bands : settings)
            for (const double frequency : { 0.0, 40.0, 126.0, 400.0, 850.0, 4000.0, 10000.0, sampleRate / 2.0 })
            {
                SCOPED_TRACE (::testing::Message() << "fs " << sampleRate << " bands " << bands.bass << " "
                                                   << bands.eq1 << " " << bands.eq2 << " " << bands.treble
                                                   << " at " << frequency << " Hz");
                // Tolerance as for the four-band EQ: the 40 Hz peak at 96 kHz amplifies the last
                // ulps of the gliding coefficients at 0 Hz.
                auto eq = makeEq (sampleRate, bands);
                const double expected = expectedGain (bands, frequency, sampleRate);
                EXPECT_NEAR (std::abs (measure (eq, frequency, sampleRate)), expected, 1e-8 * expected);
            }
}

TEST (SweepEq, StatesNeverTurnSubnormalInSilence)
{
    auto eq = makeEq (48000.0, { 0.8, 0.9, 0.4, 0.2 });
    const auto warmUp = runNoise (eq, 1500);
    // The warm-up leaves nonzero states, so the silence that follows starts a decay.
    ASSERT_NE (warmUp.back(), 0.0);

    // Unflushed, the states would decay through the subnormal range within these five seconds.
    double in[16] {}, out[16];
    // 15000 chunks of 16 samples is 240000 samples, five seconds at 48 kHz, and every section's s1
    // and s2 are checked after each chunk.
    for (int chunk = 0; chunk < 15000; ++chunk)
    {
        eq.process (in, out, 16);
        for (int index = 0; index < SweepEq::numSections; ++index)
        {
            ASSERT_NE (std::fpclassify (eq.getCurrentSection (index).s1), FP_SUBNORMAL) << index << " chunk " << chunk;
            ASSERT_NE (std::fpclassify (eq.getCurrentSection (index).s2), FP_SUBNORMAL) << index << " chunk " << chunk;
        }
    }
}
