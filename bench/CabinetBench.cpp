/*
 * Benchmarks the engine's cabinet stage. Two benchmarks time repeated setImpulseResponse calls
 * with a 4096-tap synthetic response at 44100 Hz: one passes one buffer as both channels, the
 * other passes two responses seeded differently. The third loads a response once, then times only
 * the cabinet's process on 16-sample chunks. Each benchmark builds its own engine, and the seeded
 * generator gives the same taps on every run.
 */
#include "Kelvorn.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

// What a cabinet change costs the thread that holds the callback lock, and what the stage costs
// per sample with its two convolvers.

namespace
{
std::vector<float> cabinetResponse (int n, unsigned seed)
{
    std::mt19937 generator (seed);
    std::normal_distribution<float> noise;
    std::vector<float> h (static_cast<size_t> (n));
    // Gaussian noise times 0.2 under an exponential decay with a 600-tap time constant; at tap
    // 4095 the envelope is exp(-6.825), about 0.0011.
    for (int i = 0; i < n; ++i)
        h[static_cast<size_t> (i)] = 0.2f * noise (generator) * std::exp (-static_cast<float> (i) / 600.0f);
    return h;
}

// The static_cast requires createEngine to return a Kelvorn; the unique_ptr deletes it.
std::unique_ptr<Kelvorn> makeEngine() { return std::unique_ptr<Kelvorn> (static_cast<Kelvorn*> (createEngine())); }
} // namespace

// The processor's hand-over: the same channel as left and right.
static void BM_SetImpulseResponse (benchmark::State& state)
{
    auto engine = makeEngine();
    const auto h = cabinetResponse (static_cast<int> (state.range (0)), 1u);
    for (auto _ : state)
        engine->setImpulseResponse (h.data(), h.data(), static_cast<int> (h.size()), 44100.0);
}
BENCHMARK (BM_SetImpulseResponse)->Arg (4096)->Unit (benchmark::kMillisecond);

static void BM_SetImpulseResponseTwoChannels (benchmark::State& state)
{
    auto engine = makeEngine();
    const auto left = cabinetResponse (static_cast<int> (state.range (0)), 1u);
    // Seed 2 makes the right channel differ from the left, so the two channels cannot share one
    // response.
    const auto right = cabinetResponse (static_cast<int> (state.range (0)), 2u);
    for (auto _ : state)
        engine->setImpulseResponse (left.data(), right.data(), static_cast<int> (left.size()), 44100.0);
}
BENCHMARK (BM_SetImpulseResponseTwoChannels)->Arg (4096)->Unit (benchmark::kMillisecond);

static void BM_CabinetStage (benchmark::State& state)
{
    auto engine = makeEngine();
    const auto h = cabinetResponse (4096, 3u);
    // The response is loaded before the timed loop, so only processing is measured.
    engine->setImpulseResponse (h.data(), h.data(), 4096, 44100.0);
    const int chunk = static_cast<int> (state.range (0));
    std::vector<double> in (static_cast<size_t> (chunk)), out (static_cast<size_t> (chunk));
    for (int i = 0; i < chunk; ++i)
        in[static_cast<size_t> (i)] = 0.3 * std::sin (0.02 * i);

    for (auto _ : state)
    {
        engine->cabinet.process (in.data(), out.data(), chunk);
        benchmark::DoNotOptimize (out.data());
    }
    // Counting samples makes the reported rate per sample, not per chunk.
    state.SetItemsProcessed (state.iterations() * chunk);
}
BENCHMARK (BM_CabinetStage)->Arg (16);
