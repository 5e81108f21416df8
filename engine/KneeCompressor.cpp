#include "KneeCompressor.h"

#include <cmath>

namespace
{
constexpr double decibelsPerNeper = 8.685889638065035; // 20 / ln 10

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

    // A relative margin of 1e-9 is some 1e-8 dB, far beyond any rounding of the logarithm.
    const double kneeEdge = std::pow (10.0, (thresholdDb - halfKnee) / 20.0);
    belowKneeEnvelope = kneeEdge * (1.0 - 1e-9);
    aboveKneeEnvelope = kneeEdge * (1.0 + 1e-9);
}

bool KneeCompressor::intoKnee (double env, double& overDb) const noexcept
{
    if (literalFormulas)
    {
        overDb = 20.0 * std::log10 (env) - thresholdDb;
        return overDb > -halfKnee;
    }
    if (env < belowKneeEnvelope)
        return false;
    // Near the edge the comparison must come out as the literal expression's does.
    if (env <= aboveKneeEnvelope)
    {
        overDb = 20.0 * std::log10 (env) - thresholdDb;
        return env > aboveKneeEnvelope || overDb > -halfKnee;
    }
    overDb = decibelsPerNeper * std::log (env) - thresholdDb;
    return true;
}

double KneeCompressor::gainFor (double overDb) const noexcept
{
    const double reduction = reductionDb (overDb);
    // No reduction is the common case: skip the pow, which would give exactly 1.
    if (reduction == 0.0)
        return 1.0;
    return literalFormulas ? std::pow (10.0, reduction / 20.0) : std::exp (reduction / decibelsPerNeper);
}

void KneeCompressor::glideWetDry (double wetDryCoefficient) noexcept
{
    wet.target = enabled ? 1.0 : 0.0;
    dry.target = enabled ? 0.0 : 1.0;
    wet.glideGuarded (wetDryCoefficient);
    dry.glideGuarded (wetDryCoefficient);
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
    glideWetDry (wetDryCoefficient);

    bool acted = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = in[i];
        const double magnitude = std::abs (x);
        envelope += (magnitude - envelope) * (magnitude > envelope ? attack : release);

        // Below the knee the reduction is exactly 0 and the gain exactly 1: no logarithm, no pow.
        double gain = 1.0;
        double overDb = 0.0;
        if (intoKnee (envelope, overDb))
        {
            acted = true;
            gain = gainFor (overDb);
        }
        out[i] = x * gain * wet.current + x * dry.current;
    }

    if (acted)
        hold.reload();
}

void KneeCompressor::idle (const double* in, int numSamples, double wetDryCoefficient) noexcept
{
    hold.countDown (numSamples);
    glideWetDry (wetDryCoefficient);

    bool acted = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const double magnitude = std::abs (in[i]);
        envelope += (magnitude - envelope) * (magnitude > envelope ? attack : release);
        double overDb = 0.0;
        acted = acted || intoKnee (envelope, overDb);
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
