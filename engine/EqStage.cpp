#include "EqStage.h"

void EqStage::setSampleRate (double sampleRate) noexcept
{
    bandSplitFilter.setSampleRate (sampleRate);
    sweepEq.setSampleRate (sampleRate);
    fourBandEq.setSampleRate (sampleRate);
}

void EqStage::setBands (double bass, double eq1, double eq2, double treble) noexcept
{
    bandSplitFilter.setBands (bass, eq1, eq2, treble);
    sweepEq.setBands (bass, eq1, eq2, treble);
    fourBandEq.setBands (bass, eq1, eq2, treble);
}

void EqStage::reset() noexcept
{
    bandSplitFilter.reset();
    sweepEq.reset();
    fourBandEq.reset();
}

void EqStage::process (const double* in, double* out, int numSamples, const ToneWeights& weights) noexcept
{
    double bandSplitOut[maxChunk];
    double sweepOut[maxChunk];

    bandSplitFilter.process (in, bandSplitOut, numSamples);
    sweepEq.process (in, sweepOut, numSamples);
    fourBandEq.process (in, out, numSamples);

    const double w0 = weights.type0.current;
    const double w1 = weights.type1.current;
    const double w2 = weights.type2.current;
    for (int i = 0; i < numSamples; ++i)
        out[i] = bandSplitOut[i] * w0 + sweepOut[i] * w1 + out[i] * w2;
}
