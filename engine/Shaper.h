#pragma once

#include "EnableFade.h"

#include <cmath>

/** Gain-stage type 1: a soft clipper inside a feedback loop whose return path is a one-pole
    low-pass, solved exactly for every sample (no unit delay in the loop).

    Loop: u = G X - a v, y = f(u), v = S + k4 y with S = k3 v' + k4 y' from the previous sample.
    f is linear between lo and hi and bends towards +-1 outside with slope 1 at the joins, so in
    each region v = S + k4 f(G X - a v) is at most quadratic in v and has a closed-form root. */
class Shaper
{
public:
    static constexpr double openLoopGain = 50.0;     // G
    static constexpr double inputGain = 30.0;        // X = 30 x
    static constexpr double width = 0.7;             // p1, half the linear span
    static constexpr double bias = 0.37;             // p2, shifts the linear span upwards
    static constexpr double feedbackDb = -11.0;      // A, attenuation of the loop
    static constexpr double feedbackCornerHz = 1000.0;
    static constexpr double outputScale = 0.1;
    static constexpr bool invert = true;

    Shaper() noexcept;

    /** The oversampled rate F x fs; takes effect at the next updateShaper. */
    void setRate (double oversampledRate) noexcept { rate = oversampledRate; }
    void updateShaper() noexcept;
    /** What decayPerSample() becomes at an oversampled rate, once updateShaper has run. */
    static double decayPerSampleAt (double oversampledRate) noexcept;

    /** The clipper f, its piece chosen from u itself. */
    double clip (double u) const noexcept;

    /** One driven oversampled sample through the loop; returns sign x 0.1 x y. */
    double processSample (double x) noexcept;
    void process (const double* x, double* out, int numSamples, double enableCoefficient) noexcept;
    /** The same as process over numSamples base-rate samples each followed by factor - 1 zeros,
        writing only the result of each base-rate sample (the one the down-sampler keeps). The loop
        runs without f's division: see loopSum. Within a few units in the last place of process. */
    void processKept (const double* driven, double* out, int numSamples, int factor, double enableCoefficient) noexcept;
    /** Runs the loop over one base-rate sample and its zeros without producing output. */
    void advance (double driven, int factor) noexcept;
    void clearLoopState() noexcept { previousV = previousY = 0.0; }
    /** Bound on how much of a difference in the loop state survives one oversampled sample: the
        loop only ever shrinks it further than the feedback low-pass alone would. */
    double decayPerSample() const noexcept { return k3; }
    void reset() noexcept;

    double getFeedbackState() const noexcept { return previousV; } // v'
    double getOutputState() const noexcept { return previousY; }   // y'

    EnableFade enable;

private:
    /** v for the driven sample's G X (gx) and the loop's sum S = k3 v' + k4 y'. */
    double solveLoop (double gx, double s) const noexcept;
    /** S for the next sample. v = S + k4 y, so k4 y is v - S: no need for y, nor for f's division,
        on the loop's path from one sample to the next. */
    double nextLoopSum (double v, double s) const noexcept { return k3 * v + (v - s); }
    /** processKept's loop; kept[i] receives sign x 0.1 x y of base-rate sample i. */
    void runKept (const double* driven, double* kept, int numSamples, int factor) noexcept;

    double rate = 384000.0;

    double sign = -1.0;
    double lo = 0.0, hi = 0.0, l1 = 0.0, l2 = 0.0, h1 = 0.0, h2 = 0.0;
    double a = 0.0;       // G x fb, the loop gain
    double k3 = 0.0, k4 = 0.0;
    double linearScale = 1.0, halfInverseA = 0.0; // 1 / (1 + a k4), 1 / (2a)

    double previousV = 0.0, previousY = 0.0;
};

inline double Shaper::clip (double u) const noexcept
{
    if (u < lo)
        return (l2 + u) / (l1 - u);
    if (u > hi)
        return (u - h2) / (u + h1);
    return u;
}

inline double Shaper::solveLoop (double gx, double s) const noexcept
{
    // The region follows from where the loop would put u if y sat on a boundary: u falls as y rises.
    if (gx - a * (s + k4 * lo) < lo)
    {
        const double b = l1 - gx - a * s + a * k4;
        const double d = s * (l1 - gx) + k4 * (l2 + gx);
        return (-b + std::sqrt (b * b + 4.0 * a * d)) * halfInverseA;
    }
    if (gx - a * (s + k4 * hi) > hi)
    {
        const double b = gx + h1 + a * s + a * k4;
        const double d = s * (gx + h1) + k4 * (gx - h2);
        return (b - std::sqrt (b * b - 4.0 * a * d)) * halfInverseA;
    }
    return (s + k4 * gx) * linearScale;
}

inline double Shaper::processSample (double x) noexcept
{
    const double gx = openLoopGain * (inputGain * x);
    const double v = solveLoop (gx, k3 * previousV + k4 * previousY);
    const double y = clip (gx - a * v);
    previousV = v;
    previousY = y;
    return sign * outputScale * y;
}

inline void Shaper::runKept (const double* driven, double* kept, int numSamples, int factor) noexcept
{
    double s = k3 * previousV + k4 * previousY;
    double v = previousV, lastGx = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const double gx = openLoopGain * (inputGain * driven[i]);
        v = solveLoop (gx, s);
        kept[i] = sign * outputScale * clip (gx - a * v);
        s = nextLoopSum (v, s);
        lastGx = gx;
        for (int zero = 1; zero < factor; ++zero)
        {
            v = solveLoop (0.0, s);
            s = nextLoopSum (v, s);
            lastGx = 0.0;
        }
    }
    previousV = v;
    previousY = clip (lastGx - a * v);
}

inline void Shaper::processKept (const double* driven, double* out, int numSamples, int factor, double enableCoefficient) noexcept
{
    enable.glide (enableCoefficient);
    runKept (driven, out, numSamples, factor);
    for (int i = 0; i < numSamples; ++i)
        out[i] = enable.mix (out[i], driven[i]);
}

inline void Shaper::advance (double driven, int factor) noexcept
{
    // As processKept runs it, so that a replay lands where running all along would have.
    double ignored;
    runKept (&driven, &ignored, 1, factor);
}
