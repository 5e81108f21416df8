#include "DcBlocker.h"
#include "GainStage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Gain-stage cost per input sample at F = 8 (48000 Hz): all three circuits run on every chunk, so
// the selected type changes only how much of the Shaper's time goes to its clipping regions.
static void BM_GainStageF8 (benchmark::State& state)
{
    const int type = static_cast<int> (state.range (0));
    const double drive = static_cast<double> (state.range (1)) / 100.0;
    constexpr int chunk = 16;
    constexpr double fs = 48000.0;

    GainStage stage;
    stage.setRate (fs, 8);
    stage.updateRcClipper();
    stage.updateShaper();
    stage.reset();

    GainStageWeights weights;
    auto& selected = type == 0 ? weights.type0 : type == 1 ? weights.type1 : weights.type2;
    selected.target = selected.current = 1.0;
    SmoothedValue level;
    level.target = level.current = 1.0;
    const double a10 = 1.0 - std::exp (-chunk / (0.01 * fs));

    std::vector<double> clean (4800);
    for (size_t i = 0; i < clean.size(); ++i)
        clean[i] = 0.3 * std::sin (2.0 * 3.141592653589793 * 110.0 * static_cast<double> (i) / fs);
    double out[chunk];

    size_t start = 0;
    for (auto _ : state)
    {
        stage.process (clean.data() + start, out, chunk, drive, weights, level, a10);
        benchmark::DoNotOptimize (out);
        start = (start + chunk) % clean.size();
    }
    state.SetItemsProcessed (state.iterations() * chunk);
}
// Args: selected type, drive x 100 (0.5 is GAIN 0.5; 5.0 is full GAIN).
BENCHMARK (BM_GainStageF8)->Args ({ 1, 50 })->Args ({ 1, 500 })->Args ({ 2, 50 })->Args ({ 1, 1 });

static void BM_DcBlocker (benchmark::State& state)
{
    constexpr int chunk = 16;
    DcBlocker blocker;
    double in[chunk], out[chunk];
    for (int i = 0; i < chunk; ++i)
        in[i] = 0.01 * i;
    for (auto _ : state)
    {
        blocker.updateCoefficients (48000.0);
        blocker.process (in, out, chunk);
        benchmark::DoNotOptimize (out);
    }
    state.SetItemsProcessed (state.iterations() * chunk);
}
BENCHMARK (BM_DcBlocker);
