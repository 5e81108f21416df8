/*
 * Tests CabinetModule, the stage that convolves the signal with a left and a right cabinet
 * response and averages the two. It also tests the preparation that turns a raw float response
 * into convolver taps by resampling to the engine rate, making it minimum phase, windowing and
 * scaling it. Helpers build reference results from separate pieces: a direct convolution, a pair
 * of PartitionedConvolvers averaged sample by sample, and the resample-then-minimum-phase chain
 * without the window. Several tests also compare against engines from createEngine and against
 * responses prepared by a separate CabinetPreparer and handed over with installCabinet.
 */
#include "AllocationCounter.h"
#include "BandlimitedResampler.h"
#include "CabinetModule.h"
#include "CabinetPreparer.h"
#include "Kelvorn.h"
#include "MinimumPhase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int taps = CabinetModule::convolverTaps;

// Uniform values in [-1, 1), reproducible per seed; used both as signals and as convolver taps.
std::vector<double> randomVector (size_t n, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<double> v (n);
    for (auto& x : v)
        x = distribution (generator);
    return v;
}

/** A decaying noise burst, like a short cabinet response. */
std::vector<float> cabinetLikeResponse (int n, unsigned seed)
{
    std::mt19937 generator (seed);
    std::normal_distribution<float> noise;
    std::vector<float> h (static_cast<size_t> (n));
    // Gaussian noise under an exponential envelope with a 400-sample time constant, so sample 2000
    // is scaled by about exp(-5).
    for (int i = 0; i < n; ++i)
        h[static_cast<size_t> (i)] = noise (generator) * std::exp (-static_cast<float> (i) / 400.0f);
    return h;
}

// Causal convolution from silence, cut to the input's length: y[i] sums h[j] x[i - j] only for j
// <= i, so the first outputs see a partial response.
std::vector<double> directConvolution (const std::vector<double>& x, const std::vector<double>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = 0; j < h.size() && j <= i; ++j)
            y[i] += h[j] * x[i - j];
    return y;
}

std::vector<double> runStage (CabinetModule& cabinet, const std::vector<double>& x, int callLength = 16)
{
    std::vector<double> y (x.size());
    // Feeds the module in calls of callLength samples; the last call takes what remains, e.g. 3000
    // samples at 13 give 230 calls of 13 and one of 10.
    for (size_t start = 0; start < x.size(); start += static_cast<size_t> (callLength))
    {
        const int n = std::min (callLength, static_cast<int> (x.size() - start));
        cabinet.process (x.data() + start, y.data() + start, n);
    }
    return y;
}

std::vector<double> prepared (const CabinetModule& cabinet, int channel)
{
    // Copies the full taps-long prepared buffer of one channel, including the zero taps past the
    // window.
    const double* p = cabinet.getPreparedResponse (channel);
    return { p, p + taps };
}

/** The preparation before the window, from the pieces that are tested on their own. */
std::vector<double> resampledMinimumPhase (const std::vector<float>& raw, double ratio)
{
    // Zero-pads the raw response to maxResponseSamples, cutting longer ones, then resamples by
    // ratio and makes the result minimum phase in place in out; the count written to used is not
    // checked.
    std::vector<double> in (CabinetModule::maxResponseSamples, 0.0), out (CabinetModule::maxResponseSamples, 0.0);
    std::copy (raw.begin(), raw.begin() + std::min<long> (static_cast<long> (raw.size()), CabinetModule::maxResponseSamples), in.begin());
    auto resampler = std::make_unique<BandlimitedResampler>();
    int used = 0;
    resampleImpulseResponse (*resampler, in.data(), &used, out.data(), ratio);
    auto scratch = std::make_unique<MinimumPhaseScratch>();
    makeMinimumPhase (*scratch, out.data());
    return out;
}

/** I0 by its power series, independent of the approximation the module uses. */
double besselI0Series (double x)
{
    // Each pass multiplies term by (x / 2k)^2, so term k is (x / 2)^(2k) / (k!)^2; for x = 6 the
    // terms beyond k = 59 are negligible.
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

/** Level in dB of `taps` at `hz` for a sample rate of `rate`, by direct summation. */
double levelDb (const double* h, int n, double hz, double rate)
{
    // Evaluates the transfer function at one frequency, the sum of h[i] e^(-j 2 pi hz i / rate),
    // and returns its magnitude in dB.
    std::complex<double> sum;
    for (int i = 0; i < n; ++i)
        sum += h[i] * std::polar (1.0, -2.0 * 3.141592653589793 * hz * i / rate);
    return 20.0 * std::log10 (std::abs (sum));
}

/** The stage as two convolvers, run one after the other and averaged: what the module must match. */
struct TwoConvolverStage
{
    std::unique_ptr<PartitionedConvolver> left = std::make_unique<PartitionedConvolver>();
    std::unique_ptr<PartitionedConvolver> right = std::make_unique<PartitionedConvolver>();

    void load (const std::vector<double>& l, const std::vector<double>& r)
    {
        left->loadImpulse (l.data(), taps);
        right->loadImpulse (r.data(), taps);
    }

    // Cycles through callLengths, giving both convolvers the same slice, then averages as (a + b)
    // * 0.5; this exact expression is what the module must reproduce bit for bit.
    std::vector<double> run (const std::vector<double>& x, const std::vector<int>& callLengths)
    {
        std::vector<double> y (x.size()), a (x.size()), b (x.size());
        size_t start = 0;
        for (size_t call = 0; start < x.size(); ++call)
        {
            const int n = std::min (callLengths[call % callLengths.size()], static_cast<int> (x.size() - start));
            left->process (x.data() + start, a.data() + start, n);
            right->process (x.data() + start, b.data() + start, n);
            for (size_t i = start; i < start + static_cast<size_t> (n); ++i)
                y[i] = (a[i] + b[i]) * 0.5;
            start += static_cast<size_t> (n);
        }
        return y;
    }
};

// Like runStage above but with call lengths repeating from the list, e.g. {16, 3} gives 16, 3, 16,
// 3 until the input runs out.
std::vector<double> runStage (CabinetModule& cabinet, const std::vector<double>& x, const std::vector<int>& callLengths)
{
    std::vector<double> y (x.size());
    size_t start = 0;
    for (size_t call = 0; start < x.size(); ++call)
    {
        const int n = std::min (callLengths[call % callLengths.size()], static_cast<int> (x.size() - start));
        cabinet.process (x.data() + start, y.data() + start, n);
        start += static_cast<size_t> (n);
    }
    return y;
}

struct CabinetFixture : ::testing::Test
{
    std::unique_ptr<CabinetModule> cabinet = std::make_unique<CabinetModule>(); // megabytes: on the heap

    // Loads the same samples for both channels, so left and right are prepared from one response.
    void load (const std::vector<float>& h, double rate) { cabinet->setImpulseResponse (h.data(), h.data(), static_cast<int> (h.size()), rate); }
};

using CabinetStage = CabinetFixture;
using CabinetPreparation = CabinetFixture;
} // namespace

TEST_F (CabinetStage, OppositeChannelsCancelAndEqualChannelsConvolve)
{
    const auto h = randomVector (taps, 1u);
    auto negated = h;
    for (auto& v : negated)
        v = -v;
    const auto x = randomVector (3000, 2u);

    cabinet->loadTaps (h.data(), negated.data());
    // Opposite taps must cancel to exact zeros, not just small values.
    EXPECT_EQ (runStage (*cabinet, x), std::vector<double> (x.size(), 0.0));

    cabinet->loadTaps (h.data(), h.data());
    // A call length of 13 checks that splitting the input unevenly leaves the plain convolution
    // with h unchanged, within 1e-12.
    const auto y = runStage (*cabinet, x, 13);
    const auto expected = directConvolution (x, h);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (y[i], expected[i], 1e-12) << "sample " << i;
}

TEST_F (CabinetStage, OffPassesTheInputAndOnContinuesTheRunningConvolution)
{
    const auto h = randomVector (taps, 3u);
    const auto x = randomVector (4000, 4u);
    cabinet->loadTaps (h.data(), h.data());

    cabinet->setEnabled (false);
    std::vector<double> y (x.size());
    cabinet->process (x.data(), y.data(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (y[static_cast<size_t> (i)], x[static_cast<size_t> (i)]) << "sample " << i;

    // Switched on: the tail of the input that passed meanwhile is heard, no restart.
    cabinet->setEnabled (true);
    // expected convolves all of x, including the first 1000 samples played while off, so the
    // module's history must have kept receiving input.
    cabinet->process (x.data() + 1000, y.data() + 1000, 3000);
    const auto expected = directConvolution (x, h);
    for (size_t i = 1000; i < x.size(); ++i)
        ASSERT_NEAR (y[i], expected[i], 1e-12) << "sample " << i;
}

TEST_F (CabinetPreparation, StartsFromAUnitImpulseAt48000Hz)
{
    const std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
    // A new engine's cabinet already holds a full-length response at 48000 Hz before any load.
    EXPECT_EQ (engine->cabinet.getLength(), taps);
    EXPECT_EQ (engine->cabinet.getResponseRate(), 48000.0);

    std::vector<float> unit (taps, 0.0f);
    unit[0] = 1.0f;
    load (unit, 48000.0);
    // Loading a unit impulse at 48000 Hz into the fixture's module reproduces the engine's default
    // on both channels.
    EXPECT_EQ (prepared (engine->cabinet, 0), prepared (*cabinet, 0));
    EXPECT_EQ (prepared (engine->cabinet, 1), prepared (*cabinet, 0));
    // Even at ratio 1 the resampler's filter applies, so this is not a unit impulse.
    EXPECT_GT (std::abs (prepared (*cabinet, 0)[1]), 0.01);
}

TEST_F (CabinetPreparation, WindowRunsOverTheRawLengthAtMost2048Taps)
{
    struct Case
    {
        int samples;
        double rate;
        double engineRate;
        int windowLength;
    };
    // windowLength is the raw sample count capped at 2048, whatever the rate ratio.
    const Case cases[] = {
        { 5000, 48000.0, 48000.0, 2048 }, // cut to 2048: the last tap keeps 1 / I0(6)
        { 1000, 48000.0, 96000.0, 1000 }, // ratio 2: twice the coverage, still 1000 taps
        { 700, 44100.0, 48000.0, 700 },
        { 1, 48000.0, 48000.0, 1 },       // a single tap keeps weight 1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.samples) + " samples at " + std::to_string (c.rate));
        const auto h = cabinetLikeResponse (c.samples, static_cast<unsigned> (c.samples));
        cabinet->setEngineRate (c.engineRate);
        load (h, c.rate);
        EXPECT_EQ (cabinet->getLength(), c.windowLength);

        const auto unwindowed = resampledMinimumPhase (h, c.engineRate / c.rate);
        // level is the inverse of the resampling ratio, e.g. 44100 / 48000 = 0.91875 for the third
        // case, so a response spread over more taps does not gain level.
        const double level = c.rate / c.engineRate; // as many taps per second as at the response's rate
        const auto result = prepared (*cabinet, 0);
        // Tap 0 has window weight 1, so only the level scales it.
        EXPECT_DOUBLE_EQ (result[0], unwindowed[0] * level);
        for (int i = 1; i < c.windowLength; ++i)
        {
            // r runs from 1 / (windowLength - 1) at tap 1 to 1 at the last tap, where the weight
            // falls to 1 / I0(6).
            const double r = static_cast<double> (i) / (c.windowLength - 1);
            const double weight = besselI0Series (6.0 * std::sqrt (1.0 - r * r)) / besselI0Series (6.0);
            ASSERT_NEAR (result[static_cast<size_t> (i)], unwindowed[static_cast<size_t> (i)] * weight * level,
                         1e-6 * std::abs (unwindowed[static_cast<size_t> (i)]) + 1e-15) << "tap " << i;
        }
        for (int i = c.windowLength; i < taps; ++i)
            ASSERT_EQ (result[static_cast<size_t> (i)], 0.0) << "tap " << i;
        // Both channels got the same raw samples, so they must be prepared identically.
        EXPECT_EQ (prepared (*cabinet, 1), result);
    }

    // 1 / 67.23440723646354 at the last tap of a 2048-tap window.
    const auto h = cabinetLikeResponse (5000, 9u);
    cabinet->setEngineRate (48000.0);
    load (h, 48000.0);
    const auto unwindowed = resampledMinimumPhase (h, 1.0);
    // The check divides two taps, so it depends only on the window weight at the last tap, taps -
    // 1.
    EXPECT_NEAR (prepared (*cabinet, 0)[taps - 1] / unwindowed[taps - 1], 0.014873337047250199, 1e-12);
}

TEST_F (CabinetPreparation, ResponsesTheResamplerCannotServeGiveSilence)
{
    const auto h = cabinetLikeResponse (1000, 5u);
    const auto x = randomVector (600, 6u);
    struct Case
    {
        const char* name;
        double rate;
        int samples;
    };
    // 600000 Hz to 48000 Hz is a ratio of 0.08; with rate 0 the ratio is infinite, and the last
    // two give no samples to resample.
    const Case cases[] = { { "600000 Hz under 48000 Hz", 600000.0, 1000 }, { "rate 0", 0.0, 1000 },
                           { "no samples", 48000.0, 0 },                   { "negative count", 48000.0, -5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        cabinet->setImpulseResponse (h.data(), h.data(), c.samples, c.rate);
        const auto y = runStage (*cabinet, x);
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR (y[i], 0.0, 1e-40) << "sample " << i;
    }

    // The raw response stays: a rate that fits prepares it again.
    cabinet->setImpulseResponse (h.data(), h.data(), 1000, 600000.0);
    // At 192000 Hz the ratio becomes 0.32, and prepareImpulseResponse works from the kept raw
    // samples without a new load.
    cabinet->setEngineRate (192000.0);
    cabinet->prepareImpulseResponse();
    EXPECT_GT (std::abs (prepared (*cabinet, 0)[0]), 0.01);
}

TEST_F (CabinetPreparation, MoreThan16384SamplesAreCut)
{
    auto h = cabinetLikeResponse (20000, 7u);
    // Samples from index 16384 on are replaced by 100, which would show in the taps if they were
    // used.
    std::fill (h.begin() + 16384, h.end(), 100.0f);
    load (h, 48000.0);
    const auto fromLong = prepared (*cabinet, 0);

    load (std::vector<float> (h.begin(), h.begin() + 16384), 48000.0);
    EXPECT_EQ (prepared (*cabinet, 0), fromLong);
}

TEST_F (CabinetPreparation, SamplesThatAreNotNumbersCountAsSilence)
{
    // A damaged float file can carry NaN or infinity; one such sample must not turn the whole
    // prepared response, and with it every output sample, into NaN.
    const auto clean = cabinetLikeResponse (1500, 13u);
    auto damaged = clean;
    auto zeroed = clean;
    // The zeroed reference puts 0 exactly where the damaged copy holds NaN or infinity, including
    // the first and last samples.
    for (const size_t i : { size_t { 0 }, size_t { 10 }, size_t { 200 }, size_t { 1499 } })
        zeroed[i] = 0.0f;
    damaged[0] = std::numeric_limits<float>::quiet_NaN();
    damaged[10] = std::numeric_limits<float>::infinity();
    damaged[200] = -std::numeric_limits<float>::infinity();
    damaged[1499] = -std::numeric_limits<float>::quiet_NaN();

    // Prepared from the zeroed copy, this is what every damaged load below must equal bit for bit.
    cabinet->setImpulseResponse (zeroed.data(), nullptr, 1500, 44100.0);
    const auto expected = prepared (*cabinet, 0);

    // Damaged on one channel only, then on both (the processor's hand-over).
    cabinet->setImpulseResponse (damaged.data(), zeroed.data(), 1500, 44100.0);
    EXPECT_EQ (prepared (*cabinet, 0), expected);
    EXPECT_EQ (prepared (*cabinet, 1), expected);
    load (damaged, 44100.0);
    EXPECT_EQ (prepared (*cabinet, 0), expected);
    EXPECT_EQ (prepared (*cabinet, 1), expected);

    // Finite output over 600 samples shows no non-number reached the running convolution.
    const auto y = runStage (*cabinet, randomVector (600, 14u));
    EXPECT_TRUE (std::all_of (y.begin(), y.end(), [] (double v) { return std::isfinite (v); }));
}

TEST_F (CabinetPreparation, ChannelsArePreparedSeparatelyUnlessIdentical)
{
    const auto h = cabinetLikeResponse (1500, 8u);
    auto half = h;
    for (auto& v : half)
        v *= 0.5f;

    cabinet->setImpulseResponse (h.data(), half.data(), 1500, 44100.0);
    const auto left = prepared (*cabinet, 0);
    const auto right = prepared (*cabinet, 1);
    // Preparing half the samples gives half of every tap, to within 1e-14.
    for (int i = 0; i < taps; ++i)
        ASSERT_NEAR (right[static_cast<size_t> (i)], 0.5 * left[static_cast<size_t> (i)], 1e-14) << "tap " << i;

    // A null right channel means the left one twice.
    cabinet->setImpulseResponse (half.data(), nullptr, 1500, 44100.0);
    EXPECT_EQ (prepared (*cabinet, 1), prepared (*cabinet, 0));
    // half prepared as the left channel must match the right channel prepared from half earlier,
    // so each channel's result does not depend on the other.
    for (int i = 0; i < taps; ++i)
        ASSERT_NEAR (prepared (*cabinet, 0)[static_cast<size_t> (i)], right[static_cast<size_t> (i)], 1e-15) << "tap " << i;
}

TEST_F (CabinetPreparation, SameRateAgainPreparesTheSameResponseAndRestartsFromSilence)
{
    const std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
    const auto h = cabinetLikeResponse (3000, 10u);
    engine->setImpulseResponse (h.data(), h.data(), 3000, 44100.0);
    const auto before = prepared (engine->cabinet, 0);

    const auto x = randomVector (500, 11u);
    std::vector<double> y (x.size());
    engine->cabinet.process (x.data(), y.data(), 500);

    // Setting the rate the engine already runs at still goes through preparation: the taps come
    // out identical and the convolution history is cleared.
    engine->setSampleRate (engine->getSampleRate());
    EXPECT_EQ (prepared (engine->cabinet, 0), before);
    const std::vector<double> zeros (500, 0.0);
    // Zeros in give exact zeros out only if nothing of the first 500 noise samples remains in the
    // history.
    engine->cabinet.process (zeros.data(), y.data(), 500);
    EXPECT_EQ (y, zeros);
}

TEST_F (CabinetPreparation, LoadingAndRateChangesAndProcessingAllocateNothing)
{
    const std::unique_ptr<KelvornInterface> engine (createEngine());
    const auto h = cabinetLikeResponse (6000, 12u);
    std::vector<float> block (512, 0.25f);

    // Counts allocations from here to the end of the test; every call below must run without
    // allocating.
    AllocationCounter counter;
    engine->setImpulseResponse (h.data(), h.data(), 6000, 44100.0);
    engine->setImpulseResponse (h.data(), nullptr, 6000, 96000.0);
    engine->setSampleRate (96000.0);
    engine->setSampleRate (44100.0);
    engine->setSampleRateKeepingCabinet (48000.0);
    // Parameter 18 is switched off and on with a block processed in each state.
    engine->setParameter (18, 0.0);
    engine->process (block.data(), block.data(), 512);
    engine->setParameter (18, 1.0);
    engine->process (block.data(), block.data(), 512);
    EXPECT_EQ (counter.count(), 0u);
}

TEST_F (CabinetStage, EqualTapsRunOneConvolverWithTheTwoConvolverAverage)
{
    // Each step loads taps and runs a stretch of input with uneven call lengths; the module must
    // give the literal average of two convolvers bit for bit, also when it goes from equal taps
    // (one convolver) to different ones and back.
    const auto h = randomVector (taps, 21u);
    const auto g = randomVector (taps, 22u);
    // Call lengths mix full 16-sample calls, shorter and longer ones, and a single sample.
    const std::vector<int> calls { 16, 3, 16, 1, 250, 16, 7 };
    struct Step
    {
        const char* name;
        const std::vector<double>& left;
        const std::vector<double>& right;
        bool oneConvolver;
    };
    // Each step loads on top of the previous one's history, so switches between one and two
    // convolvers happen mid-stream; the reference runs through the same switches.
    const Step steps[] = { { "equal", h, h, true },
                           { "different", h, g, false },
                           { "equal again", g, g, true },
                           { "different, the right one first in the old left", g, h, false } };

    TwoConvolverStage reference;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        cabinet->loadTaps (step.left.data(), step.right.data());
        reference.load (step.left, step.right);
        // runsOneConvolver reports whether the module takes the single-convolver path, which equal
        // taps must select.
        EXPECT_EQ (cabinet->runsOneConvolver(), step.oneConvolver);

        const auto x = randomVector (3000, 23u);
        const auto y = runStage (*cabinet, x, calls);
        const auto expected = reference.run (x, calls);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (y[i], expected[i]) << "sample " << i;
    }
}

TEST_F (CabinetPreparation, LevelDoesNotDependOnTheEngineRate)
{
    // A 48000 Hz response run at other rates: resampled, it spreads over more (or fewer) taps, and
    // the taps are scaled so that the cabinet's gain at each frequency stays what it is at 48000 Hz.
    // Four one-pole low-passes at 2 kHz: smooth up to the resampler's cut-off, and short.
    std::vector<float> fast (2048, 0.0f);
    std::vector<double> stages (4, 0.0);
    // pole = exp(-2 pi 2000 / 48000), about 0.770; each sample runs through the four stages in
    // turn, starting from a unit impulse at i = 0.
    const double pole = std::exp (-2.0 * 3.141592653589793 * 2000.0 / 48000.0);
    for (size_t i = 0; i < fast.size(); ++i)
    {
        double x = i == 0 ? 1.0 : 0.0;
        for (auto& y : stages)
            x = y = (1.0 - pole) * x + pole * y;
        fast[i] = static_cast<float> (x);
    }

    cabinet->setEngineRate (48000.0);
    load (fast, 48000.0);
    const auto reference = prepared (*cabinet, 0);

    const double frequencies[] = { 100.0, 500.0, 2000.0 };
    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        cabinet->setEngineRate (rate);
        cabinet->prepareImpulseResponse();
        for (double hz : frequencies)
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz engine, " + std::to_string (hz) + " Hz");
            // 0.05 dB of tolerance is about 0.6 percent in amplitude.
            EXPECT_NEAR (levelDb (cabinet->getPreparedResponse (0), taps, hz, rate),
                         levelDb (reference.data(), taps, hz, 48000.0), 0.05);
        }
    }

    // At the response's own rate the correction is exactly 1.
    cabinet->setEngineRate (48000.0);
    cabinet->prepareImpulseResponse();
    EXPECT_EQ (prepared (*cabinet, 0), reference);
    const auto unwindowed = resampledMinimumPhase (fast, 1.0);
    // Tap 0 has window weight 1 and level 48000 / 48000 = 1, so it equals the unwindowed tap
    // exactly.
    EXPECT_EQ (reference[0], unwindowed[0]);
}

TEST_F (CabinetPreparation, InstallingAPreparedResponseLeavesWhatSetImpulseResponseLeaves)
{
    // Engine a prepares for itself; engine b is handed the same response prepared by a separate
    // preparer. Both must then hold the same response and sound the same, across a rate change
    // that b learns of without preparing.
    const std::unique_ptr<Kelvorn> a (static_cast<Kelvorn*> (createEngine()));
    const std::unique_ptr<Kelvorn> b (static_cast<Kelvorn*> (createEngine()));
    auto preparer = std::make_unique<CabinetPreparer>();
    auto response = std::make_unique<PreparedCabinet>();
    const auto h = cabinetLikeResponse (5000, 25u);
    std::vector<float> block (700);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.3f * std::sin (0.05f * static_cast<float> (i));

    // Compares everything the cabinet holds, the raw samples included, then processes the same
    // block through both engines, which also advances both equally.
    auto expectSame = [&]
    {
        EXPECT_EQ (prepared (b->cabinet, 0), prepared (a->cabinet, 0));
        EXPECT_EQ (prepared (b->cabinet, 1), prepared (a->cabinet, 1));
        EXPECT_EQ (b->cabinet.getLength(), a->cabinet.getLength());
        EXPECT_EQ (b->cabinet.getResponseRate(), a->cabinet.getResponseRate());
        EXPECT_EQ (b->cabinet.getEngineRate(), a->cabinet.getEngineRate());
        EXPECT_TRUE (b->cabinet.getResponse().hasSameRaw (a->cabinet.getResponse()));
        std::vector<float> outA (block.size()), outB (block.size());
        a->process (block.data(), outA.data(), static_cast<int> (block.size()));
        b->process (block.data(), outB.data(), static_cast<int> (block.size()));
        EXPECT_EQ (outA, outB);
    };

    a->setImpulseResponse (h.data(), h.data(), 5000, 44100.0);
    response->setRaw (h.data(), h.data(), 5000, 44100.0);
    preparer->prepare (*response, 48000.0);
    {
        AllocationCounter counter;
        // installCabinet must run without allocating; the preparation happened beforehand in the
        // separate preparer.
        b->installCabinet (*response);
        EXPECT_EQ (counter.count(), 0u);
    }
    {
        SCOPED_TRACE ("installed");
        expectSame();
    }

    a->setSampleRate (96000.0);
    // b only learns the new rate here; its taps stay those prepared for 48000 Hz until the next
    // install.
    b->setSampleRateKeepingCabinet (96000.0);
    EXPECT_EQ (b->cabinet.getEngineRate(), 96000.0);
    EXPECT_EQ (b->cabinet.getPreparedResponse (0)[1], response->preparedLeft[1]) << "kept until installed";
    preparer->prepare (*response, 96000.0);
    b->installCabinet (*response);
    {
        SCOPED_TRACE ("after the rate change");
        expectSame();
    }
}

TEST_F (CabinetPreparation, InstalledResponsesPrepareAgainLikeFreshOnesAfterLongerOnes)
{
    // Engine b is handed each response prepared elsewhere, then prepares it again itself for a new
    // rate; what it and the reused response held before (longer, other channels) must not count.
    struct Step
    {
        const char* name;
        int samples;
        bool sameChannels;
    };
    const Step steps[] = { { "long, different channels", 9000, false },
                           { "shorter, equal channels", 3000, true },
                           { "shorter still, different channels", 2500, false },
                           { "longer again, equal channels", 6000, true } };

    const std::unique_ptr<Kelvorn> b (static_cast<Kelvorn*> (createEngine()));
    auto preparer = std::make_unique<CabinetPreparer>();
    auto response = std::make_unique<PreparedCabinet>();
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const auto left = cabinetLikeResponse (step.samples, static_cast<unsigned> (step.samples));
        // Seed 7 gives a right channel that differs from the left, which is seeded by the sample
        // count.
        const auto right = step.sameChannels ? left : cabinetLikeResponse (step.samples, 7u);
        response->setRaw (left.data(), right.data(), step.samples, 44100.0);
        EXPECT_EQ (response->rawChannelsEqual, step.sameChannels);
        preparer->prepare (*response, 48000.0);
        // b is set to 48000 Hz first so the installed response matches its rate, then
        // setSampleRate makes b prepare again at 96000 Hz from what it was handed.
        b->setSampleRateKeepingCabinet (48000.0);
        b->installCabinet (*response);
        b->setSampleRate (96000.0);

        // What a response and a preparer that never held anything make of it.
        auto fresh = std::make_unique<PreparedCabinet>();
        fresh->setRaw (left.data(), right.data(), step.samples, 44100.0);
        std::make_unique<CabinetPreparer>()->prepare (*fresh, 96000.0);
        EXPECT_EQ (prepared (b->cabinet, 0), std::vector<double> (fresh->preparedLeft, fresh->preparedLeft + taps));
        EXPECT_EQ (prepared (b->cabinet, 1), std::vector<double> (fresh->preparedRight, fresh->preparedRight + taps));
        // Equal channels must come out bit-identical, different ones must not.
        EXPECT_EQ (prepared (b->cabinet, 0) == prepared (b->cabinet, 1), step.sameChannels);
        EXPECT_TRUE (b->cabinet.getResponse().hasSameRaw (*fresh));
    }
}
