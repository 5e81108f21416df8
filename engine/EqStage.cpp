#include "EqStage.h"

void EqStage::setSampleRate (double) noexcept {}
void EqStage::setBands (double, double, double, double) noexcept {}
void EqStage::updateFourBandEq() noexcept {}
void EqStage::updateSweepEq() noexcept {}
void EqStage::updateBandSplitFilter() noexcept {}
void EqStage::reset() noexcept {}

void EqStage::process (const double* in, double* out, int numSamples, const ToneWeights&) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = in[i];
}
