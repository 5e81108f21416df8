#pragma once

#include "EnableFade.h"

#include <algorithm>

/** Gain-stage type 0: a steep gain into hard limits at +-0.1, no memory. */
class HardClipper
{
public:
    static constexpr double slope = 100.0;
    static constexpr double limit = 0.1;

    static double clip (double x) noexcept;

    /** out[j] for the driven oversampled x[j]; enableCoefficient glides the enable gain first. */
    void process (const double* x, double* out, int numSamples, double enableCoefficient) noexcept;
    void reset() noexcept;

    EnableFade enable;
};

inline double HardClipper::clip (double x) noexcept { return std::min (std::max (slope * x, -limit), limit); }

inline void HardClipper::process (const double* x, double* out, int numSamples, double enableCoefficient) noexcept
{
    enable.glide (enableCoefficient);
    for (int j = 0; j < numSamples; ++j)
        out[j] = enable.mix (clip (x[j]), x[j]);
}
