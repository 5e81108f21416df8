#include "RcClipper.h"

#include "Smoothing.h"

namespace
{
// SC's outer pieces: 0.354025 = 0.595^2 and 0.49 = 2 x 0.595 - 0.7 make them meet the line
// with slope 1 and tend to +-0.7.
constexpr double clipSquare = 0.354025;
constexpr double clipPole = 0.49;
} // namespace

RcClipper::RcClipper() noexcept { updateRcClipper(); }

void RcClipper::updateRcClipper() noexcept
{
    const double k = 2.0 * rate;

    hp1.b0 = k / (k + hp1Corner);
    hp1.b1 = -hp1.b0;
    hp1.a = (k - hp1Corner) / (k + hp1Corner);

    hp2.b0 = hp2Gain * k / (k + hp2Corner);
    hp2.b1 = -hp2.b0;
    hp2.a = (k - hp2Corner) / (k + hp2Corner);

    const double d = k * k + lp2D1 * k + lp2D0;
    lp2.b0 = (lp2N1 * k + lp2N0) / d;
    lp2.b1 = 2.0 * lp2N0 / d;
    lp2.b2 = (lp2N0 - lp2N1 * k) / d;
    lp2.c1 = 2.0 * (k * k - lp2D0) / d;
    lp2.c2 = -(k * k - lp2D1 * k + lp2D0) / d;
}

double RcClipper::softClip (double u) noexcept
{
    if (u > clipThreshold)
        return (clipLimit * u - clipSquare) / (u - clipPole);
    if (u < -clipThreshold)
        return (-clipLimit * u - clipSquare) / (u + clipPole);
    return u;
}

void RcClipper::process (const double* x, double* out, int numSamples, double enableCoefficient) noexcept
{
    enable.glide (enableCoefficient);
    for (int j = 0; j < numSamples; ++j)
    {
        const double t = hp1.process (inputGain * x[j]);
        const double u = softClip (hp2.process (t));
        const double processed = outputGain * lp2.process (sumGain * (u + t));
        out[j] = enable.mix (processed, x[j]);
    }

    denormalGuard (hp1.state);
    denormalGuard (hp2.state);
    denormalGuard (lp2.s1);
    denormalGuard (lp2.s2);
}

void RcClipper::reset() noexcept
{
    hp1.state = hp2.state = 0.0;
    lp2.s1 = lp2.s2 = 0.0;
    enable.gain = 0.0;
}
