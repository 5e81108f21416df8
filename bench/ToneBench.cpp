#include "AmpModeFilter.h"
#include "EqStage.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Cost per sample of the tone section and the amplifier-mode filter at 48000 Hz, in the engine's
// 16-sample chunks, with JUCE's IIR filter running as many biquads as a plain-cascade reference.

namespace
{
constexpr int chunk = 16;
constexpr int blockChunks = 64; // 1024 samples per iteration

std::vector<double> probe()
{
    std::vector<double> in (chunk * blockChunks);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.25 * std::sin (0.013 * static_cast<double> (i));
    return in;
}

ToneWeights weightsFor (int selected)
{
    ToneWeights weights;
    weights.type0.current = selected == 0 ? 1.0 : 0.0;
    weights.type1.current = selected == 1 ? 1.0 : 0.0;
    weights.type2.current = selected == 2 ? 1.0 : 0.0;
    return weights;
}
} // namespace

// All three tone types run whatever EQT selects, so the cost does not depend on the selection.
static void BM_ToneSection (benchmark::State& state)
{
    EqStage stage;
    stage.setBands (0.8, 0.3, 0.6, 0.7);
    stage.updateFourBandEq();
    stage.updateSweepEq();
    stage.updateBandSplitFilter();
    const auto weights = weightsFor (static_cast<int> (state.range (0)));
    const auto in = probe();
    double out[chunk];

    for (auto _ : state)
        for (int c = 0; c < blockChunks; ++c)
        {
            stage.process (in.data() + c * chunk, out, chunk, weights);
            benchmark::DoNotOptimize (out);
        }
    state.SetItemsProcessed (state.iterations() * chunk * blockChunks);
}
BENCHMARK (BM_ToneSection)->Arg (0)->Arg (2);

template <typename Type, void (Type::*update)() noexcept>
static void BM_ToneType (benchmark::State& state)
{
    Type type;
    type.setBands (0.8, 0.3, 0.6, 0.7);
    (type.*update)();
    const auto in = probe();
    double out[chunk];

    for (auto _ : state)
        for (int c = 0; c < blockChunks; ++c)
        {
            type.process (in.data() + c * chunk, out, chunk);
            benchmark::DoNotOptimize (out);
        }
    state.SetItemsProcessed (state.iterations() * chunk * blockChunks);
}
BENCHMARK_TEMPLATE (BM_ToneType, BandSplitFilter, &BandSplitFilter::updateBandSplitFilter)->Name ("BM_ToneType/BandSplitFilter");
BENCHMARK_TEMPLATE (BM_ToneType, SweepEq, &SweepEq::updateSweepEq)->Name ("BM_ToneType/SweepEq");
BENCHMARK_TEMPLATE (BM_ToneType, FourBandEq, &FourBandEq::updateFourBandEq)->Name ("BM_ToneType/FourBandEq");

// Five paths on every chunk whatever the mode.
static void BM_AmpModeFilter (benchmark::State& state)
{
    AmpModeFilter filter;
    filter.setMode (static_cast<int> (state.range (0)));
    filter.updateAmpModeFilters();
    const auto in = probe();
    double out[chunk];

    for (auto _ : state)
        for (int c = 0; c < blockChunks; ++c)
        {
            filter.process (in.data() + c * chunk, out, chunk);
            benchmark::DoNotOptimize (out);
        }
    state.SetItemsProcessed (state.iterations() * chunk * blockChunks);
}
BENCHMARK (BM_AmpModeFilter)->Arg (4);

// Reference: ten JUCE biquads per sample, as many sections as the tone section runs.
static void BM_JuceBiquadCascade (benchmark::State& state)
{
    const int sections = static_cast<int> (state.range (0));
    std::vector<juce::dsp::IIR::Filter<double>> filters (static_cast<size_t> (sections));
    for (auto& f : filters)
        f.coefficients = juce::dsp::IIR::Coefficients<double>::makePeakFilter (48000.0, 400.0, 0.7, 1.5);
    const auto in = probe();
    double out[chunk];

    for (auto _ : state)
        for (int c = 0; c < blockChunks; ++c)
        {
            for (int i = 0; i < chunk; ++i)
            {
                double x = in[static_cast<size_t> (c * chunk + i)];
                for (auto& f : filters)
                    x = f.processSample (x);
                out[i] = x;
            }
            benchmark::DoNotOptimize (out);
        }
    state.SetItemsProcessed (state.iterations() * chunk * blockChunks);
}
BENCHMARK (BM_JuceBiquadCascade)->Arg (10)->Arg (4);
