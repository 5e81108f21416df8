#pragma once

#include "EnableFade.h"
#include "HoldCounter.h"

#include <algorithm>

/** Dynamics type 1: a static soft limiter. Signals within the knee p of the ceiling k pass
    unchanged; above it the curve bends towards the ceiling with slope 1 at the knee. */
class ClipLimiter
{
public:
    ClipLimiter() noexcept { updateClipLimiter(); }

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }
    /** From the parameter task: ceiling in dB (-30 x DYNA1) and knee (0.98 x DYNA2 + 0.01). */
    void setTargets (double ceilingDb, double knee) noexcept;
    void updateClipLimiter() noexcept;

    /** c(u) for the ceiling-normalised input u; tends to +-1. */
    double curve (double u) const noexcept;

    /** enableCoefficient: the 30 ms per-chunk coefficient, which also glides the ceiling. */
    void process (const double* in, double* out, int numSamples, double enableCoefficient) noexcept;
    /** While its weight is idle: everything process does except the output, which nobody hears.
        The curve has no memory, so only the glides and the hold counter carry on. */
    void idle (const double* in, int numSamples, double enableCoefficient) noexcept;
    void reset() noexcept;

    double getCeiling() const noexcept { return ceiling; }
    double getCeilingTarget() const noexcept { return ceilingTarget; }

    EnableFade enable;
    HoldCounter hold;

private:
    double sampleRate = 48000.0;
    double ceilingDbTarget = -15.0, kneeTarget = 0.5; // what the default inputs give

    double ceilingTarget = 1.0;
    double knee = 0.5, negativeKnee = -0.5, kneeSquared = 0.25, kneeOffset = 0.0; // p, -p, p^2, 1 - 2p

    double ceiling = 1.0; // k, the current ceiling gain
};

inline double ClipLimiter::curve (double u) const noexcept
{
    if (u < negativeKnee)
        return (kneeSquared + u) / (kneeOffset - u);
    if (u > knee)
        return (u - kneeSquared) / (u + kneeOffset);
    return u;
}

inline void ClipLimiter::process (const double* in, double* out, int numSamples, double enableCoefficient) noexcept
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

inline void ClipLimiter::idle (const double* in, int numSamples, double enableCoefficient) noexcept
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
