// What a user pays at the plug-in level: the processor as hosts load it, with its real engines and
// built-in cabinets, each instance reading and writing a temporary documents folder of its own.
#include "KelvornAudioProcessor.h"
#include "../../tests/processor/TestFiles.h"
#include "../ThreadTime.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void setParameter (KelvornAudioProcessor& processor, int index, float value)
{
    processor.parameters[static_cast<size_t> (index)]->setValueNotifyingHost (value);
}
} // namespace

// Construction (engines, parameters, default cabinet, settings and folders) and destruction. The
// folders exist after the first instance, as they do for every instance but a user's very first.
static void BM_ProcessorCreate (benchmark::State& state)
{
    const TemporaryFolder documents;
    for (auto _ : state)
    {
        auto processor = std::make_unique<KelvornAudioProcessor> (documents.get());
        benchmark::DoNotOptimize (processor.get());
    }
}
BENCHMARK (BM_ProcessorCreate)->Unit (benchmark::kMillisecond);

// The first prepareToPlay of a fresh instance: every parameter is pushed again at the new rate.
// Only the call itself is timed.
static void BM_ProcessorFirstPrepare (benchmark::State& state)
{
    const TemporaryFolder documents;
    for (auto _ : state)
    {
        auto processor = std::make_unique<KelvornAudioProcessor> (documents.get());
        const auto start = std::chrono::steady_clock::now();
        processor->prepareToPlay (sampleRate, blockSize);
        state.SetIterationTime (secondsSince (start));
    }
}
BENCHMARK (BM_ProcessorFirstPrepare)->UseManualTime()->Unit (benchmark::kMillisecond);

// A cabinet change from the host, alternating between 1x12 and 4x10: what the calling thread pays
// (argument 0; the worker reads and prepares the response), and the time until both engines hold
// the new response (argument 1: the change, then waiting for the worker and the hand-over).
static void BM_ProcessorCabinetChange (benchmark::State& state)
{
    const TemporaryFolder documents;
    KelvornAudioProcessor processor (documents.get());
    processor.prepareToPlay (sampleRate, blockSize);
    const bool untilHeld = state.range (0) != 0;

    bool second = false;
    for (auto _ : state)
    {
        setParameter (processor, ParameterIndex::cabinet, second ? 3.0f / 7.0f : 0.0f);
        if (untilHeld)
            processor.waitForCabinet();
        second = ! second;
    }
    processor.waitForCabinet();
    state.SetLabel (untilHeld ? "until the engines hold it" : "the call");
}
BENCHMARK (BM_ProcessorCabinetChange)->ArgName ("until_held")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// processBlock per sample (per channel) on stereo 512-sample blocks at 48000 Hz: default settings
// (argument 0) and with the boost on (argument 1). Each block starts from the same input, as a
// host refills its buffer.
static void BM_ProcessorProcessBlock (benchmark::State& state)
{
    const TemporaryFolder documents;
    KelvornAudioProcessor processor (documents.get());
    processor.prepareToPlay (sampleRate, blockSize);
    if (state.range (0) != 0)
        setParameter (processor, ParameterIndex::boostEnable, 1.0f);

    juce::AudioBuffer<float> input (2, blockSize);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (channel, i, 0.25f * static_cast<float> (std::sin (0.05 * static_cast<double> (i) + channel)));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::DoNotOptimize (buffer.getReadPointer (1));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    // Seconds per sample, shown with an SI prefix (n for ns).
    state.counters["per_sample"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel (state.range (0) != 0 ? "boost on" : "defaults");
}
BENCHMARK (BM_ProcessorProcessBlock)->ArgName ("boost")->Arg (0)->Arg (1);

// How long the audio thread is held up while the cabinet changes. An audio thread runs 64-sample
// stereo blocks every 1.33 ms (48000 Hz) under the callback lock, as the wrappers do, at real-time
// priority where the system grants it, while the cabinet alternates between 1x12 and 4x10 eight
// times, 25 ms apart: set from another thread (argument 1) or on the audio thread before a block
// (argument 2), as VST3 and LV2 hosts deliver automation; argument 0 makes no change, for the
// machine's own noise. An iteration's time is its longest block, lock wait and parameter change
// included. Counters over all iterations: the longest block by the clock and by the thread's own
// processor time (which a busy machine's preemption does not inflate), the 99.9th percentile and
// the blocks longer than a block's 1.33 ms.
static void BM_ProcessorAudioWaitDuringCabinetChanges (benchmark::State& state)
{
    constexpr int audioBlock = 64;
    constexpr int changes = 8;
    constexpr auto spacing = std::chrono::milliseconds (25);
    constexpr double blockSeconds = audioBlock / sampleRate;
    const auto mode = state.range (0);
    const bool fromAudioThread = mode == 2;

    const TemporaryFolder documents;
    KelvornAudioProcessor processor (documents.get());
    processor.setRateAndBufferSizeDetails (sampleRate, audioBlock);
    processor.prepareToPlay (sampleRate, audioBlock);

    juce::AudioBuffer<float> buffer (2, audioBlock);
    juce::MidiBuffer midi;
    std::vector<double> durations;
    durations.reserve (1 << 22);
    double worstCpu = 0.0;

    for (auto _ : state)
    {
        std::atomic<int> changesMade { 0 };
        std::atomic<bool> changeWanted { false };
        std::atomic<bool> settling { false };
        double worst = 0.0;

        std::thread audio ([&]
        {
            sched_param priority {};
            priority.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
            pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority); // a host's audio thread; ignored if refused

            bool second = false;
            auto deadline = std::chrono::steady_clock::now();
            while (! settling)
            {
                deadline += std::chrono::microseconds (1333);
                std::this_thread::sleep_until (deadline);
                buffer.clear();
                buffer.setSample (0, 0, 0.5f);
                const auto start = std::chrono::steady_clock::now();
                const double cpuStart = threadSeconds();
                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    if (fromAudioThread && changeWanted.exchange (false))
                    {
                        setParameter (processor, ParameterIndex::cabinet, second ? 3.0f / 7.0f : 0.0f);
                        second = ! second;
                        ++changesMade;
                    }
                    processor.processBlock (buffer, midi);
                }
                const double took = secondsSince (start);
                worstCpu = std::max (worstCpu, threadSeconds() - cpuStart);
                worst = std::max (worst, took);
                if (durations.size() < durations.capacity())
                    durations.push_back (took);
            }
        });

        bool second = false;
        for (int i = 0; i < changes; ++i)
        {
            std::this_thread::sleep_for (spacing);
            if (fromAudioThread)
            {
                changeWanted = true;
            }
            else if (mode == 1)
            {
                setParameter (processor, ParameterIndex::cabinet, second ? 3.0f / 7.0f : 0.0f);
                second = ! second;
            }
        }
        // Long enough for the last change to reach the engines.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        settling = true;
        audio.join();
        state.SetIterationTime (worst);
    }

    std::sort (durations.begin(), durations.end());
    const auto late = durations.end() - std::upper_bound (durations.begin(), durations.end(), blockSeconds);
    state.counters["longest_block_ms"] = durations.empty() ? 0.0 : durations.back() * 1000.0;
    state.counters["longest_block_cpu_ms"] = worstCpu * 1000.0;
    state.counters["p99.9_ms"] = durations.empty() ? 0.0 : durations[durations.size() * 999 / 1000] * 1000.0;
    state.counters["late_blocks"] = static_cast<double> (late);
    state.counters["blocks"] = static_cast<double> (durations.size());
    state.SetLabel (mode == 0 ? "no change" : mode == 1 ? "changes from another thread" : "changes on the audio thread");
}
BENCHMARK (BM_ProcessorAudioWaitDuringCabinetChanges)->ArgName ("changes")->Arg (0)->Arg (1)->Arg (2)->UseManualTime()->Iterations (5)->Unit (benchmark::kMicrosecond);
