#pragma once

#include "BiquadSection.h"
#include "SampleHistory.h"
#include "Smoothing.h"

#include <atomic>
#include <cstdint>

/** The amplifier voicings: five paths run on every chunk and are summed by gliding weights;
    the mode only sets the weight targets (path m at m + 1 for modes 1..4, else path 0 at 1).
      path 0 and 2: the input;  path 1: two resonant low-passes (4.6 kHz, 6.1 kHz);
      path 3: +6 dB peak at 60 Hz and +6 dB first-order shelf above 2 kHz;
      path 4: a fixed fourth-order mid scoop, defined in samples, so it scales with the rate.

    A filtered path (1, 3, 4) whose weight has faded out stops running and, when it is wanted again,
    is first run over the input it missed, as the gain stage's circuits are: exactly from where it
    stopped when that lies within its warm-up length, else over the warm-up length from a cleared
    state. Modes 0 and 2 thus run no filter at all. runEveryType keeps every path running. */
class AmpModeFilter
{
public:
    static constexpr int numPaths = 5;
    static constexpr int numSections = 4;
    static constexpr int maxChunk = 16;
    static constexpr double weightGlideSeconds = 0.03;

    AmpModeFilter() noexcept;

    /** Idle paths are brought up to date first: what they missed ran at the old rate. */
    void setSampleRate (double newRate) noexcept;
    void setRunEveryType (bool everyType) noexcept { runEveryType = everyType; }
    /** Any thread; heard after the next updateAmpModeFilters. */
    void setMode (int newMode) noexcept { mode.store (newMode); }
    int getMode() const noexcept { return mode.load(); }
    /** Section coefficients from the rate and weight targets from the mode. */
    void updateAmpModeFilters() noexcept;
    /** Clears the weight currents, section states and path 4's history; coefficients stay. */
    void reset() noexcept;
    /** 1 <= numSamples <= maxChunk; out may equal in. */
    void process (const double* in, double* out, int numSamples) noexcept;

    /** Asks for what the next numSamples will write that lies far from the core (see Kelvorn::prefetchBlock). */
    void prefetchBlock (int numSamples) const noexcept
    {
        if (keepsHistory())
            history.prefetchPushes (numSamples);
    }

    double getSampleRate() const noexcept { return sampleRate; }
    double getWeightTarget (int path) const noexcept { return weightTargets[path]; }
    double getWeight (int path) const noexcept { return weights[path]; }
    /** index 0..3 for sections 1..4. */
    const BiquadSection& getSection (int index) const noexcept { return sections[index]; }
    /** Whether path 0..4 ran on the last chunk; the unfiltered paths 0 and 2 always count. */
    bool isRunning (int path) const noexcept { return activity[path].running; }
    /** Samples a filtered path is run over when it comes back; 0 when it never stops at this rate. */
    int getWarmupSamples (int path) const noexcept { return activity[path].warmupSamples; }

private:
    static constexpr int historySize = 16384;
    // Largest pole magnitude of the scoop's recursion (a real root, 0.99106819...).
    static constexpr double scoopDecayPerSample = 0.99107;

    double scoopSample (double x) noexcept;
    /** Path 1, 3 or 4 over a chunk, states flushed as after every chunk. */
    void runPath (int path, const double* in, double* out, int numSamples) noexcept;
    void bringBack (int path) noexcept;
    void clearPath (int path) noexcept;
    /** How slowly a difference in path 1, 3 or 4's state fades, with sections designed for a rate. */
    static double decayPerSample (const BiquadSection* designed, int path) noexcept;
    /** Only a stopped path's replay reads the history. */
    bool keepsHistory() const noexcept { return ! (activity[1].running && activity[3].running && activity[4].running); }

    double glideCoefficient = 0.0;
    double weightTargets[numPaths] {};
    double weights[numPaths] {};
    BiquadSection sections[numSections];
    double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0;
    double y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0;
    std::atomic<std::int32_t> mode { 0 };
    double sampleRate = 48000.0;
    ChunkGlide chunkGlide;
    bool runEveryType = false;
    ReplayActivity activity[numPaths]; // paths 0 and 2 never stop
    SampleHistory<historySize> history;
};

inline double AmpModeFilter::scoopSample (double x) noexcept
{
    // Fixed in samples: the dip sits near 950 Hz at 48 kHz and moves with the rate. The last
    // output's term comes last, so that one multiply-add leads from one sample to the next.
    const double earlier = -0.996349 * x + 3.421562 * x1 - 4.385436 * x2 + 2.483891 * x3 - 0.523866 * x4
                           - 2.490152 * y2 + 0.783382 * y3 - 0.021208 * y4;
    const double y = earlier + 2.727883 * y1;
    x4 = x3;
    x3 = x2;
    x2 = x1;
    x1 = x;
    y4 = y3;
    y3 = y2;
    y2 = y1;
    y1 = y;
    return y;
}

inline void AmpModeFilter::runPath (int path, const double* in, double* out, int numSamples) noexcept
{
    if (path == 1)
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = sections[1].processSample (sections[0].processSample (in[i]));
        sections[0].flushStates();
        sections[1].flushStates();
    }
    else if (path == 3)
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = sections[3].processSample (sections[2].processSample (in[i]));
        sections[2].flushStates();
        sections[3].flushStates();
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = scoopSample (in[i]);
    }
}

inline void AmpModeFilter::process (const double* in, double* out, int numSamples) noexcept
{
    glideCoefficient = chunkGlide.get (numSamples, weightGlideSeconds, sampleRate);

    for (const int path : { 1, 3, 4 })
        if (activity[path].follow (runEveryType || isInUse (weightTargets[path], weights[path]), history.now()))
            bringBack (path);
    if (keepsHistory())
        history.push (in, numSamples);

    // A stopped path adds nothing to the mix.
    double lowPassed[maxChunk] {};
    double voiced[maxChunk] {};
    double scooped[maxChunk] {};
    if (activity[1].running && activity[3].running && activity[4].running)
    {
        // One pass for all paths: each filter still sees its inputs in order, so the results are
        // those of a pass per filter, while the independent paths overlap.
        BiquadSection running[numSections];
        for (int index = 0; index < numSections; ++index)
            running[index] = sections[index];
        for (int i = 0; i < numSamples; ++i)
        {
            const double x = in[i];
            lowPassed[i] = running[1].processSample (running[0].processSample (x));
            voiced[i] = running[3].processSample (running[2].processSample (x));
            scooped[i] = scoopSample (x);
        }
        for (int index = 0; index < numSections; ++index)
        {
            running[index].flushStates();
            sections[index] = running[index];
        }
    }
    else
    {
        if (activity[1].running)
            runPath (1, in, lowPassed, numSamples);
        if (activity[3].running)
            runPath (3, in, voiced, numSamples);
        if (activity[4].running)
            runPath (4, in, scooped, numSamples);
    }

    for (int path = 0; path < numPaths; ++path)
        weights[path] += (weightTargets[path] - weights[path]) * glideCoefficient;

    for (int i = 0; i < numSamples; ++i)
        out[i] = in[i] * weights[0] + lowPassed[i] * weights[1] + in[i] * weights[2]
                 + voiced[i] * weights[3] + scooped[i] * weights[4];
}

inline void AmpModeFilter::bringBack (int path) noexcept
{
    auto& track = activity[path];
    const std::int64_t now = history.now();
    if (now == track.stoppedAt)
        return;

    const std::int64_t start = history.replayStart (track.stoppedAt, track.warmupSamples);
    if (start != track.stoppedAt)
        clearPath (path);

    double ignored[maxChunk];
    history.replayFrom<maxChunk> (start, [this, path, &ignored] (const double* chunk, int n) { runPath (path, chunk, ignored, n); });
}

inline void AmpModeFilter::clearPath (int path) noexcept
{
    if (path == 1 || path == 3)
    {
        sections[path - 1].clearStates();
        sections[path].clearStates();
    }
    else
    {
        x1 = x2 = x3 = x4 = 0.0;
        y1 = y2 = y3 = y4 = 0.0;
    }
}
