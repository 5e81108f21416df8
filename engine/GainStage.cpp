#include "GainStage.h"

void GainStage::setRate (double newSampleRate, int oversamplingFactor) noexcept
{
    sampleRate = newSampleRate;
    oversampler.setFactor (oversamplingFactor);

    const double circuitRate = oversamplingFactor * newSampleRate;
    shaper.setRate (circuitRate);
    rcClipper.setRate (circuitRate);
}

void GainStage::enableCircuits() noexcept
{
    hardClipper.enable.on = true;
    shaper.enable.on = true;
    rcClipper.enable.on = true;
}

void GainStage::reset() noexcept
{
    hardClipper.reset();
    shaper.reset();
    rcClipper.reset();
    oversampler.reset();
}

void GainStage::process (const double* clean, double* out, int m, double drive,
                         const GainStageWeights& weights, SmoothedValue& level, double a10) noexcept
{
    const int factor = oversampler.getFactor();
    const int n = oversampler.upsample (clean, m, drive);
    const double* x = oversampler.getSamples();

    // The circuits fade at their own sample count and rate, which gives the base-rate 30 ms value.
    const double a30 = chunkGlideCoefficient (n, enableGlideSeconds, factor * sampleRate);
    rcClipper.process (x, type2Out, n, a30);
    shaper.process (x, type1Out, n, a30);
    hardClipper.process (x, type0Out, n, a30);

    // Only the kept positions are mixed: the down-sampler reads nothing else.
    const double w0 = weights.type0.current;
    const double w1 = weights.type1.current;
    const double w2 = weights.type2.current;
    for (int j = 0; j < n; j += factor)
        mixed[j] = w2 * type2Out[j] + w1 * type1Out[j] + w0 * type0Out[j];
    oversampler.downsample (mixed, decimated, m);

    level.glide (a10);
    const double bypass = weights.bypass.current;
    for (int i = 0; i < m; ++i)
        out[i] = decimated[i] * level.current + clean[i] * bypass;
}
