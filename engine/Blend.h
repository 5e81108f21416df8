#pragma once

#include "Smoothing.h"

/** Mixes the tone output with the clean chunk by the gliding blend value (glided here). */
void applyBlend (const double* tone, const double* clean, double* out, int numSamples,
                 SmoothedValue& blend, double a10) noexcept;
