#include "KneeCompressor.h"

#include <cmath>

namespace
{
/** Per-sample coefficient that covers logRatio nepers in `seconds`; 0 or less means no smoothing. */
double perSampleCoefficient (double logRatio, double seconds, double sampleRate) noexcept
{
    return seconds > 0.0 ? 1.0 - std::exp (-logRatio / (seconds * sampleRate)) : 1.0;
}
} // namespace

void KneeCompressor::setTargets (double newThresholdDb, double newRatio) noexcept
{
    thresholdDbTarget = newThresholdDb;
    ratioTarget = newRatio;
}

void KneeCompressor::updateKneeCompressor() noexcept
{
    attack = perSampleCoefficient (attackLogRatio, attackSeconds, sampleRate);
    release = perSampleCoefficient (releaseLogRatio, releaseSeconds, sampleRate);
    thresholdDb = thresholdDbTarget;
    if (ratioTarget < 1.0)
        ratioTarget = 1.0;
    ratio = ratioTarget;
    halfKnee = kneeDb * 0.5;
    slope = 1.0 / ratio - 1.0;
    kneeFactor = 0.25 / halfKnee;
    hold.setSampleRate (sampleRate);
}

double KneeCompressor::reductionDb (double overDb) const noexcept
{
    if (overDb <= -halfKnee)
        return 0.0;
    if (overDb >= halfKnee)
        return slope * overDb;
    const double intoKnee = overDb + halfKnee;
    return slope * (intoKnee * intoKnee) * kneeFactor;
}

void KneeCompressor::process (const double* in, double* out, int numSamples, double wetDryCoefficient) noexcept
{
    hold.countDown (numSamples);
    wet.target = enabled ? 1.0 : 0.0;
    dry.target = enabled ? 0.0 : 1.0;
    wet.glideGuarded (wetDryCoefficient);
    dry.glideGuarded (wetDryCoefficient);

    bool acted = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = in[i];
        const double magnitude = std::abs (x);
        envelope += (magnitude - envelope) * (magnitude > envelope ? attack : release);

        const double overDb = 20.0 * std::log10 (envelope) - thresholdDb;
        const double reduction = reductionDb (overDb);
        acted = acted || overDb > -halfKnee;

        // No reduction is the common case: skip the pow, which would give exactly 1.
        const double gain = reduction == 0.0 ? 1.0 : std::pow (10.0, reduction / 20.0);
        out[i] = x * gain * wet.current + x * dry.current;
    }

    if (acted)
        hold.reload();
}

void KneeCompressor::reset() noexcept
{
    envelope = 0.0;
    wet.current = dry.current = 0.0;
    hold.reset();
}
