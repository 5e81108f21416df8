#include "Fft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

// Each iteration is a forward and an inverse transform followed by one rescaling pass (the same on
// both sides), so the data keeps its scale; FFTW runs the same pair with estimate-mode plans.
// Real sizes: 64 and 512 are the convolver's two levels for the engine's responses, 4096 its
// largest level, 131072 the minimum-phase conversion.

namespace
{
void fillSignal (double* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = std::sin (0.37 * i) + 0.25 * std::cos (1.91 * i);
}

/** fftw_malloc'ed storage, released with fftw_free. */
struct FftwBuffer
{
    explicit FftwBuffer (size_t doubles) : data (static_cast<double*> (fftw_malloc (doubles * sizeof (double)))) {}
    ~FftwBuffer() { fftw_free (data); }
    FftwBuffer (const FftwBuffer&) = delete;
    FftwBuffer& operator= (const FftwBuffer&) = delete;
    double* data;
};
} // namespace

static void BM_RealFft (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    std::vector<double> a (static_cast<size_t> (n));
    std::vector<int> ip (2 + 256, 0);
    std::vector<double> w (static_cast<size_t> (n / 2));
    fillSignal (a.data(), n);
    const double scale = 2.0 / n;

    // Tables are built before the timed loop: the loop measures the transforms alone.
    std::vector<double> warmUp (a);
    realFft (n, 1, warmUp.data(), ip.data(), w.data());

    for (auto _ : state)
    {
        realFft (n, 1, a.data(), ip.data(), w.data());
        realFft (n, -1, a.data(), ip.data(), w.data());
        for (auto& x : a)
            x *= scale;
        benchmark::DoNotOptimize (a.data());
    }
    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("forward + inverse");
}
BENCHMARK (BM_RealFft)->Arg (64)->Arg (512)->Arg (4096)->Arg (131072);

static void BM_RealFftFftw (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    FftwBuffer a (static_cast<size_t> (n) + 2);
    fillSignal (a.data, n);
    auto* spectrum = reinterpret_cast<fftw_complex*> (a.data);
    fftw_plan forward = fftw_plan_dft_r2c_1d (n, a.data, spectrum, FFTW_ESTIMATE);
    fftw_plan inverse = fftw_plan_dft_c2r_1d (n, spectrum, a.data, FFTW_ESTIMATE);
    const double scale = 1.0 / n;

    for (auto _ : state)
    {
        fftw_execute (forward);
        fftw_execute (inverse);
        for (int i = 0; i < n; ++i)
            a.data[i] *= scale;
        benchmark::DoNotOptimize (a.data);
    }
    fftw_destroy_plan (forward);
    fftw_destroy_plan (inverse);
    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("forward + inverse");
}
BENCHMARK (BM_RealFftFftw)->Arg (64)->Arg (512)->Arg (4096)->Arg (131072);

static void BM_ComplexFft (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    std::vector<double> a (static_cast<size_t> (n));
    std::vector<int> ip (2 + 512, 0);
    std::vector<double> w (static_cast<size_t> (n / 4));
    fillSignal (a.data(), n);

    // Tables are built before the timed loop: the loop measures the transforms alone.
    std::vector<double> warmUp (a);
    complexFft (n, 1, warmUp.data(), ip.data(), w.data());

    for (auto _ : state)
    {
        complexFft (n, -1, a.data(), ip.data(), w.data());
        complexFft (n, 1, a.data(), ip.data(), w.data());
        for (auto& x : a)
            x *= 2.0 / n;
        benchmark::DoNotOptimize (a.data());
    }
    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("forward + inverse, in place");
}
BENCHMARK (BM_ComplexFft)->Arg (262144)->Unit (benchmark::kMicrosecond);

static void BM_ComplexFftFftw (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    FftwBuffer a (static_cast<size_t> (n));
    fillSignal (a.data, n);
    auto* data = reinterpret_cast<fftw_complex*> (a.data);
    fftw_plan forward = fftw_plan_dft_1d (n / 2, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_plan inverse = fftw_plan_dft_1d (n / 2, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);

    for (auto _ : state)
    {
        fftw_execute (forward);
        fftw_execute (inverse);
        for (int i = 0; i < n; ++i)
            a.data[i] *= 2.0 / n;
        benchmark::DoNotOptimize (a.data);
    }
    fftw_destroy_plan (forward);
    fftw_destroy_plan (inverse);
    state.SetItemsProcessed (state.iterations());
    state.SetLabel ("forward + inverse, in place");
}
BENCHMARK (BM_ComplexFftFftw)->Arg (262144)->Unit (benchmark::kMicrosecond);
