#pragma once

#include "Smoothing.h"

/** 10 Hz first-order high-pass at the head of the chain; its output is the chunk's clean signal.
    The bilinear transform of s / (s + w) at K = 2 fs, without prewarping. */
class DcBlocker
{
public:
    static constexpr double cornerRadiansPerSecond = 62.83185307179586; // 2 pi x 10 Hz

    /** Runs once per chunk, so a new sample rate reaches the filter at the next chunk; the same rate
        gives the same coefficients, which are kept. */
    void updateCoefficients (double sampleRate) noexcept
    {
        if (sampleRate != coefficientRate)
            computeCoefficients (sampleRate);
    }
    /** in may equal out. */
    void process (const double* in, double* out, int numSamples) noexcept;
    void reset() noexcept;

    double getB0() const noexcept { return b0; }
    double getB1() const noexcept { return b1; }
    double getA() const noexcept { return a; }

private:
    void computeCoefficients (double sampleRate) noexcept;

    double coefficientRate = 0.0;
    double b0 = 1.0, b1 = -1.0, a = 1.0;
    double feed = 0.0; // a b0 + b1
    double state = 0.0;
};

inline void DcBlocker::process (const double* in, double* out, int numSamples) noexcept
{
    // The next state straight from the last, s' = a (b0 x + s) + b1 x = a s + (a b0 + b1) x: one
    // multiply-add from sample to sample instead of two, the same up to rounding. In a local, as out
    // may alias the member, which would then go through memory on every sample.
    double s = state;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = in[i];
        out[i] = b0 * x + s;
        s = a * s + feed * x;
    }
    denormalGuard (s);
    state = s;
}
