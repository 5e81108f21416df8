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

void ClipLimiter::reset() noexcept
{
    ceiling = 1.0;
    enable.gain = 0.0;
    hold.reset();
}
