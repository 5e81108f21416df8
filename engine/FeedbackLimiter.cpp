#include "FeedbackLimiter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double maxDetectorGain = 1e100;

/** One-pole coefficient per sample for a time constant; a time of 0 or less means no smoothing. */
double perSampleCoefficient (double seconds, double sampleRate) noexcept
{
    return seconds > 0.0 ? 1.0 - std::exp (-1.0 / (seconds * sampleRate)) : 1.0;
}
} // namespace

void FeedbackLimiter::setTargets (double detectorDb, double newThreshold) noexcept
{
    detectorDbTarget = detectorDb;
    thresholdTarget = newThreshold;
}

void FeedbackLimiter::updateFeedbackLimiter() noexcept
{
    attack = perSampleCoefficient (attackSeconds, sampleRate);
    release = perSampleCoefficient (releaseSeconds, sampleRate);
    // Capped far beyond the control range (+40 dB): an infinite gain would turn the detector
    // into 0 x inf and leave the gain state NaN for good.
    detectorGain = std::min (std::pow (10.0, -detectorDbTarget / 20.0), maxDetectorGain);
    threshold = thresholdTarget;
    thresholdSlope = 2.0 * threshold - 1.0;
    thresholdSquared = threshold * threshold;
    hold.setSampleRate (sampleRate);
}

void FeedbackLimiter::reset() noexcept
{
    level = 0.0;
    gainState = 1.0;
    enable.gain = 0.0;
    hold.reset();
}
