#pragma once

#include "EnableFade.h"
#include "HoldCounter.h"

#include <cmath>

/** Dynamics type 0: a limiter in a feedback loop. Its detector is fed from after the gain cell,
    scaled up by Gd; a hotter detector therefore settles the output lower, not just faster. */
class FeedbackLimiter
{
public:
    static constexpr double attackSeconds = 0.004;
    static constexpr double releaseSeconds = 0.2;

    FeedbackLimiter() noexcept { updateFeedbackLimiter(); }

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }
    /** From the parameter task: detector gain in dB (-40 x DYNA1) and threshold (0.98 x DYNA2 + 0.01). */
    void setTargets (double detectorDb, double threshold) noexcept;
    void updateFeedbackLimiter() noexcept;

    /** Gain target for detector level e: 1 up to t, falling to 0 at e = 1. Inline: it sits on
        the per-sample loop's critical path. */
    double targetGain (double e) const noexcept
    {
        if (e >= 1.0)
            return 0.0;
        if (e <= threshold)
            return 1.0;
        return (e - 1.0) * e / (thresholdSlope * e - thresholdSquared);
    }

    /** enableCoefficient: the 30 ms per-chunk coefficient. in may equal out. */
    void process (const double* in, double* out, int numSamples, double enableCoefficient) noexcept;
    void reset() noexcept;

    double getGainState() const noexcept { return gainState; }
    double getDetectorLevel() const noexcept { return level; }

    EnableFade enable;
    HoldCounter hold;

private:
    double sampleRate = 48000.0;
    double detectorDbTarget = -20.0, thresholdTarget = 0.5; // what the default inputs give

    double attack = 1.0, release = 1.0;
    double detectorGain = 1.0;
    double threshold = 0.5, thresholdSlope = 0.0, thresholdSquared = 0.25; // t, 2t - 1, t^2

    double level = 0.0;     // e, left by the previous sample
    double gainState = 1.0; // gs
};

inline void FeedbackLimiter::process (const double* in, double* out, int numSamples, double enableCoefficient) noexcept
{
    hold.countDown (numSamples);
    enable.glide (enableCoefficient);

    // The loop's state in locals, not through memory on every sample.
    double e = level, gs = gainState;
    bool acted = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = in[i];
        const double target = targetGain (e);
        acted = acted || target < 1.0;

        gs += (target - gs) * (target < gs ? attack : release);
        // gs |x Gd| rather than |gs x| Gd: one multiplication less from one sample to the next.
        e = std::abs (gs * (x * detectorGain));
        out[i] = enable.mix (gs * x, x);
    }
    level = e;
    gainState = gs;

    if (acted)
        hold.reload();
}
