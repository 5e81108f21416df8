#pragma once

#include "Smoothing.h"

/** Glides the blend once (10 ms per chunk, denormal guard), then mixes the tone output with the
    clean chunk: out = tone * b + clean * (1 - b). A blend outside 0..1 extrapolates. */
void applyBlend (const double* tone, const double* clean, double* out, int numSamples,
                 SmoothedValue& blend, double a10) noexcept;

inline void applyBlend (const double* tone, const double* clean, double* out, int numSamples,
                 SmoothedValue& blend, double a10) noexcept
{
    blend.glideGuarded (a10);
    const double b = blend.current;
    for (int i = 0; i < numSamples; ++i)
        out[i] = tone[i] * b + clean[i] * (1.0 - b);
}
