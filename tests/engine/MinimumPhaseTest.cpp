/*
 * Checks makeMinimumPhase against what a minimum-phase sequence must satisfy. A zero outside the
 * unit circle is reflected inward, a pure delay collapses to an impulse at sample 0, and the
 * magnitude at chosen frequencies is kept while the energy moves toward the front. An all-zero
 * input gives one tiny fixed value at sample 0. Every case goes through convert, which pads its
 * input to the scratch's response length and transforms it in place.
 */
#include "MinimumPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int length = MinimumPhaseScratch::responseLength;
constexpr double pi = 3.14159265358979323846;

// Takes x by value, so the caller's vector is left as it was; resize pads with zeros up to
// responseLength, the length makeMinimumPhase works on.
std::vector<double> convert (std::vector<double> x)
{
    x.resize (length, 0.0);
    // Static, so one scratch is made on the first call and reused by every test here; it lives on
    // the heap.
    static auto scratch = std::make_unique<MinimumPhaseScratch>();
    makeMinimumPhase (*scratch, x.data());
    return x;
}

/** |X(f)| at frequency f (cycles per sample), by a direct sum. */
double magnitudeAt (const std::vector<double>& x, double f)
{
    // Summed in long double so that the reference adds less rounding than the sequence it checks;
    // zero samples are skipped because they add nothing.
    std::complex<long double> sum = 0;
    for (size_t j = 0; j < x.size(); ++j)
        if (x[j] != 0.0)
            sum += std::polar<long double> (x[j], -2.0L * pi * f * static_cast<long double> (j));
    return static_cast<double> (std::abs (sum));
}
} // namespace

TEST (MinimumPhase, ReflectsZerosOutsideTheUnitCircleInward)
{
    // -0.5 + z^-1 has its zero at 2; the minimum-phase sequence with the same magnitude is 1 - 0.5 z^-1.
    const auto y = convert ({ -0.5, 1.0 });
    // At f = 0 both {-0.5, 1} and {1, -0.5} sum to 0.5, and at f = 0.5 both have magnitude 1.5, so
    // only the order of the two taps changes.
    EXPECT_NEAR (y[0], 1.0, 1e-12);
    EXPECT_NEAR (y[1], -0.5, 1e-12);
    for (int j = 2; j < length; ++j)
        ASSERT_NEAR (y[static_cast<size_t> (j)], 0.0, 1e-12) << "sample " << j;
}

TEST (MinimumPhase, PureDelayBecomesAUnitImpulse)
{
    std::vector<double> x (length, 0.0);
    // A lone 1 at sample 300 has magnitude 1 at every frequency, and the only minimum-phase
    // sequence with that flat magnitude is the unit impulse.
    x[300] = 1.0;
    const auto y = convert (x);
    EXPECT_NEAR (y[0], 1.0, 1e-12);
    for (int j = 1; j < length; ++j)
        ASSERT_NEAR (y[static_cast<size_t> (j)], 0.0, 1e-12) << "sample " << j;
}

TEST (MinimumPhase, KeepsTheMagnitudeAndMovesEnergyToTheFront)
{
    // A delayed, decaying random response: far from minimum phase.
    std::mt19937 generator (3u);
    std::normal_distribution<double> noise;
    std::vector<double> x (length, 0.0);
    for (int j = 0; j < 64; ++j)
        x[static_cast<size_t> (200 + j)] = noise (generator) * std::exp (-j / 20.0);
    const auto y = convert (x);

    // From 0 to 0.5 cycles per sample, the Nyquist frequency.
    for (const double f : { 0.0, 0.01, 0.0625, 0.1, 0.25, 0.3333, 0.4, 0.5 })
    {
        SCOPED_TRACE ("frequency " + std::to_string (f));
        const double expected = magnitudeAt (x, f);
        // The tolerance is 1e-11 near zero magnitude and becomes relative as the expected
        // magnitude grows.
        EXPECT_NEAR (magnitudeAt (y, f), expected, 1e-11 * (1.0 + expected));
    }

    double energyX = 0.0, energyY = 0.0;
    for (int j = 0; j < length; ++j)
    {
        energyX += x[static_cast<size_t> (j)] * x[static_cast<size_t> (j)];
        energyY += y[static_cast<size_t> (j)] * y[static_cast<size_t> (j)];
        // The partial energy of y must never fall behind that of x at any sample, with 1e-9
        // allowed for rounding.
        ASSERT_GE (energyY, energyX - 1e-9) << "partial energy up to sample " << j;
    }
    EXPECT_NEAR (energyY, energyX, 1e-9);
    // x is zero until sample 200, so a large y[0] shows that the energy moved to the front.
    EXPECT_GT (std::abs (y[0]), 0.1);
}

TEST (MinimumPhase, SilenceStaysAtTheLogarithmFloor)
{
    // Every bin at e^-100 gives e^-100 at sample 0 and nothing after it.
    const auto y = convert (std::vector<double> (length, 0.0));
    EXPECT_NEAR (y[0], 3.720075976020836e-44, 1e-55);
    for (int j = 1; j < length; ++j)
        ASSERT_NEAR (y[static_cast<size_t> (j)], 0.0, 1e-55) << "sample " << j;
}
