#include "ClipLimiter.h"

#include <algorithm>
#include <cmath>

void ClipLimiter::setTargets (double ceilingDb, double newKnee) noexcept
{
    ceilingDbTarget = ceilingDb;
    kneeTarget = newKnee;
}

void ClipLimiter::updateClipLimiter() noexcept
{
    // Bounded far outside the control range (0..-30 dB): a ceiling of 0 or infinity makes 0 x inf.
    ceilingTarget = std::clamp (std::pow (10.0, ceilingDbTarget / 20.0), 1e-100, 1e100);
    knee = kneeTarget;
    negativeKnee = -knee;
    kneeSquared = knee * knee;
    kneeOffset = 1.0 - 2.0 * knee;
    hold.setSampleRate (sampleRate);
}

double ClipLimiter::curve (double u) const noexcept
{
    if (u < negativeKnee)
        return (kneeSquared + u) / (kneeOffset - u);
    if (u > knee)
        return (u - kneeSquared) / (u + kneeOffset);
    return u;
}

void ClipLimiter::process (const double* in, double* out, int numSamples, double enableCoefficient) noexcept
{
    hold.countDown (numSamples);
    enable.glide (enableCoefficient);
    ceiling = (ceilingTarget - ceiling) * enableCoefficient + ceiling;

    const double inverseCeiling = 1.0 / ceiling;
    bool acted = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = in[i];
        const double u = x * inverseCeiling;
        acted = acted || u < negativeKnee || u > knee;
        out[i] = enable.mix (curve (u) * ceiling, x);
    }

    if (acted)
        hold.reload();
}

void ClipLimiter::idle (const double* in, int numSamples, double enableCoefficient) noexcept
{
    hold.countDown (numSamples);
    enable.glide (enableCoefficient);
    ceiling = (ceilingTarget - ceiling) * enableCoefficient + ceiling;

    // Scaling by the positive 1 / k keeps the order of the samples, so the extremes decide whether
    // any sample left the knee.
    const double inverseCeiling = 1.0 / ceiling;
    double lowest = in[0], highest = in[0];
    for (int i = 1; i < numSamples; ++i)
    {
        lowest = std::min (lowest, in[i]);
        highest = std::max (highest, in[i]);
    }

    if (lowest * inverseCeiling < negativeKnee || highest * inverseCeiling > knee)
        hold.reload();
}

void ClipLimiter::reset() noexcept
{
    ceiling = 1.0;
    enable.gain = 0.0;
    hold.reset();
}
