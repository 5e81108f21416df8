/*
 * Tests a filter that blends a low and a high band around an adjustable centre and Q. bass and
 * treble set the band gains, eq1 sets the centre and eq2 sets the Q. Sine responses are compared
 * with a second-order prototype through the bilinear warp; other tests check that inputs are
 * clamped to [0, 1], that band gains glide per sample with a 30 ms time constant after
 * updateBandSplitFilter, and that reset clears the signal but keeps the coefficients.
 */
#include "BandSplitFilter.h"
#include "PrototypeResponse.h"
#include "SineProbe.h"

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

BandSplitFilter makeFilter (double sampleRate, Bands bands)
{
    BandSplitFilter filter;
    filter.setSampleRate (sampleRate);
    filter.setBands (bands.bass, bands.eq1, bands.eq2, bands.treble);
    filter.updateBandSplitFilter();
    return filter;
}

std::complex<double> measure (BandSplitFilter& filter, double frequency, double sampleRate)
{
    return SineProbe::measure ([&] (const double* in, double* out, int n) { filter.process (in, out, n); },
                               frequency, sampleRate);
}

double bandGain (double v) { return 1.0 + 1.818 * std::pow (v, 1.6383119253140899); }

/** gB w^2 - 0.666 (w/Q) s + gT s^2 over s^2 + (w/Q) s + w^2, bilinear with K = 2 fs, which is the
    normalised prototype at W = tan(pi f / fs) / (pi f0 / fs). */
double expectedGain (double centreHz, double Q, double lowGain, double highGain, double frequency, double sampleRate)
{
    using namespace PrototypeResponse;
    // At f = 0, W is 0 and the gain is lowGain; as f nears half the rate, W grows without bound
    // and the gain tends to highGain, which the first test checks through the real parts at 0 and
    // 24000 Hz.
    const double W = warped (frequency, sampleRate, pi * centreHz / sampleRate);
    return secondOrder (highGain, -0.666 / Q, lowGain, Q, W);
}
} // namespace

TEST (BandSplitFilter, SplitsAt300HzWithQ2AndBandGainsFrom1To2818)
{
    struct Case
    {
        double bass, treble, lowGain, highGain;
    };
    const Case cases[] = {
        { 0.0, 0.0, 1.0, 1.0 },
        { 1.0, 1.0, 2.818, 2.818 },
        { 0.0, 1.0, 1.0, 2.818 },
        { 0.5, 0.25, bandGain (0.5), bandGain (0.25) },
    };

    for (const auto& c : cases)
        for (const double frequency : { 0.0, 50.0, 150.0, 300.0, 600.0, 2000.0, 8000.0, 24000.0 })
        {
            SCOPED_TRACE (::testing::Message() << "bass " << c.bass << " treble " << c.treble << " at " << frequency << " Hz");
            // eq1 = 0 and eq2 = 1 give a centre of 300 Hz and a Q of 2 by the formulas in the next
            // test.
            auto filter = makeFilter (48000.0, { c.bass, 0.0, 1.0, c.treble });
            const auto response = measure (filter, frequency, 48000.0);
            EXPECT_NEAR (std::abs (response) / expectedGain (300.0, 2.0, c.lowGain, c.highGain, frequency, 48000.0), 1.0, 1e-9);

            if (frequency == 0.0)
            {
                EXPECT_NEAR (response.real(), c.lowGain, 1e-9);
            }
            if (frequency == 24000.0)
            {
                EXPECT_NEAR (response.real(), c.highGain, 1e-9);
            }
        }
}

TEST (BandSplitFilter, CentreAndQFollowEq1AndEq2)
{
    struct Case
    {
        double eq1, eq2, centreHz, Q;
    };
    const Case cases[] = {
        { 1.0, 0.0, 1500.0, 0.333 },
        { 0.5, 0.5, 1200.0 * std::pow (0.5, 1.5528616575541323) + 300.0, 1.667 * std::pow (0.5, 3.319334096512365) + 0.333 },
    };

    for (const double sampleRate : { 44100.0, 96000.0 })
        for (const auto& c : cases)
            for (const double frequency : { 100.0, 700.0, 1500.0, 5000.0 })
            {
                SCOPED_TRACE (::testing::Message() << "fs " << sampleRate << " centre " << c.centreHz << " at " << frequency);
                auto filter = makeFilter (sampleRate, { 0.3, c.eq1, c.eq2, 0.8 });
                EXPECT_NEAR (std::abs (measure (filter, frequency, sampleRate))
                                 / expectedGain (c.centreHz, c.Q, bandGain (0.3), bandGain (0.8), frequency, sampleRate),
                             1.0, 1e-9);
            }
}

TEST (BandSplitFilter, BandInputsAreClampedToTheirRange)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<double> in (16 * 500);
    for (auto& x : in)
        x = dist (random);

    const auto run = [&] (Bands bands) {
        auto filter = makeFilter (48000.0, bands);
        std::vector<double> out (in.size());
        for (size_t start = 0; start < in.size(); start += 16)
            filter.process (in.data() + start, out.data() + start, 16);
        return out;
    };

    // Out-of-range inputs must give bit-equal output to their nearest ends: -0.5 and -1 act as 0,
    // and 1.7 and 2 act as 1.
    EXPECT_EQ (run ({ -0.5, 1.7, -1.0, 2.0 }), run ({ 0.0, 1.0, 0.0, 1.0 }));
}

TEST (BandSplitFilter, BandGainsGlidePerSampleWith30ms)
{
    const double sampleRate = 48000.0;
    auto filter = makeFilter (sampleRate, { 0.5, 0.5, 0.5, 0.5 });
    std::vector<double> in (4096, 0.1), out (in.size());
    // One chunk runs first, so the start gains are read from a filter that has already processed
    // signal.
    filter.process (in.data(), out.data(), 16);

    const double bassStart = filter.getBassGain();
    const double trebleStart = filter.getTrebleGain();
    filter.setBands (1.0, 0.5, 0.5, 0.0);
    filter.updateBandSplitFilter();

    // Odd chunk lengths: the band gains move per sample, not per chunk.
    const double k = 1.0 - std::exp (-1.0 / (0.03 * sampleRate));
    int samples = 0;
    for (const int length : { 1, 3, 16, 7, 500, 1500 })
    {
        filter.process (in.data(), out.data(), length);
        samples += length;
        SCOPED_TRACE (samples);
        const double decay = std::pow (1.0 - k, samples);
        // Bass glides toward 2.818 because its input is now 1; treble glides toward 1 because its
        // input is now 0.
        EXPECT_NEAR (filter.getBassGain(), 2.818 + (bassStart - 2.818) * decay, 1e-12);
        EXPECT_NEAR (filter.getTrebleGain(), 1.0 + (trebleStart - 1.0) * decay, 1e-12);
    }
}

TEST (BandSplitFilter, ResetRestoresUnitBandGainsAndClearsTheSignal)
{
    auto filter = makeFilter (48000.0, { 1.0, 0.2, 0.7, 1.0 });
    // The measurement leaves non-zero section states, so their clearing by reset is observable.
    const auto settled = measure (filter, 440.0, 48000.0);
    ASSERT_GT (std::abs (settled), 0.0);

    BiquadSection before[BandSplitFilter::numSections];
    for (int index = 0; index < BandSplitFilter::numSections; ++index)
        before[index] = filter.getCurrentSection (index);

    filter.reset();
    EXPECT_EQ (filter.getBassGain(), 1.0);
    EXPECT_EQ (filter.getTrebleGain(), 1.0);
    EXPECT_EQ (filter.getEnableGain(), 0.0);
    for (int index = 0; index < BandSplitFilter::numSections; ++index)
    {
        EXPECT_EQ (filter.getCurrentSection (index).s1, 0.0);
        EXPECT_EQ (filter.getCurrentSection (index).s2, 0.0);
        // Coefficients are kept: reset clears only the signal state.
        EXPECT_EQ (filter.getCurrentSection (index).c1, before[index].c1);
        EXPECT_EQ (filter.getCurrentSection (index).b0, before[index].b0);
    }
}
