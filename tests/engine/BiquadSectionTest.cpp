/*
 * Checks that a default BiquadSection passes samples unchanged and that processSample follows a
 * direct-form equation in which the feedback terms c1 and c2 are added. It also checks that
 * glideTowards moves only the five coefficients part of the way, and that flushStates zeroes tiny
 * states, all through the public fields.
 */
#include "BiquadSection.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// Uniform noise in [-1, 1); a fixed seed makes each test repeat the same samples.
std::vector<double> noise (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<double> v (n);
    for (auto& x : v)
        x = dist (random);
    return v;
}
} // namespace

TEST (BiquadSection, DefaultIsTheIdentity)
{
    BiquadSection section;
    auto samples = noise (257, 1);
    const auto original = samples;
    section.process (samples.data(), static_cast<int> (samples.size()));
    EXPECT_EQ (samples, original);
}

TEST (BiquadSection, MatchesTheDirectFormDifferenceEquation)
{
    struct Case
    {
        double c1, c2, b0, b1, b2;
    };
    // The third case has poles near the unit circle (radius sqrt(0.991), about 0.9955), where
    // small arithmetic differences decay slowly over the 2000 samples.
    const Case cases[] = {
        { 1.8, -0.85, 0.2, 0.1, -0.05 },
        { -0.3, 0.0, 1.5, -1.1, 0.0 }, // first order in the same record
        { 1.99, -0.991, 1.0, -1.98, 0.98 },
    };

    const auto x = noise (2000, 2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.c1 << " " << c.c2);
        BiquadSection section;
        section.setCoefficients (c.c1, c.c2, c.b0, c.b1, c.b2);

        // y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + c1 y[n-1] + c2 y[n-2]
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (const double xn : x)
        {
            const double expected = c.b0 * xn + c.b1 * x1 + c.b2 * x2 + c.c1 * y1 + c.c2 * y2;
            ASSERT_NEAR (section.processSample (xn), expected, 1e-10);
            x2 = x1;
            x1 = xn;
            y2 = y1;
            y1 = expected;
        }
    }
}

TEST (BiquadSection, GlideMovesCoefficientsAndKeepsStates)
{
    BiquadSection section;
    section.s1 = 0.25;
    section.s2 = -0.5;
    BiquadSection target;
    target.setCoefficients (1.0, -0.5, 3.0, 2.0, 4.0);

    // Expected values follow current + 0.25 * (target - current) from the identity defaults b0 = 1
    // and the rest 0: b0 = 1 + 0.25 * (3 - 1) = 1.5, c2 = 0.25 * (-0.5) = -0.125.
    section.glideTowards (target, 0.25);
    EXPECT_EQ (section.c1, 0.25);
    EXPECT_EQ (section.c2, -0.125);
    EXPECT_EQ (section.b0, 1.5);
    EXPECT_EQ (section.b1, 0.5);
    EXPECT_EQ (section.b2, 1.0);
    EXPECT_EQ (section.s1, 0.25);
    EXPECT_EQ (section.s2, -0.5);
}

TEST (BiquadSection, FlushRemovesSubnormalStates)
{
    BiquadSection section;
    section.s1 = 1e-310;
    // -1e-300 is still a normal double yet is flushed too, so the cut-off lies above the subnormal
    // range.
    section.s2 = -1e-300;
    section.flushStates();
    EXPECT_EQ (section.s1, 0.0);
    EXPECT_EQ (section.s2, 0.0);
}
