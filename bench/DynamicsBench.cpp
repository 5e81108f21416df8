#include "DynamicsSection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Dynamics cost per input sample at 48000 Hz: the three types run on every chunk. The level
// decides whether the compressor needs its pow (above the knee) or only its log10.
static void BM_DynamicsSection (benchmark::State& state)
{
    const double amplitude = static_cast<double> (state.range (0)) / 1000.0;
    constexpr int chunk = 16;
    constexpr double fs = 48000.0;

    DynamicsSection section;
    section.setSampleRate (fs);
    section.setControls (0.5, 0.5);
    section.updateFeedbackLimiter();
    section.updateClipLimiter();
    section.updateKneeCompressor();
    section.reset();
    DynamicsWeights weights;
    weights.type2.target = weights.type2.current = 1.0;

    std::vector<double> source (4800);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = amplitude * std::sin (2.0 * 3.141592653589793 * 110.0 * static_cast<double> (i) / fs);
    double buffer[chunk];

    size_t start = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < chunk; ++i)
            buffer[i] = source[start + static_cast<size_t> (i)];
        section.process (buffer, chunk, weights);
        benchmark::DoNotOptimize (buffer);
        start = (start + chunk) % source.size();
    }
    state.SetItemsProcessed (state.iterations() * chunk);
}
// Arg: sine amplitude x 1000 (0.01 stays below the -26 dB knee, 0.5 is compressed).
BENCHMARK (BM_DynamicsSection)->Arg (10)->Arg (500);
