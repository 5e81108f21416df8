#include "MinimumPhase.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double logFloor = 3.720075976020836e-44; // e^-100
}

// realFft packs bin k as a[2k] = sum x cos, a[2k+1] = sum x sin (a[0], a[1]: bins 0 and N/2), and
// its inverse returns half the full-spectrum sum, hence the factors 2/N and 4/N below.
void makeMinimumPhase (MinimumPhaseScratch& scratch, double* x) noexcept
{
    constexpr int N = MinimumPhaseScratch::points;
    constexpr int length = MinimumPhaseScratch::responseLength;
    double* a = scratch.data;
    int* ip = scratch.fftWork;
    double* w = scratch.fftTable;

    std::copy (x, x + length, a);
    std::fill (a + length, a + N, 0.0);
    realFft (N, 1, a, ip, w);

    // ln |X| is real and even: its bins carry no sine part.
    a[0] = std::log (std::max (std::abs (a[0]), logFloor));
    a[1] = std::log (std::max (std::abs (a[1]), logFloor));
    for (int k = 2; k < N; k += 2)
    {
        const double magnitude = std::sqrt (a[k] * a[k] + a[k + 1] * a[k + 1]);
        a[k] = std::log (std::max (magnitude, logFloor));
        a[k + 1] = 0.0;
    }
    realFft (N, -1, a, ip, w);

    // The real cepstrum, folded onto its causal half with the inverse transform's 1/N.
    a[0] *= 2.0 / N;
    a[N / 2] *= 2.0 / N;
    for (int j = 1; j < N / 2; ++j)
        a[j] *= 4.0 / N;
    std::fill (a + N / 2 + 1, a + N, 0.0);
    realFft (N, 1, a, ip, w);

    // Bin k of the folded cepstrum's spectrum is (a[2k], -a[2k+1]); its exponential, conjugated
    // into the packing of the inverse, is e^a[2k] (cos a[2k+1], sin a[2k+1]).
    a[0] = std::exp (a[0]);
    a[1] = std::exp (a[1]);
    for (int k = 2; k < N; k += 2)
    {
        const double magnitude = std::exp (a[k]);
        const double phase = a[k + 1];
        a[k] = magnitude * std::cos (phase);
        a[k + 1] = magnitude * std::sin (phase);
    }
    realFft (N, -1, a, ip, w);

    for (int j = 0; j < length; ++j)
        x[j] = a[j] * (2.0 / N);
}
