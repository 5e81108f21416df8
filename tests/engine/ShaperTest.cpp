/*
 * Tests the shaper's solved feedback loop against an independent model. Loop rebuilds the loop
 * constants and the clip curve f from closed forms, and the solver test checks each processed
 * sample against the implicit loop equation, read back through the shaper's feedback and output
 * states. Other cases check the clipper's joins and bounds, exact silence, inversion and the
 * output bound, and that a rate change keeps the state. Every test calls setRate before
 * updateShaper.
 */
#include "Shaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double eps = std::numeric_limits<double>::epsilon();

/** The loop's constants, evaluated here from their closed forms. */
struct Loop
{
    explicit Loop (double rate)
    {
        // With w = π·1000 / rate, k3 = (1 - w) / (1 + w) and k4 = w / (1 + w), so k3 + 2 k4 = 1.
        // At 384 kHz, w ≈ 0.00818, k3 ≈ 0.9838 and k4 ≈ 0.00811.
        const double w = pi * 1000.0 / rate;
        k3 = (1.0 - w) / (1.0 + w);
        k4 = w / (1.0 + w);
    }

    double f (double u) const
    {
        // Outside [lo, hi] the curve f is rational. At u = lo it gives (lo² + lo) / (lo + 1) = lo,
        // so it joins the line there, and it tends to -1 below and to 1 above.
        if (u < lo)
            return (l2 + u) / (l1 - u);
        if (u > hi)
            return (u - h2) / (u + h1);
        return u;
    }

    static constexpr double g = 50.0;
    // Here lo = -0.589 and hi = 0.811, a window of ±0.7 around 0.111.
    const double lo = 0.111 - 0.7, hi = 0.111 + 0.7;
    const double l1 = 2.0 * lo + 1.0, l2 = lo * lo, h1 = 1.0 - 2.0 * hi, h2 = hi * hi;
    // a = 10^(11/20) - 1 ≈ 2.548.
    const double a = std::pow (10.0, 11.0 / 20.0) - 1.0;
    double k3 = 0.0, k4 = 0.0;
};

enum Region { lower, linear, upper };

Shaper makeShaper (double rate)
{
    Shaper shaper;
    shaper.setRate (rate);
    shaper.updateShaper();
    return shaper;
}
} // namespace

TEST (Shaper, ClipperIsContinuousWithUnitSlopeAndBounded)
{
    const Shaper shaper = makeShaper (384000.0);
    const Loop loop (384000.0);
    for (const double join : { loop.lo, loop.hi })
    {
        SCOPED_TRACE (join);
        // At each join, clip must return the join itself with a central-difference slope of 1, so
        // the curve leaves the line without a kink.
        EXPECT_NEAR (shaper.clip (join), join, 1e-15);
        const double h = 1e-7;
        EXPECT_NEAR ((shaper.clip (join + h) - shaper.clip (join - h)) / (2.0 * h), 1.0, 1e-6);
    }
    // Far out, the clip approaches ±1 without reaching it.
    EXPECT_LT (shaper.clip (1e6), 1.0);
    EXPECT_GT (shaper.clip (1e6), 0.9999);
    EXPECT_GT (shaper.clip (-1e6), -1.0);
    EXPECT_LT (shaper.clip (-1e6), -0.9999);
}

TEST (Shaper, ZeroInputStaysExactlyZero)
{
    Shaper shaper = makeShaper (384000.0);
    // Zero in must give exact zeros and leave both states at exactly zero, with no offset building
    // up over 4096 samples.
    for (int j = 0; j < 4096; ++j)
        ASSERT_EQ (shaper.processSample (0.0), 0.0);
    EXPECT_EQ (shaper.getFeedbackState(), 0.0);
    EXPECT_EQ (shaper.getOutputState(), 0.0);
}

// Every sample must satisfy v = S + k4 f(G X - a v) with S from the previous sample, in
// whichever region the loop settles, and give the inverted output -0.1 f(u).
TEST (Shaper, SolverSatisfiesTheLoopEquationInEveryRegion)
{
    struct Case
    {
        const char* name;
        double rate;
        double amplitude;
    };
    const Case cases[] = {
        { "F8 at 48 kHz, small", 384000.0, 2e-4 },
        { "F8 at 48 kHz, driven", 384000.0, 0.05 },
        { "F8 at 48 kHz, full drive", 384000.0, 5.0 },
        { "F4 at 96 kHz", 384000.0, 0.5 },
        { "F1 at 272.4 kHz", 272400.0, 0.5 },
        { "F8 at 44.1 kHz", 352800.0, 0.02 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Shaper shaper = makeShaper (c.rate);
        const Loop loop (c.rate);
        std::mt19937 random (7);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        // Counts samples per region of u, indexed by Region.
        int hits[3] {};

        for (int j = 0; j < 20000; ++j)
        {
            // A low sine with noise, so the loop state wanders through all three regions.
            const double x = c.amplitude * (0.7 * std::sin (2.0 * pi * 90.0 * j / c.rate) + 0.3 * noise (random));
            // S is computed from the states before this sample; processSample below replaces them.
            const double s = loop.k3 * shaper.getFeedbackState() + loop.k4 * shaper.getOutputState();
            const double out = shaper.processSample (x);

            const double v = shaper.getFeedbackState();
            // X is scaled by 30 before G, so gx = 1500 x.
            const double gx = loop.g * 30.0 * x;
            const double u = gx - loop.a * v;
            const double y = loop.f (u);
            // u is rebuilt from the new feedback state v, so the region counted is the one the
            // solver settled in.
            ++hits[u < loop.lo ? lower : u > loop.hi ? upper : linear];

            // The tolerance grows with |gx|, because rounding in u scales with the drive: 16 ulps
            // of 1 + |gx|.
            ASSERT_NEAR (v, s + loop.k4 * y, 16.0 * eps * (1.0 + std::abs (gx))) << "sample " << j;
            ASSERT_NEAR (shaper.getOutputState(), y, 4.0 * eps);
            // The output is exactly -0.1 times the output state; since |f| < 1, that keeps it
            // under 0.1.
            ASSERT_EQ (out, -0.1 * shaper.getOutputState());
            ASSERT_LT (std::abs (out), 0.1);
        }

        // At amplitude 2e-4, gx stays within ±0.3 and every sample is expected to stay linear,
        // whereas each driven case must visit all three regions.
        if (c.amplitude >= 0.02)
        {
            EXPECT_GT (hits[lower], 0);
            EXPECT_GT (hits[linear], 0);
            EXPECT_GT (hits[upper], 0);
        }
        else
        {
            EXPECT_EQ (hits[linear], 20000);
        }
    }
}

// From rest, a positive sample comes out negative: the circuit inverts.
TEST (Shaper, OutputIsInvertedAndBelowOneTenth)
{
    for (const double x : { 1e-5, 1e-3, 0.01, 0.3, 5.0, -1e-5, -0.01, -5.0 })
    {
        SCOPED_TRACE (x);
        Shaper shaper = makeShaper (384000.0);
        double out = 0.0;
        for (int j = 0; j < 2000; ++j)
        {
            out = shaper.processSample (x);
            // Requiring out · x < 0 from the very first sample confirms the inversion for both
            // signs and at every level.
            ASSERT_LT (out * x, 0.0);
            ASSERT_LT (std::abs (out), 0.1);
        }
    }
}

TEST (Shaper, RateChangeKeepsState)
{
    Shaper shaper = makeShaper (384000.0);
    for (int j = 0; j < 100; ++j)
        shaper.processSample (0.01);
    const double v = shaper.getFeedbackState();
    const double y = shaper.getOutputState();
    // setRate and updateShaper must leave both states unchanged bit for bit.
    shaper.setRate (192000.0);
    shaper.updateShaper();
    EXPECT_EQ (shaper.getFeedbackState(), v);
    EXPECT_EQ (shaper.getOutputState(), y);
}
