#pragma once

#include "Smoothing.h"

/** Glides the blend once (10 ms per chunk, denormal guard), then mixes the tone output with the
    clean chunk: out = tone * b + clean * (1 - b). A blend outside 0..1 extrapolates. */
void applyBlend (const double* tone, const double* clean, double* out, int numSamples,
                 SmoothedValue& blend, double a10) noexcept;
