#include "DynamicsSection.h"

void DynamicsSection::setSampleRate (double) noexcept {}
void DynamicsSection::setControls (double, double) noexcept {}
void DynamicsSection::enableTypes() noexcept {}
void DynamicsSection::updateFeedbackLimiter() noexcept {}
void DynamicsSection::updateClipLimiter() noexcept {}
void DynamicsSection::updateKneeCompressor() noexcept {}
void DynamicsSection::reset() noexcept {}
void DynamicsSection::process (double*, int, const DynamicsWeights&) noexcept {}
int DynamicsSection::holdCounter (int) const noexcept { return 0; }
