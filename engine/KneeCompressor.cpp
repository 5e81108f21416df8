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

    // A relative margin of 1e-9 is some 1e-8 dB, far beyond any rounding of the logarithm.
    const double kneeEdge = std::pow (10.0, (thresholdDb - halfKnee) / 20.0);
    belowKneeEnvelope = kneeEdge * (1.0 - 1e-9);
    aboveKneeEnvelope = kneeEdge * (1.0 + 1e-9);
}

void KneeCompressor::reset() noexcept
{
    envelope = 0.0;
    wet.current = dry.current = 0.0;
    hold.reset();
}
