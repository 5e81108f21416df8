/*
 * Takes one glide step on the blend, then mixes every sample of the chunk with that single value.
 */
#include "Blend.h"

void applyBlend (const double* tone, const double* clean, double* out, int numSamples,
                 SmoothedValue& blend, double a10) noexcept
{
    blend.glideGuarded (a10);
    const double b = blend.current;
    for (int i = 0; i < numSamples; ++i)
        out[i] = tone[i] * b + clean[i] * (1.0 - b);
}
