#include "MinimumPhase.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double logFloor = 3.720075976020836e-44; // e^-100
}

void makeMinimumPhase (MinimumPhaseScratch& scratch, double* x) noexcept
{
    constexpr int N = MinimumPhaseScratch::points;
    constexpr int n = 2 * N;
    double* c = scratch.data;
    int* ip = scratch.fftWork;
    double* w = scratch.fftTable;
    ip[0] = 0;

    for (int j = 0; j < MinimumPhaseScratch::responseLength; ++j)
    {
        c[2 * j] = x[j];
        c[2 * j + 1] = 0.0;
    }
    std::fill (c + 2 * MinimumPhaseScratch::responseLength, c + n, 0.0);
    complexFft (n, -1, c, ip, w);

    for (int k = 0; k < N; ++k)
    {
        const double magnitude = std::sqrt (c[2 * k] * c[2 * k] + c[2 * k + 1] * c[2 * k + 1]);
        c[2 * k] = std::log (std::max (magnitude, logFloor));
        c[2 * k + 1] = 0.0;
    }
    complexFft (n, 1, c, ip, w);

    // Fold the real cepstrum onto its causal half, with the inverse transform's 1/N.
    c[0] *= 1.0 / N;
    c[1] = 0.0;
    c[N] *= 1.0 / N;
    c[N + 1] = 0.0;
    for (int k = 1; k < N / 2; ++k)
    {
        c[2 * k] *= 2.0 / N;
        c[2 * k + 1] = 0.0;
    }
    std::fill (c + N + 2, c + n, 0.0);
    complexFft (n, -1, c, ip, w);

    for (int k = 0; k < N; ++k)
    {
        const double magnitude = std::exp (c[2 * k]);
        const double phase = c[2 * k + 1];
        c[2 * k] = magnitude * std::cos (phase);
        c[2 * k + 1] = magnitude * std::sin (phase);
    }
    complexFft (n, 1, c, ip, w);

    for (int j = 0; j < MinimumPhaseScratch::responseLength; ++j)
        x[j] = c[2 * j] / N;
}
