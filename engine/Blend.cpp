#include "Blend.h"

void applyBlend (const double* tone, const double*, double* out, int numSamples, SmoothedValue&, double) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = tone[i];
}
