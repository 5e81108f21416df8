#include "HardClipper.h"

#include <algorithm>

double HardClipper::clip (double x) noexcept { return std::min (std::max (slope * x, -limit), limit); }

void HardClipper::process (const double* x, double* out, int numSamples, double enableCoefficient) noexcept
{
    enable.glide (enableCoefficient);
    for (int j = 0; j < numSamples; ++j)
        out[j] = enable.mix (clip (x[j]), x[j]);
}

void HardClipper::reset() noexcept { enable.gain = 0.0; }
