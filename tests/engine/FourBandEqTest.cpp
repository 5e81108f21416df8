/*
 * Checks a four-band equaliser by probing it with sines through SineProbe and comparing the
 * measured gain with the product of four prototype filter responses taken at warped frequencies.
 * makeEq builds each filter by setting the rate, then the bands, then calling updateFourBandEq
 * before any processing. Further tests check that the default flat filter passes noise unchanged,
 * that values outside 0 to 1 are not clamped, and that filter states never go subnormal while
 * decaying in silence.
 */
#include "FourBandEq.h"
#include "PrototypeResponse.h"
#include "SineProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

namespace
{
struct Bands
{
    double bass, eq1, eq2, treble;
};

// Returns a filter with its coefficients already recomputed for both the rate and the bands, so
// callers can process at once.
FourBandEq makeEq (double sampleRate, Bands bands)
{
    FourBandEq eq;
    eq.setSampleRate (sampleRate);
    eq.setBands (bands.bass, bands.eq1, bands.eq2, bands.treble);
    eq.updateFourBandEq();
    return eq;
}

std::complex<double> measure (FourBandEq& eq, double frequency, double sampleRate)
{
    return SineProbe::measure ([&] (const double* in, double* out, int n) { eq.process (in, out, n); },
                               frequency, sampleRate);
}

/** Low shelf 80 Hz, peaks 150 Hz and 400 Hz, high shelf 850 Hz, each 30 v - 15 dB. */
double expectedGain (Bands bands, double frequency, double sampleRate)
{
    using namespace PrototypeResponse;
    // Maps a band value to decibels: 0 gives -15 dB, 0.5 gives 0 dB, 1 gives +15 dB and 1.2 gives
    // +21 dB.
    const auto gainDb = [] (double v) { return 30.0 * v - 15.0; };
    // The peak Q widens with the size of the boost or cut: 0 dB gives Q 0.1, and ±15 dB gives
    // 0.7071.
    const auto peakQ = [] (double db) { return 0.1 + 0.6071 * std::abs (db / 15.0); };
    // Each corner is passed as the normalised angle pi·fc/fs. For example, 80 Hz at 48000 Hz gives
    // about 0.005236 rad.
    const auto W = [&] (double cornerHz) { return warped (frequency, sampleRate, pi * cornerHz / sampleRate); };

    return lowShelf (W (80.0), 0.7071, gainDb (bands.bass))
           * peak (W (150.0), peakQ (gainDb (bands.eq1)), gainDb (bands.eq1))
           * peak (W (400.0), peakQ (gainDb (bands.eq2)), gainDb (bands.eq2))
           * highShelf (W (850.0), 0.7071, gainDb (bands.treble));
}
} // namespace

TEST (FourBandEq, FlatBandsPassTheSignalUnchanged)
{
    FourBandEq eq; // bands 0.5 at 48000 Hz, sections gliding from the identity
    std::mt19937 random (7);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);

    double in[16];
    double out[16];
    // 3000 chunks of 16 samples make one second at 48 kHz, and the output must match the input
    // within 1e-15 the whole time.
    for (int chunk = 0; chunk < 3000; ++chunk)
    {
        for (auto& x : in)
            x = dist (random);
        eq.process (in, out, 16);
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR (out[i], in[i], 1e-15) << "chunk " << chunk;
    }
}

TEST (FourBandEq, FullBassLiftsDcBy15dBAndLeavesHalfTheRate)
{
    auto eq = makeEq (48000.0, { 1.0, 0.5, 0.5, 0.5 });
    // Bass at 1.0 is +15 dB, and the other bands at 0.5 are flat, so DC should read 10^(15/20),
    // about 5.623. At 24000 Hz the low shelf has returned to unity.
    EXPECT_NEAR (measure (eq, 0.0, 48000.0).real(), std::pow (10.0, 15.0 / 20.0), 1e-9);

    auto eq2 = makeEq (48000.0, { 1.0, 0.5, 0.5, 0.5 });
    EXPECT_NEAR (measure (eq2, 24000.0, 48000.0).real(), 1.0, 1e-9);
}

TEST (FourBandEq, ResponseIsTheProductOfTheFourPrototypes)
{
    const Bands settings[] = {
        { 1.0, 0.5, 0.5, 0.5 },   // bass +15
        { 0.5, 0.0, 0.5, 0.5 },   // 150 Hz -15
        { 0.5, 0.5, 1.0, 0.5 },   // 400 Hz +15
        { 0.5, 0.5, 0.5, 0.0 },   // treble -15
        { 0.2, 0.9, 0.35, 0.7 },
        { 1.2, 0.5, 0.5, -0.1 },  // unclamped: +21 dB and -18 dB
    };

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& bands : settings)
            for (const double frequency : { 0.0, 40.0, 80.0, 150.0, 400.0, 850.0, 3000.0, 12000.0, sampleRate / 2.0 })
            {
                SCOPED_TRACE (::testing::Message() << "fs " << sampleRate << " bands " << bands.bass << " "
                                                   << bands.eq1 << " " << bands.eq2 << " " << bands.treble
                                                   << " at " << frequency << " Hz");
                auto eq = makeEq (sampleRate, bands);
                // The gliding coefficients settle within some dozen ulps of their targets, which
                // the 80 Hz shelf at 96 kHz amplifies to about 1e-9 at 0 Hz.
                const double expected = expectedGain (bands, frequency, sampleRate);
                // The tolerance is relative to the expected gain, so it fits both the +21 dB and
                // the -18 dB settings.
                EXPECT_NEAR (std::abs (measure (eq, frequency, sampleRate)), expected, 1e-8 * expected);
            }
}

TEST (FourBandEq, UnclampedBassOf1Point2Gives21dBAtDc)
{
    auto eq = makeEq (48000.0, { 1.2, 0.5, 0.5, 0.5 });
    // 30 × 1.2 - 15 = 21 dB, which holds only if setBands passes values above 1 through unclamped.
    EXPECT_NEAR (SineProbe::toDb (measure (eq, 0.0, 48000.0).real()), 21.0, 1e-9);
}

TEST (FourBandEq, StatesNeverTurnSubnormalInSilence)
{
    auto eq = makeEq (48000.0, { 0.9, 0.2, 0.6, 0.3 });
    std::mt19937 random (5);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    double in[16], out[16];
    for (int chunk = 0; chunk < 1500; ++chunk)
    {
        for (auto& x : in)
            x = dist (random);
        eq.process (in, out, 16);
    }

    // Unflushed, the states would decay through the subnormal range within these five seconds.
    std::fill (std::begin (in), std::end (in), 0.0);
    // 15000 chunks of 16 samples are 240000 samples, the five seconds at 48 kHz. Both states of
    // every band are checked after each chunk.
    for (int chunk = 0; chunk < 15000; ++chunk)
    {
        eq.process (in, out, 16);
        for (int band = 0; band < FourBandEq::numBands; ++band)
        {
            ASSERT_NE (std::fpclassify (eq.getCurrentSection (band).s1), FP_SUBNORMAL) << "band " << band << " chunk " << chunk;
            ASSERT_NE (std::fpclassify (eq.getCurrentSection (band).s2), FP_SUBNORMAL) << "band " << band << " chunk " << chunk;
        }
    }
}
