/*
 * Zero-stuffs a driven chunk into the member array and takes every F-th sample back out, with no
 * filtering between.
 */
#include "Oversampler.h"

int Oversampler::upsample (const double* clean, int numSamples, double drive) noexcept
{
    int j = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        samples[j++] = clean[i] * drive;
        for (int zero = 1; zero < factor; ++zero)
            samples[j++] = 0.0;
    }
    // F x m, e.g. 16 samples at F = 8 give 128, the array's full length.
    return j;
}

void Oversampler::downsample (const double* oversampled, double* out, int numSamples) const noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = oversampled[i * factor];
}

void Oversampler::reset() noexcept
{
    for (auto& s : samples)
        s = 0.0;
}
