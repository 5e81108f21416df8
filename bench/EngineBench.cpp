/*
 * Times a default engine's process on 64- and 512-sample blocks, and the cost of creating and
 * destroying one engine.
 */
#include "KelvornInterface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// Whole-engine cost per input sample at 48000 Hz with the default settings.
static void BM_EngineProcess (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    std::unique_ptr<KelvornInterface> engine (createEngine());
    std::vector<float> block (static_cast<size_t> (blockSize));
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.25f * static_cast<float> (std::sin (0.01 * static_cast<double> (i)));

    for (auto _ : state)
    {
        // Input and output share the block, so each iteration feeds in the previous output.
        engine->process (block.data(), block.data(), blockSize);
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_EngineProcess)->Arg (64)->Arg (512);

// What creating one instance costs (the cabinet preparation dominates).
static void BM_CreateEngine (benchmark::State& state)
{
    for (auto _ : state)
    {
        // The engine goes out of scope inside the loop, so its destruction is timed too.
        std::unique_ptr<KelvornInterface> engine (createEngine());
        benchmark::DoNotOptimize (engine.get());
    }
}
BENCHMARK (BM_CreateEngine)->Unit (benchmark::kMillisecond);
