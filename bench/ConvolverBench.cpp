#include "PartitionedConvolver.h"

#include <juce_dsp/juce_dsp.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

// Cost per sample of one 2048-tap convolution, for 16- and 512-sample calls: the engine's
// partitioned convolver against a direct-form FIR and JUCE's zero-latency convolution, all loaded
// with the same response in the same run.

namespace
{
constexpr int responseTaps = 2048;

std::vector<double> benchResponse()
{
    std::mt19937 generator (17u);
    std::normal_distribution<double> noise;
    std::vector<double> h (responseTaps);
    for (int i = 0; i < responseTaps; ++i)
        h[static_cast<size_t> (i)] = 0.1 * noise (generator) * std::exp (-i / 500.0);
    return h;
}

std::vector<double> benchInput (int n)
{
    std::vector<double> x (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t> (i)] = 0.3 * std::sin (0.013 * i) + 0.1 * std::sin (0.31 * i);
    return x;
}

/** Direct form, vectorised across the outputs of a call: each output sums its taps in order. */
class DirectFir
{
public:
    explicit DirectFir (std::vector<double> taps) : h (std::move (taps)), line (h.size() - 1, 0.0) {}

    void process (const double* in, double* out, int n)
    {
        const size_t history = h.size() - 1;
        line.resize (history + static_cast<size_t> (n));
        std::copy (in, in + n, line.begin() + static_cast<long> (history));
        for (int i = 0; i < n; ++i)
            out[i] = 0.0;
        for (size_t j = 0; j < h.size(); ++j)
        {
            const double tap = h[j];
            const double* x = line.data() + history - j;
            for (int i = 0; i < n; ++i)
                out[i] += tap * x[i];
        }
        std::copy (line.begin() + n, line.begin() + n + static_cast<long> (history), line.begin());
    }

private:
    std::vector<double> h;
    std::vector<double> line;
};
} // namespace

static void BM_PartitionedConvolver (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const auto h = benchResponse();
    auto convolver = std::make_unique<PartitionedConvolver>();
    convolver->loadImpulse (h.data(), responseTaps);
    const auto x = benchInput (blockSize);
    std::vector<double> y (static_cast<size_t> (blockSize));

    for (auto _ : state)
    {
        convolver->process (x.data(), y.data(), blockSize);
        benchmark::DoNotOptimize (y.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_PartitionedConvolver)->Arg (16)->Arg (512);

static void BM_DirectFir (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    DirectFir fir (benchResponse());
    const auto x = benchInput (blockSize);
    std::vector<double> y (static_cast<size_t> (blockSize));
    fir.process (x.data(), y.data(), blockSize); // sizes its line once

    for (auto _ : state)
    {
        fir.process (x.data(), y.data(), blockSize);
        benchmark::DoNotOptimize (y.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_DirectFir)->Arg (16)->Arg (512);

static void BM_JuceConvolution (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const auto h = benchResponse();
    constexpr double rate = 48000.0;

    juce::dsp::Convolution convolution; // zero latency, uniformly partitioned
    juce::AudioBuffer<float> response (1, responseTaps);
    for (int i = 0; i < responseTaps; ++i)
        response.setSample (0, i, static_cast<float> (h[static_cast<size_t> (i)]));
    convolution.loadImpulseResponse (std::move (response), rate, juce::dsp::Convolution::Stereo::no,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    // prepare() installs the most recently loaded response, so nothing is pending on the loader thread.
    convolution.prepare ({ rate, static_cast<juce::uint32> (blockSize), 1 });

    juce::AudioBuffer<float> buffer (1, blockSize);
    auto run = [&] {
        juce::dsp::AudioBlock<float> block (buffer);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    };

    // Check that the response is really active: an impulse must bring back its first taps.
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    run();
    if (convolution.getCurrentIRSize() != responseTaps || convolution.getLatency() != 0
        || std::abs (buffer.getSample (0, 1) - static_cast<float> (h[1])) > 1e-5f)
    {
        state.SkipWithError ("JUCE convolution did not load the response");
        return;
    }

    const auto x = benchInput (blockSize);
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (0, i, static_cast<float> (x[static_cast<size_t> (i)]));
        run();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_JuceConvolution)->Arg (16)->Arg (512);
