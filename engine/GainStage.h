#pragma once

#include "SampleHistory.h"
#include "HardClipper.h"
#include "RcClipper.h"
#include "Shaper.h"
#include "Smoothing.h"

#include <algorithm>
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
    static constexpr int maxChunk = 16;

    GainStage() noexcept
    {
        for (auto& circuit : circuits)
            circuit.reset (false); // stopped until the first chunk
    }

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

    /** Asks for what the next numSamples will write that lies far from the core (see Kelvorn::prefetchBlock). */
    void prefetchBlock (int numSamples) const noexcept
    {
        if (keepsDriven())
            history.prefetchPushes (numSamples);
        if (keepsHighPass())
            highPassHistory.prefetchPushes (numSamples);
    }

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

    void setWarmup (ReplayActivity& circuit, double decayPerSample) noexcept;
    void bringBack (int type) noexcept;
    // Only a stopped circuit's replay reads the histories: circuits 1 and 2 the driven input,
    // circuit 2 its high-pass state as well. The hard clipper has no memory to rebuild.
    bool keepsDriven() const noexcept { return ! circuits[1].running || ! circuits[2].running; }
    bool keepsHighPass() const noexcept { return ! circuits[2].running; }

    double sampleRate = 48000.0;
    // The circuits run at factor x the base rate on each sample followed by factor - 1 zeros, and
    // only each sample's own result is kept: no interpolation or decimation filter.
    int factor = 8;
    ChunkGlide circuitGlide;
    bool runEveryType = false;
    ReplayActivity circuits[3];
    // The driven base-rate input, and the RcClipper's HP1 state from just before each sample: HP1
    // forgets far too slowly to be rebuilt from a short stretch, so it is tracked exactly while its
    // circuit is idle and replays start from it.
    SampleHistory<historySize> history;
    SampleHistory<historySize> highPassHistory;
};

inline void GainStage::process (const double* clean, double* out, int m, double drive,
                         const GainStageWeights& weights, SmoothedValue& level, double a10) noexcept
{
    // The driven samples the circuits see at the base-rate positions; the F - 1 between are zeros.
    double driven[maxChunk];
    for (int i = 0; i < m; ++i)
        driven[i] = clean[i] * drive;

    const SmoothedValue* typeWeights[3] = { &weights.type0, &weights.type1, &weights.type2 };
    for (int type = 0; type < 3; ++type)
        if (circuits[type].follow (runEveryType || isInUse (*typeWeights[type]), history.now()))
            bringBack (type);

    // The circuits fade at their own sample count and rate, which gives the base-rate 30 ms value.
    const double a30 = circuitGlide.get (factor * m, enableGlideSeconds, factor * sampleRate);
    // A stopped circuit adds nothing to the mix.
    double type0Out[maxChunk], type1Out[maxChunk], type2Out[maxChunk];
    double highPassBefore[maxChunk];

    if (circuits[2].running)
        rcClipper.processKept (driven, type2Out, m, factor, a30, highPassBefore);
    else
    {
        rcClipper.enable.glide (a30);
        rcClipper.trackHighPass (driven, m, highPassBefore);
        std::fill (type2Out, type2Out + m, 0.0);
    }

    if (circuits[1].running)
        shaper.processKept (driven, type1Out, m, factor, a30);
    else
    {
        shaper.enable.glide (a30);
        std::fill (type1Out, type1Out + m, 0.0);
    }

    // No memory: only the kept positions need computing.
    if (circuits[0].running)
        hardClipper.process (driven, type0Out, m, a30);
    else
    {
        hardClipper.enable.glide (a30);
        std::fill (type0Out, type0Out + m, 0.0);
    }

    if (keepsDriven())
        history.push (driven, m);
    if (keepsHighPass())
        highPassHistory.push (highPassBefore, m);

    const double w0 = weights.type0.current;
    const double w1 = weights.type1.current;
    const double w2 = weights.type2.current;
    level.glide (a10);
    const double bypass = weights.bypass.current;
    for (int i = 0; i < m; ++i)
    {
        const double mixed = w2 * type2Out[i] + w1 * type1Out[i] + w0 * type0Out[i];
        out[i] = mixed * level.current + clean[i] * bypass;
    }
}

inline void GainStage::bringBack (int type) noexcept
{
    auto& circuit = circuits[type];
    const std::int64_t now = history.now();
    if (type == 0 || now == circuit.stoppedAt)
        return;

    const std::int64_t start = history.replayStart (circuit.stoppedAt, circuit.warmupSamples);
    if (type == 1)
    {
        if (start != circuit.stoppedAt)
            shaper.clearLoopState();
        for (auto index = start; index < now; ++index)
            shaper.advance (history[index], factor);
    }
    else
    {
        if (start != circuit.stoppedAt)
            rcClipper.clearLoopState();
        const double current = rcClipper.getHighPassState();
        // Both histories took every sample since this circuit stopped: count back from their ends.
        rcClipper.setHighPassState (highPassHistory[highPassHistory.now() - (now - start)]);
        for (auto index = start; index < now; ++index)
            rcClipper.advance (history[index], factor);
        rcClipper.setHighPassState (current);
    }
}
