/*
 * Checks VectorMath's log and exp against the standard library to within two ulps of relative
 * error, over random inputs and at chosen edge points.
 */
#include "VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
constexpr double eps = std::numeric_limits<double>::epsilon();
}

// Against the library over the whole range each is used in, and exactly where the compressor
// relies on it: e^0 = 1 (no reduction), ln 1 = 0.
TEST (VectorMath, LogAndExpWithinTwoUnitsInTheLastPlace)
{
    std::mt19937_64 random (5);
    std::uniform_real_distribution<double> exponent (-700.0, 700.0);
    double worstLog = 0.0, worstExp = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        // x = e^t for t in ±700 spreads the log's inputs evenly over exponents from about 1e-304
        // to 1e304.
        const double x = std::exp (exponent (random));
        const double log = std::log (x);
        // ln 1 = 0 would make the relative error divide by zero, so that case is checked exactly
        // below.
        if (log != 0.0)
            worstLog = std::max (worstLog, std::abs (VectorMath::logPositive (x) - log) / std::abs (log));

        // ±708 keeps e^y finite and above the smallest normal double.
        const double y = std::uniform_real_distribution<double> (-708.0, 708.0) (random);
        worstExp = std::max (worstExp, std::abs (VectorMath::expInRange (y) - std::exp (y)) / std::exp (y));
    }
    EXPECT_LE (worstLog, 2.0 * eps);
    EXPECT_LE (worstExp, 2.0 * eps);

    for (const double x : { std::numeric_limits<double>::min(), 0.5, 0.70710678118654752, 1.0 - eps, 1.0 + 2.0 * eps, 2.0, 1e300 })
    {
        SCOPED_TRACE (x);
        EXPECT_NEAR (VectorMath::logPositive (x), std::log (x), 2.0 * eps * std::max (1.0, std::abs (std::log (x))));
    }
    EXPECT_EQ (VectorMath::logPositive (1.0), 0.0);
    EXPECT_EQ (VectorMath::expInRange (0.0), 1.0);
    EXPECT_EQ (VectorMath::expInRange (-0.0), 1.0);
}
