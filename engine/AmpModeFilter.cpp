#include "AmpModeFilter.h"

void AmpModeFilter::setSampleRate (double) noexcept {}
void AmpModeFilter::updateAmpModeFilters() noexcept {}
void AmpModeFilter::reset() noexcept {}

void AmpModeFilter::process (const double* in, double* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = in[i];
}
