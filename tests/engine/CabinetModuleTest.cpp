#include "AllocationCounter.h"
#include "BandlimitedResampler.h"
#include "CabinetModule.h"
#include "Kelvorn.h"
#include "MinimumPhase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int taps = CabinetModule::convolverTaps;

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
    for (int i = 0; i < n; ++i)
        h[static_cast<size_t> (i)] = noise (generator) * std::exp (-static_cast<float> (i) / 400.0f);
    return h;
}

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
    for (size_t start = 0; start < x.size(); start += static_cast<size_t> (callLength))
    {
        const int n = std::min (callLength, static_cast<int> (x.size() - start));
        cabinet.process (x.data() + start, y.data() + start, n);
    }
    return y;
}

std::vector<double> prepared (const CabinetModule& cabinet, int channel)
{
    const double* p = cabinet.getPreparedResponse (channel);
    return { p, p + CabinetModule::maxResponseSamples };
}

/** The preparation before the window, from the pieces that are tested on their own. */
std::vector<double> resampledMinimumPhase (const std::vector<float>& raw, double ratio)
{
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
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

struct CabinetFixture : ::testing::Test
{
    std::unique_ptr<CabinetModule> cabinet = std::make_unique<CabinetModule>(); // megabytes: on the heap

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

    cabinet->getConvolver (0).loadImpulse (h.data(), taps);
    cabinet->getConvolver (1).loadImpulse (negated.data(), taps);
    EXPECT_EQ (runStage (*cabinet, x), std::vector<double> (x.size(), 0.0));

    cabinet->getConvolver (0).loadImpulse (h.data(), taps);
    cabinet->getConvolver (1).loadImpulse (h.data(), taps);
    const auto y = runStage (*cabinet, x, 13);
    const auto expected = directConvolution (x, h);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (y[i], expected[i], 1e-12) << "sample " << i;
}

TEST_F (CabinetStage, OffPassesTheInputAndOnContinuesTheRunningConvolution)
{
    const auto h = randomVector (taps, 3u);
    const auto x = randomVector (4000, 4u);
    cabinet->getConvolver (0).loadImpulse (h.data(), taps);
    cabinet->getConvolver (1).loadImpulse (h.data(), taps);

    cabinet->setEnabled (false);
    std::vector<double> y (x.size());
    cabinet->process (x.data(), y.data(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (y[static_cast<size_t> (i)], x[static_cast<size_t> (i)]) << "sample " << i;

    // Switched on: the tail of the input that passed meanwhile is heard, no restart.
    cabinet->setEnabled (true);
    cabinet->process (x.data() + 1000, y.data() + 1000, 3000);
    const auto expected = directConvolution (x, h);
    for (size_t i = 1000; i < x.size(); ++i)
        ASSERT_NEAR (y[i], expected[i], 1e-12) << "sample " << i;
}

TEST_F (CabinetPreparation, StartsFromAUnitImpulseAt48000Hz)
{
    const std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
    EXPECT_EQ (engine->cabinet.getLength(), taps);
    EXPECT_EQ (engine->cabinet.getResponseRate(), 48000.0);

    std::vector<float> unit (taps, 0.0f);
    unit[0] = 1.0f;
    load (unit, 48000.0);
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
        const auto result = prepared (*cabinet, 0);
        EXPECT_DOUBLE_EQ (result[0], unwindowed[0]);
        for (int i = 1; i < c.windowLength; ++i)
        {
            const double r = static_cast<double> (i) / (c.windowLength - 1);
            const double weight = besselI0Series (6.0 * std::sqrt (1.0 - r * r)) / besselI0Series (6.0);
            ASSERT_NEAR (result[static_cast<size_t> (i)], unwindowed[static_cast<size_t> (i)] * weight,
                         1e-6 * std::abs (unwindowed[static_cast<size_t> (i)]) + 1e-15) << "tap " << i;
        }
        for (int i = c.windowLength; i < taps; ++i)
            ASSERT_EQ (result[static_cast<size_t> (i)], 0.0) << "tap " << i;
        EXPECT_EQ (prepared (*cabinet, 1), result);
    }

    // 1 / 67.23440723646354 at the last tap of a 2048-tap window.
    const auto h = cabinetLikeResponse (5000, 9u);
    cabinet->setEngineRate (48000.0);
    load (h, 48000.0);
    const auto unwindowed = resampledMinimumPhase (h, 1.0);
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
    cabinet->setEngineRate (192000.0);
    cabinet->prepareImpulseResponse();
    EXPECT_GT (std::abs (prepared (*cabinet, 0)[0]), 0.01);
}

TEST_F (CabinetPreparation, MoreThan16384SamplesAreCut)
{
    auto h = cabinetLikeResponse (20000, 7u);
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
    for (const size_t i : { size_t { 0 }, size_t { 10 }, size_t { 200 }, size_t { 1499 } })
        zeroed[i] = 0.0f;
    damaged[0] = std::numeric_limits<float>::quiet_NaN();
    damaged[10] = std::numeric_limits<float>::infinity();
    damaged[200] = -std::numeric_limits<float>::infinity();
    damaged[1499] = -std::numeric_limits<float>::quiet_NaN();

    cabinet->setImpulseResponse (zeroed.data(), nullptr, 1500, 44100.0);
    const auto expected = prepared (*cabinet, 0);

    // Damaged on one channel only, then on both (the processor's hand-over).
    cabinet->setImpulseResponse (damaged.data(), zeroed.data(), 1500, 44100.0);
    EXPECT_EQ (prepared (*cabinet, 0), expected);
    EXPECT_EQ (prepared (*cabinet, 1), expected);
    load (damaged, 44100.0);
    EXPECT_EQ (prepared (*cabinet, 0), expected);
    EXPECT_EQ (prepared (*cabinet, 1), expected);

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
    for (int i = 0; i < taps; ++i)
        ASSERT_NEAR (right[static_cast<size_t> (i)], 0.5 * left[static_cast<size_t> (i)], 1e-14) << "tap " << i;

    // A null right channel means the left one twice.
    cabinet->setImpulseResponse (half.data(), nullptr, 1500, 44100.0);
    EXPECT_EQ (prepared (*cabinet, 1), prepared (*cabinet, 0));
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

    engine->setSampleRate (engine->getSampleRate());
    EXPECT_EQ (prepared (engine->cabinet, 0), before);
    const std::vector<double> zeros (500, 0.0);
    engine->cabinet.process (zeros.data(), y.data(), 500);
    EXPECT_EQ (y, zeros);
}

TEST_F (CabinetPreparation, LoadingAndRateChangesAndProcessingAllocateNothing)
{
    const std::unique_ptr<KelvornInterface> engine (createEngine());
    const auto h = cabinetLikeResponse (6000, 12u);
    std::vector<float> block (512, 0.25f);

    AllocationCounter counter;
    engine->setImpulseResponse (h.data(), h.data(), 6000, 44100.0);
    engine->setImpulseResponse (h.data(), nullptr, 6000, 96000.0);
    engine->setSampleRate (96000.0);
    engine->setSampleRate (44100.0);
    engine->setParameter (18, 0.0);
    engine->process (block.data(), block.data(), 512);
    engine->setParameter (18, 1.0);
    engine->process (block.data(), block.data(), 512);
    EXPECT_EQ (counter.count(), 0u);
}
