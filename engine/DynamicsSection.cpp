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

void DynamicsSection::process (double* buffer, int m, const DynamicsWeights& weights) noexcept
{
    const double a30 = enableGlide.get (m, enableGlideSeconds, sampleRate);
    const double a10 = wetDryGlide.get (m, wetDryGlideSeconds, sampleRate);

    feedbackLimiter.process (buffer, type0Out, m, a30);

    if (runEveryType || isInUse (weights.type1))
        clipLimiter.process (buffer, type1Out, m, a30);
    else
    {
        clipLimiter.idle (buffer, m, a30);
        std::fill (type1Out, type1Out + m, 0.0);
    }

    if (runEveryType || isInUse (weights.type2))
        kneeCompressor.process (buffer, type2Out, m, a10);
    else
    {
        kneeCompressor.idle (buffer, m, a10);
        std::fill (type2Out, type2Out + m, 0.0);
    }

    const double w0 = weights.type0.current;
    const double w1 = weights.type1.current;
    const double w2 = weights.type2.current;
    for (int i = 0; i < m; ++i)
        buffer[i] = w0 * type0Out[i] + w1 * type1Out[i] + w2 * type2Out[i];
}

int DynamicsSection::holdCounter (int type) const noexcept
{
    switch (type)
    {
        case 0:  return feedbackLimiter.hold.get();
        case 1:  return clipLimiter.hold.get();
        case 2:  return kneeCompressor.hold.get();
        default: return 0;
    }
}
