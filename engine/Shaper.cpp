#include "Shaper.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
}

Shaper::Shaper() noexcept { updateShaper(); }

void Shaper::updateShaper() noexcept
{
    sign = invert ? -1.0 : 1.0;

    const double centre = (1.0 - width) * bias;
    lo = centre - width;
    hi = centre + width;
    l1 = 2.0 * lo + 1.0;
    l2 = lo * lo;
    h1 = 1.0 - 2.0 * hi;
    h2 = hi * hi;

    const double fb = (1.0 / std::pow (10.0, feedbackDb / 20.0) - 1.0) / openLoopGain;
    a = openLoopGain * fb;

    const double w = pi * feedbackCornerHz / rate;
    k3 = (1.0 - w) / (1.0 + w);
    k4 = w / (1.0 + w);

    // Reciprocals, so the linear region needs only multiply-adds and the others one division (in f).
    linearScale = 1.0 / (1.0 + a * k4);
    halfInverseA = 0.5 / a;
}

double Shaper::clip (double u) const noexcept
{
    if (u < lo)
        return (l2 + u) / (l1 - u);
    if (u > hi)
        return (u - h2) / (u + h1);
    return u;
}

double Shaper::processSample (double x) noexcept
{
    const double gx = openLoopGain * (inputGain * x);
    const double s = k3 * previousV + k4 * previousY;

    // The region follows from where the loop would put u if y sat on a boundary: u falls as y rises.
    double v;
    if (gx - a * (s + k4 * lo) < lo)
    {
        const double b = l1 - gx - a * s + a * k4;
        const double d = s * (l1 - gx) + k4 * (l2 + gx);
        v = (-b + std::sqrt (b * b + 4.0 * a * d)) * halfInverseA;
    }
    else if (gx - a * (s + k4 * hi) > hi)
    {
        const double b = gx + h1 + a * s + a * k4;
        const double d = s * (gx + h1) + k4 * (gx - h2);
        v = (b - std::sqrt (b * b - 4.0 * a * d)) * halfInverseA;
    }
    else
    {
        v = (s + k4 * gx) * linearScale;
    }

    const double y = clip (gx - a * v);
    previousV = v;
    previousY = y;
    return sign * outputScale * y;
}

void Shaper::process (const double* x, double* out, int numSamples, double enableCoefficient) noexcept
{
    enable.glide (enableCoefficient);
    for (int j = 0; j < numSamples; ++j)
        out[j] = enable.mix (processSample (x[j]), x[j]);
}

void Shaper::processKept (const double* driven, double* out, int numSamples, int factor, double enableCoefficient) noexcept
{
    enable.glide (enableCoefficient);
    for (int i = 0; i < numSamples; ++i)
    {
        out[i] = enable.mix (processSample (driven[i]), driven[i]);
        for (int zero = 1; zero < factor; ++zero)
            processSample (0.0);
    }
}

void Shaper::advance (double driven, int factor) noexcept
{
    processSample (driven);
    for (int zero = 1; zero < factor; ++zero)
        processSample (0.0);
}

void Shaper::reset() noexcept
{
    previousV = previousY = 0.0;
    enable.gain = 0.0;
}
