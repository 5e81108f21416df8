#include "DcBlocker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double cornerHz = 10.0;

/** The blocker's output for a constant input, processed in whole chunks of 16. */
std::vector<double> stepResponse (double sampleRate, double input, int numSamples)
{
    DcBlocker blocker;
    std::vector<double> in (static_cast<size_t> (numSamples), input), out (in.size());
    for (int start = 0; start < numSamples; start += 16)
    {
        blocker.updateCoefficients (sampleRate);
        blocker.process (in.data() + start, out.data() + start, std::min (16, numSamples - start));
    }
    return out;
}
} // namespace

// Bilinear s / (s + w) at K = 2 fs: the step response is b0 a^n, which decays with 1 / (2 pi 10 Hz).
TEST (DcBlocker, StepDecaysWithTenHertzTimeConstant)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0, 192000.0, 22050.0 })
    {
        SCOPED_TRACE (fs);
        const double k = 2.0 * fs;
        const double w = 2.0 * pi * cornerHz;
        const double b0 = k / (k + w);
        const double a = (k - w) / (k + w);
        const double input = 0.7;

        const int length = static_cast<int> (fs / 5.0); // two time constants and a bit
        const auto out = stepResponse (fs, input, length);

        EXPECT_EQ (out[0], b0 * input);
        for (int n = 0; n < length; n += 97)
            EXPECT_NEAR (out[static_cast<size_t> (n)], b0 * input * std::pow (a, n), 1e-13) << "n = " << n;

        // Warping at 10 Hz is below 1e-6 of the time constant at these rates.
        const int n = length - 1;
        const double measuredTau = n / (fs * std::log (out[0] / out[static_cast<size_t> (n)]));
        EXPECT_NEAR (measuredTau, 1.0 / (2.0 * pi * cornerHz), 1e-6 / (2.0 * pi * cornerHz));
    }
}

TEST (DcBlocker, FollowsTheRateOfEachChunk)
{
    DcBlocker blocker;
    const double x = 1.0;
    double y = 0.0;
    for (const double fs : { 48000.0, 8000.0 })
    {
        blocker.reset();
        blocker.updateCoefficients (fs);
        blocker.process (&x, &y, 1);
        EXPECT_EQ (y, 2.0 * fs / (2.0 * fs + 2.0 * pi * cornerHz));
    }
}

// A state that would decay into subnormals is flushed at the end of the chunk.
TEST (DcBlocker, DenormalGuardFlushesTinyState)
{
    DcBlocker blocker;
    blocker.updateCoefficients (48000.0);
    const double tiny[16] = { 1e-200 };
    double out[16] {};
    blocker.process (tiny, out, 16);
    EXPECT_NE (out[0], 0.0);

    const double silence[16] {};
    blocker.process (silence, out, 16);
    for (const double y : out)
        EXPECT_EQ (y, 0.0);
}

// The state runs as s' = a s + (a b0 + b1) x; the result stays with the filter as written,
// y = b0 x + s; s = a y + b1 x, on loud noise with a DC offset at every rate.
TEST (DcBlocker, MatchesTheFilterAsWritten)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (fs);
        DcBlocker blocker;
        blocker.updateCoefficients (fs);
        const double b0 = blocker.getB0(), b1 = blocker.getB1(), a = blocker.getA();

        std::mt19937 random (3);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        double s = 0.0, largest = 0.0;
        double in[16], out[16];
        for (int chunk = 0; chunk < 6000; ++chunk)
        {
            for (auto& x : in)
                x = 0.5 + noise (random);
            blocker.process (in, out, 16);
            for (int i = 0; i < 16; ++i)
            {
                const double y = b0 * in[i] + s;
                s = a * y + b1 * in[i];
                largest = std::max (largest, std::abs (out[i] - y));
            }
            s += 1e-10;
            s -= 1e-10;
        }
        EXPECT_LE (largest, 1e-14);
    }
}
