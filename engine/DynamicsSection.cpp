/*
 * Passes the sample rate, the two dynamics controls, the enable flags and resets on to the
 * feedback limiter, clip limiter and knee compressor, and reads back each type's hold counter by
 * index. Controls only store targets; the coefficients change at the update calls.
 */
#include "DynamicsSection.h"

#include <algorithm>

void DynamicsSection::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    feedbackLimiter.setSampleRate (newSampleRate);
    clipLimiter.setSampleRate (newSampleRate);
    kneeCompressor.setSampleRate (newSampleRate);
}

void DynamicsSection::setControls (double dynamics1, double dynamics2) noexcept
{
    // With both controls at 0.5 this gives -20 dB and a threshold of 0.5, the limiter's defaults;
    // the threshold and knee span 0.01..0.99.
    feedbackLimiter.setTargets (-40.0 * dynamics1, 0.98 * dynamics2 + 0.01);
    clipLimiter.setTargets (-30.0 * dynamics1, 0.98 * dynamics2 + 0.01);
    kneeCompressor.setTargets (-40.0 * dynamics1, 4.0 * dynamics2 + 1.0);
}

void DynamicsSection::enableTypes() noexcept
{
    feedbackLimiter.enable.on = true;
    clipLimiter.enable.on = true;
    kneeCompressor.enabled = true;
}

void DynamicsSection::reset() noexcept
{
    feedbackLimiter.reset();
    clipLimiter.reset();
    kneeCompressor.reset();
}

int DynamicsSection::holdCounter (int type) const noexcept
{
    switch (type)
    {
        case 0:  return feedbackLimiter.hold.get();
        case 1:  return clipLimiter.hold.get();
        case 2:  return kneeCompressor.hold.get();
        // Any other index reads as idle.
        default: return 0;
    }
}
