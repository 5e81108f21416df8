#pragma once

#include "SampleHistory.h"
#include "HardClipper.h"
#include "RcClipper.h"
#include "Shaper.h"
#include "Smoothing.h"

#include <cstdint>

/** Smoothed mix weights of the gain stage: the clean bypass path and the three circuits. */
struct GainStageWeights
{
    SmoothedValue bypass, type0, type1, type2;
};

/** The oversampled drive stage. The three circuits are mixed by their weights, so a change of type
    or of BOOSTEN is a crossfade, never a restart.

    A circuit whose weight has faded below anything audible stops running (its enable gain still
    glides, and the RcClipper's slow first high-pass is still tracked exactly). When it is wanted
    again it is first run over the driven input it missed, from the ring of recent input: exactly
    when it stopped no longer ago than its warm-up length, otherwise over the last warm-up length
    from a cleared loop, which is long enough for any difference in its state to have faded far
    below the output's resolution. runEveryType keeps all three running, as a reference. */
class GainStage
{
public:
    static constexpr double enableGlideSeconds = 0.03;

    /** Stores the base rate and the oversampling factor; coefficients follow from the update calls.
        Idle circuits are brought up to date first, at the rate their missed input was driven at. */
    void setRate (double sampleRate, int oversamplingFactor) noexcept;
    void updateShaper() noexcept;
    void updateRcClipper() noexcept;
    void enableCircuits() noexcept;
    void reset() noexcept;
    void setRunEveryType (bool everyType) noexcept { runEveryType = everyType; }

    /** clean: the DC-blocked chunk (at most 16 samples); out: the stage result. The stage glides
        `level` itself with the 10 ms coefficient a10. */
    void process (const double* clean, double* out, int numSamples, double drive,
                  const GainStageWeights& weights, SmoothedValue& level, double a10) noexcept;

    int getOversamplingFactor() const noexcept { return factor; }
    /** Whether circuit 0, 1 or 2 ran on the last chunk. */
    bool isRunning (int type) const noexcept { return circuits[type].running; }
    /** Base-rate samples a circuit is run over when it comes back; 0 when it never stops. */
    int getWarmupSamples (int type) const noexcept { return circuits[type].warmupSamples; }

    HardClipper hardClipper;
    Shaper shaper;
    RcClipper rcClipper;

private:
    static constexpr int historySize = 16384; // base-rate samples

    struct CircuitActivity
    {
        bool running = false;
        std::int64_t stoppedAt = 0; // history index at which its state was last current
        int warmupSamples = 0;      // 0: the circuit has no memory to rebuild
        bool neverStops = true;     // its memory outlasts the history at this rate, or no rate was set yet
    };

    void setWarmup (CircuitActivity& circuit, double decayPerSample) noexcept;
    void bringBack (int type) noexcept;

    double sampleRate = 48000.0;
    // The circuits run at factor x the base rate on each sample followed by factor - 1 zeros, and
    // only each sample's own result is kept: no interpolation or decimation filter.
    int factor = 8;
    ChunkGlide circuitGlide;
    bool runEveryType = false;
    CircuitActivity circuits[3];
    // The driven base-rate input, and beside it the RcClipper's HP1 state from just before each
    // sample: HP1 forgets far too slowly to be rebuilt from a short stretch, so it is tracked
    // exactly while its circuit is idle and replays start from it.
    SampleHistory<historySize> history;
    SampleHistory<historySize> highPassHistory;
};
