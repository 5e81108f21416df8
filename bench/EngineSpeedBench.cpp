// The engine's cost per channel against the engine of an earlier revision (the baseline), both in
// this process: each iteration hands the same 128-sample block to one engine of each, one after the
// other, and times them separately, so both see the same machine state. The baseline is a module
// built from the revision named by KELVORN_BENCH_BASELINE (see bench/CMakeLists.txt); without it
// only the current engine is timed.
#include "BaselineModule.h"
#include "EngineInputs.h"
#include "KelvornInterface.h"
#include "ThreadTime.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 128;

/** One engine behind plain functions: the current one, or the baseline module's. */
struct EngineApi
{
    void* (*create)();
    void (*destroy) (void*);
    void (*setSampleRate) (void*, double);
    void (*setParameter) (void*, int, double);
    void (*process) (void*, const float*, float*, int);
};

const EngineApi currentApi {
    [] { return static_cast<void*> (createEngine()); },
    [] (void* engine) { delete static_cast<KelvornInterface*> (engine); },
    [] (void* engine, double rate) { static_cast<KelvornInterface*> (engine)->setSampleRate (rate); },
    [] (void* engine, int index, double value) { static_cast<KelvornInterface*> (engine)->setParameter (index, value); },
    [] (void* engine, const float* in, float* out, int n) { static_cast<KelvornInterface*> (engine)->process (in, out, n); },
};

/** The baseline module's functions, or null where none was built or it cannot be loaded. */
const EngineApi* baselineApi()
{
    static const EngineApi loaded {
        baselineFunction<decltype (EngineApi::create)> ("kelvornBaselineCreate"),
        baselineFunction<decltype (EngineApi::destroy)> ("kelvornBaselineDestroy"),
        baselineFunction<decltype (EngineApi::setSampleRate)> ("kelvornBaselineSetSampleRate"),
        baselineFunction<decltype (EngineApi::setParameter)> ("kelvornBaselineSetParameter"),
        baselineFunction<decltype (EngineApi::process)> ("kelvornBaselineProcess"),
    };
    const bool complete = loaded.create && loaded.destroy && loaded.setSampleRate && loaded.setParameter && loaded.process;
    return complete ? &loaded : nullptr;
}

struct Setting
{
    const char* name;
    double rate;
    std::vector<std::pair<int, double>> inputs;
};

// Defaults first, then every type of every section (the defaults are dynamics type 2, tone type 2
// and amp mode 0, the plug-in's as well), the cabinet off and every rate from 44.1 to 192 kHz.
const std::vector<Setting>& settings()
{
    using namespace EngineInput;
    const std::pair<int, double> boost { boostEnable, 1.0 };
    static const std::vector<Setting> table = {
        { "defaults", 48000.0, {} },
        { "boost, gain type 0", 48000.0, { boost, { gainType, 0.0 } } },
        { "boost, gain type 1", 48000.0, { boost, { gainType, 1.0 } } },
        { "boost, gain type 2", 48000.0, { boost, { gainType, 2.0 } } },
        { "dynamics type 0", 48000.0, { { dynamicsType, 0.0 } } },
        { "dynamics type 1", 48000.0, { { dynamicsType, 1.0 } } },
        { "dynamics type 2", 48000.0, { { dynamicsType, 2.0 } } },
        { "tone type 0", 48000.0, { { eqType, 0.0 } } },
        { "tone type 1", 48000.0, { { eqType, 1.0 } } },
        { "tone type 2, bands moved", 48000.0, { { eqType, 2.0 }, { bass, 0.7 }, { eq1, 0.4 }, { eq2, 0.6 }, { treble, 0.3 } } },
        { "amp mode 1", 48000.0, { { ampMode, 1.0 } } },
        { "amp mode 2", 48000.0, { { ampMode, 2.0 } } },
        { "amp mode 3", 48000.0, { { ampMode, 3.0 } } },
        { "amp mode 4", 48000.0, { { ampMode, 4.0 } } },
        { "cabinet off", 48000.0, { { cabinetEnable, 0.0 } } },
        { "defaults, 44.1 kHz", 44100.0, {} },
        { "boost, 44.1 kHz", 44100.0, { boost } },
        { "boost type 1, 44.1 kHz", 44100.0, { boost, { gainType, 1.0 } } },
        { "defaults, 88.2 kHz", 88200.0, {} },
        { "defaults, 96 kHz", 96000.0, {} },
        { "boost, 96 kHz", 96000.0, { boost } },
        { "boost type 1, 96 kHz", 96000.0, { boost, { gainType, 1.0 } } },
        { "defaults, 176.4 kHz", 176400.0, {} },
        { "defaults, 192 kHz", 192000.0, {} },
        { "boost, 192 kHz", 192000.0, { boost } },
        { "boost type 1, 192 kHz", 192000.0, { boost, { gainType, 1.0 } } },
        { "amp mode 3, 192 kHz", 192000.0, { { ampMode, 3.0 } } },
    };
    return table;
}

/** A second of a bass-like line: a few decaying plucks with harmonics, peaks near 0.5. */
std::vector<float> bassLine (double rate)
{
    const auto n = static_cast<size_t> (rate);
    std::vector<float> samples (n);
    const double notes[] = { 41.2, 55.0, 61.7, 73.4 };
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const int note = static_cast<int> (t * 4.0);
        const double since = t - note * 0.25;
        const double f = notes[note % 4];
        const double phase = 2.0 * 3.14159265358979323846 * f * since;
        samples[i] = static_cast<float> (0.5 * std::exp (-6.0 * since)
                                         * (std::sin (phase) + 0.4 * std::sin (2.0 * phase) + 0.2 * std::sin (3.0 * phase)) / 1.6);
    }
    return samples;
}

/** An engine of one kind, set to a setting, deleted with the object. */
class Engine
{
public:
    Engine (const EngineApi& engineApi, const Setting& setting) : api (engineApi), engine (api.create())
    {
        api.setSampleRate (engine, setting.rate);
        for (const auto& [index, value] : setting.inputs)
            api.setParameter (engine, index, value);
    }
    ~Engine() { api.destroy (engine); }
    Engine (const Engine&) = delete;
    Engine& operator= (const Engine&) = delete;

    void process (const float* in, float* out) { api.process (engine, in, out, blockSize); }

    double secondsFor (const float* in, float* out)
    {
        const auto start = std::chrono::steady_clock::now();
        process (in, out);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

private:
    const EngineApi& api;
    void* engine;
};

/** The block at `position` in `input`, which then moves on a block; from the start again where
    too little is left for a whole block. */
const float* nextBlock (const std::vector<float>& input, size_t& position)
{
    if (position + blockSize > input.size())
        position = 0;
    const float* block = input.data() + position;
    position += blockSize;
    return block;
}
} // namespace

// Per-sample cost of one channel, current engine (the reported time) and baseline (counter
// "baseline_ns"), and "speedup" = baseline time / current time.
static void BM_EngineSpeed (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals; // as hosts run the plug-in
    const auto& setting = settings()[static_cast<size_t> (state.range (0))];
    state.SetLabel (setting.name);

    const auto input = bassLine (setting.rate);
    std::vector<float> out (blockSize);
    Engine current (currentApi, setting);
    const auto* api = baselineApi();
    std::unique_ptr<Engine> baseline = api != nullptr ? std::make_unique<Engine> (*api, setting) : nullptr;

    // A second and a half first: weights settle and idle types and paths fall silent (the amp
    // mode's weights take about a second to fade out), as after any change.
    size_t position = 0;
    for (int n = 0; n < static_cast<int> (1.5 * setting.rate) / blockSize; ++n)
    {
        const float* block = nextBlock (input, position);
        current.process (block, out.data());
        if (baseline != nullptr)
            baseline->process (block, out.data());
    }

    double currentSeconds = 0.0, baselineSeconds = 0.0;
    for (auto _ : state)
    {
        const float* block = nextBlock (input, position);
        const double seconds = current.secondsFor (block, out.data());
        benchmark::DoNotOptimize (out.data());
        currentSeconds += seconds;
        state.SetIterationTime (seconds);
        if (baseline != nullptr)
        {
            baselineSeconds += baseline->secondsFor (block, out.data());
            benchmark::DoNotOptimize (out.data());
        }
    }

    const double samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_sample"] = 1e9 * currentSeconds / samples;
    if (baseline != nullptr)
    {
        state.counters["baseline_ns"] = 1e9 * baselineSeconds / samples;
        state.counters["speedup"] = baselineSeconds / currentSeconds;
    }
}
BENCHMARK (BM_EngineSpeed)->DenseRange (0, static_cast<int> (settings().size()) - 1)->UseManualTime()->MinTime (1.0);

namespace
{
std::vector<std::unique_ptr<Engine>> makeEngines (const EngineApi& api, int count)
{
    std::vector<std::unique_ptr<Engine>> engines;
    for (int i = 0; i < count; ++i)
        engines.push_back (std::make_unique<Engine> (api, settings()[0]));
    return engines;
}
} // namespace

// Many tracks: 128 engines at the defaults, each handed the next 128-sample block in turn, against
// one engine handed as many blocks, interleaved round by round and timed in this thread's
// processor time. The current and the baseline engines take turns in stretches of rounds, not
// round by round: otherwise each kind's 128 would find the caches just swept by the other's, which
// is a session of 256 engines. The first rounds of each stretch, which still meet the other kind's
// data, are not timed. The reported time and "many_ns" are per engine-sample for the 128, "one_ns"
// for the single engine, and "growth" = many / one, what sharing the caches with the other engines
// costs; "baseline_growth" is the same for the baseline engine.
static void BM_EngineRoundRobin (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int count = static_cast<int> (state.range (0));
    const auto input = bassLine (48000.0);
    std::vector<float> out (blockSize);
    // Even counts: the convolvers' longest partitions end every other 128-sample block.
    constexpr int untimedRounds = 2, timedRounds = 16;

    struct Kind
    {
        std::vector<std::unique_ptr<Engine>> many, one;
        double manySeconds = 0.0, oneSeconds = 0.0;

        void round (const float* block, float* output, bool timed)
        {
            const double start = threadSeconds();
            for (auto& engine : many)
                engine->process (block, output);
            const double middle = threadSeconds();
            for (size_t i = 0; i < many.size(); ++i)
                one.front()->process (block, output);
            const double end = threadSeconds();
            if (timed)
            {
                manySeconds += middle - start;
                oneSeconds += end - middle;
            }
        }
    };

    std::vector<Kind> kinds;
    kinds.push_back ({ makeEngines (currentApi, count), makeEngines (currentApi, 1) });
    if (const auto* api = baselineApi())
        kinds.push_back ({ makeEngines (*api, count), makeEngines (*api, 1) });

    // Every kind sees the same blocks: each stretch starts where the last iteration's did.
    size_t position = 0;
    auto stretch = [&] (Kind& kind, size_t at, bool timed) {
        for (int r = 0; r < untimedRounds + timedRounds; ++r)
            kind.round (nextBlock (input, at), out.data(), timed && r >= untimedRounds);
        return at;
    };
    for (int settle = 0; settle < 10; ++settle)
    {
        size_t end = position;
        for (auto& kind : kinds)
            end = stretch (kind, position, false);
        position = end;
    }

    std::int64_t rounds = 0;
    for (auto _ : state)
    {
        size_t end = position;
        const double before = kinds[0].manySeconds;
        for (auto& kind : kinds)
            end = stretch (kind, position, true);
        position = end;
        rounds += timedRounds;
        state.SetIterationTime (kinds[0].manySeconds - before);
        benchmark::DoNotOptimize (out.data());
    }

    const double engineSamples = static_cast<double> (rounds) * blockSize * count;
    state.counters["many_ns"] = 1e9 * kinds[0].manySeconds / engineSamples;
    state.counters["one_ns"] = 1e9 * kinds[0].oneSeconds / engineSamples;
    state.counters["growth"] = kinds[0].manySeconds / kinds[0].oneSeconds;
    if (kinds.size() > 1)
    {
        state.counters["baseline_many_ns"] = 1e9 * kinds[1].manySeconds / engineSamples;
        state.counters["baseline_one_ns"] = 1e9 * kinds[1].oneSeconds / engineSamples;
        state.counters["baseline_growth"] = kinds[1].manySeconds / kinds[1].oneSeconds;
    }
}
BENCHMARK (BM_EngineRoundRobin)->ArgName ("engines")->Arg (128)->UseManualTime()->MinTime (2.0);
