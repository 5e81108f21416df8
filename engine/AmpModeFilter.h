#pragma once

#include "BiquadSection.h"
#include "SampleHistory.h"

#include <atomic>
#include <cstdint>

/** The amplifier voicings: five paths run on every chunk and are summed by gliding weights;
    the mode only sets the weight targets (path m at m + 1 for modes 1..4, else path 0 at 1).
      path 0 and 2: the input;  path 1: two resonant low-passes (4.6 kHz, 6.1 kHz);
      path 3: +6 dB peak at 60 Hz and +6 dB first-order shelf above 2 kHz;
      path 4: a fixed fourth-order mid scoop, defined in samples, so it scales with the rate.

    Paths 1 and 3 stop running while their weight is idle and are brought back by a replay of the
    recent input, as the gain stage's circuits are; their filters only change with the rate. Path 4
    always runs: a pole very close to 1 gives it a memory no replay could rebuild. */
class AmpModeFilter
{
public:
    static constexpr int numPaths = 5;
    static constexpr int numSections = 4;
    static constexpr int maxChunk = 16;

    AmpModeFilter() noexcept;

    /** Stopped paths are brought up to date first, with the filters of the rate they missed. */
    void setSampleRate (double newRate) noexcept;
    /** Any thread; heard after the next updateAmpModeFilters. */
    void setMode (int newMode) noexcept { mode.store (newMode); }
    int getMode() const noexcept { return mode.load(); }
    /** Section coefficients from the rate and weight targets from the mode. */
    void updateAmpModeFilters() noexcept;
    /** Clears the weight currents, section states and path 4's history; coefficients stay. */
    void reset() noexcept;
    /** 1 <= numSamples <= maxChunk; out may equal in. */
    void process (const double* in, double* out, int numSamples) noexcept;
    /** Runs every path on every chunk, as a reference. */
    void setRunEveryPath (bool everyPath) noexcept { runEveryPath = everyPath; }
    /** Whether filtered path 1 or 3 ran on the last chunk. */
    bool isRunning (int path) const noexcept { return activity[path == 1 ? 0 : 1].running; }

    double getSampleRate() const noexcept { return sampleRate; }
    double getWeightTarget (int path) const noexcept { return weightTargets[path]; }
    double getWeight (int path) const noexcept { return weights[path]; }
    /** index 0..3 for sections 1..4. */
    const BiquadSection& getSection (int index) const noexcept { return sections[index]; }

private:
    static constexpr int historySize = 32768;

    struct PathActivity
    {
        int path;                   // 1 (sections 1 and 2) or 3 (sections 3 and 4)
        bool running = false;
        std::int64_t stoppedAt = 0; // history index at which its states were last current
        int warmupSamples = 0;      // 0: never stops at this rate
    };

    double scoopSample (double x) noexcept;
    void bringBack (PathActivity& activity) noexcept;

    double glideCoefficient = 0.0;
    double weightTargets[numPaths] {};
    double weights[numPaths] {};
    BiquadSection sections[numSections];
    double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0;
    double y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0;
    std::atomic<std::int32_t> mode { 0 };
    double sampleRate = 48000.0;
    ChunkGlide chunkGlide;
    bool runEveryPath = false;
    PathActivity activity[2] { { 1 }, { 3 } };
    SampleHistory<historySize> history;
};
