#include "DcBlocker.h"

#include "Smoothing.h"

void DcBlocker::updateCoefficients (double sampleRate) noexcept
{
    const double k = 2.0 * sampleRate;
    const double w = cornerRadiansPerSecond;
    b0 = k / (k + w);
    b1 = -k / (k + w);
    a = (k - w) / (k + w);
}

void DcBlocker::process (const double* in, double* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = in[i];
        const double y = b0 * x + state;
        state = a * y + b1 * x;
        out[i] = y;
    }
    denormalGuard (state);
}

void DcBlocker::reset() noexcept { state = 0.0; }
