#include "GainStage.h"

void GainStage::setRate (double, int) noexcept {}
void GainStage::updateShaper() noexcept {}
void GainStage::updateRcClipper() noexcept {}
void GainStage::enableCircuits() noexcept {}
void GainStage::reset() noexcept {}

void GainStage::process (const double* clean, double* out, int numSamples, double,
                         const GainStageWeights&, SmoothedValue&, double) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = clean[i];
}
