// What one more instance costs a session: the built VST3 and LV2 plug-ins loaded through JUCE's own
// hosts as a DAW loads them (one format manager, the description found once, then
// createPluginInstance and prepareToPlay per track), while the instances made before stay alive.
// Run it with an empty /opt of its own (scripts/bench.sh does), since the plug-in reads /opt.
//
// KELVORN_BENCH_VST3 and KELVORN_BENCH_LV2 name other bundles to measure (an earlier build, for a
// before-and-after table); the LV2 bundle is copied into a temporary HOME, where JUCE's host looks.
#include "FindPlugin.h"
#include "TemporaryLv2Home.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int extraInstances = 24;

juce::String bundlePath (Format format)
{
    const char* chosen = std::getenv (format == Format::vst3 ? "KELVORN_BENCH_VST3" : "KELVORN_BENCH_LV2");
    if (chosen != nullptr && *chosen != 0)
        return chosen;
    return format == Format::vst3 ? KELVORN_VST3_BUNDLE : KELVORN_LV2_BUNDLE;
}

/** Processor time of the whole process (every thread, the plug-in's cabinet worker too). */
double processSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1e-9;
}

/** Resident bytes of this process, from /proc/self/statm. */
double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE));
}

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

/** What one more track costs, split into loading (createPluginInstance) and preparing. */
struct Timings
{
    double load = 0.0;
    double prepare = 0.0;
};

std::unique_ptr<juce::AudioPluginInstance> loadAndPrepare (juce::AudioPluginFormatManager& formats, const juce::PluginDescription& description,
                                                           Timings& timings)
{
    juce::String error;
    const auto start = Clock::now();
    auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
    timings.load += secondsSince (start);
    if (instance != nullptr)
    {
        const auto prepareStart = Clock::now();
        instance->prepareToPlay (sampleRate, blockSize);
        timings.prepare += secondsSince (prepareStart);
    }
    return instance;
}

/** One more track; a function of its own, so a profiler can count this part alone
    (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*addInstance*'). */
__attribute__ ((noinline)) void addInstance (std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances, juce::AudioPluginFormatManager& formats,
                                             const juce::PluginDescription& description, Timings& timings)
{
    instances.push_back (loadAndPrepare (formats, description, timings));
}

/** Every instance from `from` on plays one second of a low tone, as a session's tracks do once it runs. */
void playOneSecond (std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances, size_t from)
{
    for (size_t n = from; n < instances.size(); ++n)
    {
        auto& instance = instances[n];
        juce::AudioBuffer<float> buffer (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < static_cast<int> (sampleRate); done += blockSize)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.3f * std::sin (0.01f * static_cast<float> (done + i)));
            instance->processBlock (buffer, midi);
        }
    }
}
} // namespace

// Each iteration loads and prepares one more instance (timed), after a first instance that pays
// for what a process sets up once. Counters: the resident memory each extra instance adds (the
// growth over all of them, divided by their number), prepared and then after a second of playing;
// the time per instance split into loading and preparing, and the processor time all threads
// spent on it (a busy machine delays the hand-overs between threads, not this). Run one format per process
// (--benchmark_filter=lv2:0, lv2:1): memory the first format's instances freed would otherwise
// serve the second's.
static void BM_ExtraInstance (benchmark::State& state)
{
    const auto format = static_cast<Format> (state.range (0));
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    const auto description = findPlugin (formats, format, format == Format::vst3 ? bundlePath (format) : KELVORN_LV2_URI);
    if (description == nullptr)
    {
        state.SkipWithError ("the plug-in was not found");
        return;
    }

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    Timings first;
    instances.push_back (loadAndPrepare (formats, *description, first));
    const double residentBefore = residentBytes();
    const double processBefore = processSeconds();
    Timings timings;

    for (auto _ : state)
    {
        const auto before = timings;
        addInstance (instances, formats, *description, timings);
        state.SetIterationTime (timings.load + timings.prepare - before.load - before.prepare);
        if (instances.back() == nullptr)
        {
            state.SkipWithError ("an instance did not load");
            return;
        }
    }

    const double added = static_cast<double> (instances.size() - 1);
    const double megabytes = 1024.0 * 1024.0;
    state.counters["resident_MB_per_instance"] = (residentBytes() - residentBefore) / added / megabytes;
    state.counters["load_ms"] = timings.load / added * 1000.0;
    state.counters["prepare_ms"] = timings.prepare / added * 1000.0;
    state.counters["process_cpu_ms"] = (processSeconds() - processBefore) / added * 1000.0;

    // Also counted: what processing touches later (delay lines, convolution state).
    playOneSecond (instances, 1); // the first is not counted
    state.counters["resident_MB_per_instance_playing"] = (residentBytes() - residentBefore) / added / megabytes;
    state.SetLabel (format == Format::vst3 ? "VST3" : "LV2");
    instances.clear();
}
BENCHMARK (BM_ExtraInstance)->ArgName ("lv2")->Arg (0)->Arg (1)->UseManualTime()->Iterations (extraInstances)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    const TemporaryLv2Home home (juce::File (bundlePath (Format::lv2))); // before JUCE's LV2 host first looks at ~/.lv2
    if (! home.copied)
        return 1;

    const juce::ScopedJuceInitialiser_GUI messageThread;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
