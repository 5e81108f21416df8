#include "BandlimitedResampler.h"
#include "KaiserBessel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int length = BandlimitedResampler::responseLength;
constexpr double pi = 3.14159265358979323846;

/** I0 by its power series, independent of the polynomial approximation the table uses. */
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

struct Fixture
{
    std::unique_ptr<BandlimitedResampler> state = std::make_unique<BandlimitedResampler>();
    std::vector<double> out = std::vector<double> (length, 0.0);

    int run (const std::vector<double>& in, double ratio)
    {
        state->resetStream();
        int used = 0;
        return resampleImpulseResponse (*state, in.data(), &used, out.data(), ratio);
    }
};

std::vector<double> unitImpulse()
{
    std::vector<double> x (length, 0.0);
    x[0] = 1.0;
    return x;
}

/** One output sample straight from the definition: wings around input time t over the whole
    zero-extended input, coefficients interpolated linearly in the table. */
double referenceSample (const BandlimitedResampler& r, const std::vector<double>& x, long double t, double ratio)
{
    const auto coefficient = [&r] (long double position) {
        const auto index = static_cast<int> (position);
        return r.table[index] + static_cast<long double> (r.differences[index]) * (position - index);
    };
    const auto sampleAt = [&x] (long long i) { return i >= 0 && i < static_cast<long long> (x.size()) ? x[static_cast<size_t> (i)] : 0.0; };

    const long double stride = std::min (4096.0, ratio * 4096.0);
    const auto left = static_cast<long long> (std::floor (t));
    const long double phase = t - left;
    long double sum = 0;
    for (long long k = 0; static_cast<int> (phase * stride + k * stride) < BandlimitedResampler::tableLength; ++k)
        sum += sampleAt (left - k) * coefficient (phase * stride + k * stride);
    for (long long k = 0; static_cast<int> ((1 - phase) * stride + k * stride) < BandlimitedResampler::tableLength - 1; ++k)
        sum += sampleAt (left + 1 + k) * coefficient ((1 - phase) * stride + k * stride);
    return static_cast<double> (sum * std::min (1.0, ratio));
}
} // namespace

TEST (BandlimitedResampler, TableIsAKaiserWindowedSincWithCutoffAtNinetyPercent)
{
    const auto state = std::make_unique<BandlimitedResampler>();
    EXPECT_EQ (state->table[0], 0.9);
    EXPECT_EQ (state->differences[BandlimitedResampler::tableLength - 1], -state->table[BandlimitedResampler::tableLength - 1]);

    for (const int i : { 1, 100, 4096, 4551, 10000, 40000, 69631 })
    {
        SCOPED_TRACE ("entry " + std::to_string (i));
        const double t = pi * i / 4096.0;
        const double r = i / 69631.0;
        const double expected = std::sin (0.9 * t) / t * besselI0Series (6.0 * std::sqrt (1.0 - r * r)) / besselI0Series (6.0);
        EXPECT_NEAR (state->table[i], expected, 2e-7 * std::abs (expected) + 1e-12);
        EXPECT_EQ (state->differences[i - 1], state->table[i] - state->table[i - 1]);
    }
}

TEST (BandlimitedResampler, EveryResamplerReadsOneKernelBuiltExactlyAsEachOnceBuiltItsOwn)
{
    // The first two resamplers of this process, made at once on two threads, build the kernel
    // between them (the other waits); it must be the table each resampler used to compute for
    // itself, bit for bit.
    std::unique_ptr<BandlimitedResampler> first, second;
    std::thread other ([&first] { first = std::make_unique<BandlimitedResampler>(); });
    second = std::make_unique<BandlimitedResampler>();
    other.join();

    const auto& kernel = ResamplerKernel::get();
    EXPECT_EQ (first->table, kernel.table);
    EXPECT_EQ (second->table, kernel.table);
    EXPECT_EQ (first->differences, kernel.differences);
    EXPECT_EQ (second->differences, kernel.differences);

    std::vector<double> table (BandlimitedResampler::tableLength);
    table[0] = 0.9;
    for (int i = 1; i < BandlimitedResampler::tableLength; ++i)
    {
        const double t = pi * i / 4096.0;
        const double position = static_cast<double> (i) / (BandlimitedResampler::tableLength - 1);
        const double window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - position * position)));
        table[static_cast<size_t> (i)] = std::sin (0.9 * t) / t * window * kaiserPeakReciprocal;
    }
    for (int i = 0; i < BandlimitedResampler::tableLength; ++i)
    {
        const auto at = static_cast<size_t> (i);
        const double difference = i + 1 < BandlimitedResampler::tableLength ? table[at + 1] - table[at] : -table[at];
        ASSERT_EQ (kernel.table[i], table[at]) << "entry " << i;
        ASSERT_EQ (kernel.differences[i], difference) << "entry " << i;
    }
}

TEST (BandlimitedResampler, UnitImpulseGivesTheFilterWingAtSeveralRatios)
{
    // At ratio 1 the output is the causal half of the filter: 0.9, table[4096], ..., table[65536].
    // Ratio 2 samples the wing twice as densely (twice the coverage); ratio 0.5 stretches the
    // filter to the output rate and scales it by 0.5.
    struct Case
    {
        double ratio;
        int tableStep;
        double scale;
        int count;
    };
    const Case cases[] = { { 1.0, 4096, 1.0, 16384 }, { 2.0, 2048, 1.0, 16384 }, { 0.5, 4096, 0.5, 8192 } };

    Fixture f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("ratio " + std::to_string (c.ratio));
        ASSERT_EQ (f.run (unitImpulse(), c.ratio), c.count);
        for (int j = 0; j < c.count; ++j)
        {
            const long entry = static_cast<long> (j) * c.tableStep;
            const double expected = entry < BandlimitedResampler::tableLength ? c.scale * f.state->table[entry] : 0.0;
            ASSERT_EQ (f.out[static_cast<size_t> (j)], expected) << "sample " << j;
        }
    }
    EXPECT_EQ (f.out[0], 0.45);
}

TEST (BandlimitedResampler, StreamingMatchesTheDirectFormula)
{
    // Long random input crosses many refills of the 4096-sample buffer.
    std::mt19937 generator (1u);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<double> x (length);
    for (auto& v : x)
        v = distribution (generator);

    Fixture f;
    for (const double ratio : { 1.0, 48000.0 / 44100.0, 44100.0 / 48000.0, 0.25, 3.0 })
    {
        SCOPED_TRACE ("ratio " + std::to_string (ratio));
        // The last round runs to the end of the input plus the time's fraction at its start, so
        // one more sample can come out than 16384 ratio.
        const int count = f.run (x, ratio);
        const int atLeast = std::min (length, static_cast<int> (std::ceil (length * ratio)));
        ASSERT_GE (count, atLeast);
        ASSERT_LE (count, std::min (length, atLeast + 1));
        // The stream accumulates its time step by step (rounding drifts by up to about 1e-8 of a
        // sample over 16384 steps); the formula computes j / ratio.
        for (int j = 0; j < count; j += 7)
        {
            const long double t = static_cast<long double> (j) / ratio;
            ASSERT_NEAR (f.out[static_cast<size_t> (j)], referenceSample (*f.state, x, t, ratio), 5e-8) << "sample " << j;
        }
    }
}

TEST (BandlimitedResampler, LowSineKeepsItsShapeWithoutDelay)
{
    std::vector<double> x (length);
    for (int i = 0; i < length; ++i)
        x[static_cast<size_t> (i)] = std::sin (2.0 * pi * 1000.0 * i / 44100.0);

    Fixture f;
    const int count = f.run (x, 48000.0 / 44100.0);
    ASSERT_EQ (count, length);
    // The filter's passband gain at 1 kHz is 0.99956.
    for (int j = 100; j < count; ++j)
        ASSERT_NEAR (f.out[static_cast<size_t> (j)], std::sin (2.0 * pi * 1000.0 * j / 48000.0), 5e-4) << "sample " << j;
}

TEST (BandlimitedResampler, RatiosOutsideOneTwelfthToTwelveAreRefused)
{
    struct Case
    {
        double ratio;
        bool accepted;
    };
    const Case cases[] = {
        { 48000.0 / 600000.0, false }, { 0.08333333333333333, true }, { 0.0833, false }, { 12.0, true },
        { 12.000001, false },          { 0.0, false },                 { -1.0, false },  { std::numeric_limits<double>::infinity(), false },
        { std::numeric_limits<double>::quiet_NaN(), false },
    };

    Fixture f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("ratio " + std::to_string (c.ratio));
        const int count = f.run (unitImpulse(), c.ratio);
        if (c.accepted)
            EXPECT_GT (count, 0);
        else
            EXPECT_EQ (count, -1);
    }
}
