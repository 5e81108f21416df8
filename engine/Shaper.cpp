/*
 * Computes the Shaper's coefficients from its constants and the oversampled rate, and wraps the
 * per-sample loop in the enable fade. updateShaper must run after setRate for k3, k4 and the
 * reciprocals to match the new rate; the constructor runs it once at the default 384 kHz.
 */
#include "Shaper.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

double feedbackCornerW (double rate) noexcept { return pi * Shaper::feedbackCornerHz / rate; }
} // namespace

double Shaper::decayPerSampleAt (double oversampledRate) noexcept
{
    const double w = feedbackCornerW (oversampledRate);
    return (1.0 - w) / (1.0 + w);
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

    // a = 1/A - 1 with A = 10^(-11/20) ≈ 0.282, so a ≈ 2.55; at DC, where v settles at y, the
    // linear region gives y = G X / (1 + a), which is the loop's -11 dB.
    const double fb = (1.0 / std::pow (10.0, feedbackDb / 20.0) - 1.0) / openLoopGain;
    a = openLoopGain * fb;

    const double w = feedbackCornerW (rate);
    k3 = decayPerSampleAt (rate);
    k4 = w / (1.0 + w);

    // Reciprocals, so the linear region needs only multiply-adds and the others one division (in f).
    linearScale = 1.0 / (1.0 + a * k4);
    halfInverseA = 0.5 / a;
}

void Shaper::process (const double* x, double* out, int numSamples, double enableCoefficient) noexcept
{
    enable.glide (enableCoefficient);
    for (int j = 0; j < numSamples; ++j)
        out[j] = enable.mix (processSample (x[j]), x[j]);
}

void Shaper::reset() noexcept
{
    previousV = previousY = 0.0;
    enable.gain = 0.0;
}
