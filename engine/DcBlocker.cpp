#include "DcBlocker.h"

#include "Smoothing.h"

void DcBlocker::computeCoefficients (double sampleRate) noexcept
{
    coefficientRate = sampleRate;
    const double k = 2.0 * sampleRate;
    const double w = cornerRadiansPerSecond;
    b0 = k / (k + w);
    b1 = -k / (k + w);
    a = (k - w) / (k + w);
    // a b0 + b1 with b1 = -b0, written so that nothing cancels.
    feed = b0 * (a - 1.0);
}

void DcBlocker::reset() noexcept { state = 0.0; }
