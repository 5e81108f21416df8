#include "DcBlocker.h"

void DcBlocker::updateCoefficients (double) noexcept {}

void DcBlocker::process (const double* in, double* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = in[i];
}

void DcBlocker::reset() noexcept {}
