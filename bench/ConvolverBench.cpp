#include "BaselineModule.h"
#include "PartitionedConvolver.h"
#include "ThreadTime.h"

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

namespace
{
/** A convolver behind plain functions: the current one, or the baseline module's. */
struct ConvolverApi
{
    void* (*create)();
    void (*destroy) (void*);
    void (*load) (void*, const double*, int);
    void (*process) (void*, const double*, double*, int);
};

const ConvolverApi currentConvolverApi {
    [] { return static_cast<void*> (new PartitionedConvolver()); },
    [] (void* convolver) { delete static_cast<PartitionedConvolver*> (convolver); },
    [] (void* convolver, const double* h, int numTaps) { static_cast<PartitionedConvolver*> (convolver)->loadImpulse (h, numTaps); },
    [] (void* convolver, const double* in, double* out, int n) { static_cast<PartitionedConvolver*> (convolver)->process (in, out, n); },
};

/** The convolver of the baseline engine module (bench/CMakeLists.txt), or null. */
const ConvolverApi* baselineConvolverApi()
{
    static const ConvolverApi loaded {
        baselineFunction<decltype (ConvolverApi::create)> ("kelvornBaselineConvolverCreate"),
        baselineFunction<decltype (ConvolverApi::destroy)> ("kelvornBaselineConvolverDestroy"),
        baselineFunction<decltype (ConvolverApi::load)> ("kelvornBaselineConvolverLoad"),
        baselineFunction<decltype (ConvolverApi::process)> ("kelvornBaselineConvolverProcess"),
    };
    return loaded.create && loaded.destroy && loaded.load && loaded.process ? &loaded : nullptr;
}

/** Convolvers of one kind loaded with the bench response, each run for a 128-sample block in
    16-sample calls (the engine's chunks) in turn. */
struct ConvolverSet
{
    const ConvolverApi& api;
    std::vector<void*> convolvers;
    double seconds = 0.0;

    ConvolverSet (const ConvolverApi& convolverApi, int count, const std::vector<double>& h) : api (convolverApi)
    {
        for (int i = 0; i < count; ++i)
        {
            convolvers.push_back (api.create());
            api.load (convolvers.back(), h.data(), static_cast<int> (h.size()));
        }
    }
    ~ConvolverSet()
    {
        for (auto* convolver : convolvers)
            api.destroy (convolver);
    }
    ConvolverSet (const ConvolverSet&) = delete;
    ConvolverSet& operator= (const ConvolverSet&) = delete;

    void round (const std::vector<double>& x, std::vector<double>& y)
    {
        const double start = threadSeconds();
        for (auto* convolver : convolvers)
            for (size_t i = 0; i < x.size(); i += 16)
                api.process (convolver, x.data() + i, y.data() + i, 16);
        seconds += threadSeconds() - start;
    }
};
} // namespace

// The engine's convolver against the baseline engine's (bench/CMakeLists.txt), side by side: each
// round hands every convolver of each kind the same 128-sample block in 16-sample calls, timed in
// this thread's processor time. With 128 convolvers taking turns, as 128 engines do, the caches
// are shared. "ns_per_sample" per convolver-sample, "baseline_ns" the same for the baseline,
// "speedup" = baseline / current.
static void BM_ConvolverSpeed (benchmark::State& state)
{
    const int count = static_cast<int> (state.range (0));
    const auto h = benchResponse();
    const auto x = benchInput (128);
    std::vector<double> y (x.size());

    ConvolverSet current (currentConvolverApi, count, h);
    const auto* api = baselineConvolverApi();
    std::unique_ptr<ConvolverSet> baseline = api != nullptr ? std::make_unique<ConvolverSet> (*api, count, h) : nullptr;

    for (auto _ : state)
    {
        const double before = current.seconds;
        current.round (x, y);
        state.SetIterationTime (current.seconds - before);
        if (baseline != nullptr)
            baseline->round (x, y);
        benchmark::DoNotOptimize (y.data());
    }

    const double samples = static_cast<double> (state.iterations()) * static_cast<double> (x.size()) * count;
    state.counters["ns_per_sample"] = 1e9 * current.seconds / samples;
    if (baseline != nullptr)
    {
        state.counters["baseline_ns"] = 1e9 * baseline->seconds / samples;
        state.counters["speedup"] = baseline->seconds / current.seconds;
    }
}
BENCHMARK (BM_ConvolverSpeed)->ArgName ("convolvers")->Arg (1)->Arg (128)->UseManualTime()->MinTime (1.0);
