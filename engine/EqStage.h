#pragma once

#include "BandSplitFilter.h"
#include "FourBandEq.h"
#include "Smoothing.h"
#include "SweepEq.h"

#include <algorithm>
#include <cstdint>

struct ToneWeights
{
    SmoothedValue type0, type1, type2;
};

/** The tone section: band-split filter (type 0), sweep EQ (type 1) and four-band EQ (type 2),
    mixed by their weights, so that a change of type is a crossfade of running filters.

    The band-split filter stops while its weight is idle and its glides have settled, and when it is
    wanted again (selected, or its coefficients move) it is first run over the input it missed, as
    the gain stage's circuits are. The two equalisers skip their sections while those are flat. */
class EqStage
{
public:
    static constexpr int maxChunk = 16;

    /** The band-split filter, if stopped, is brought up to date first: it missed the old rate. */
    void setSampleRate (double sampleRate) noexcept;
    /** The parameter task's copy of BASS, EQ1, EQ2 and TREBLE for all three types. */
    void setBands (double bass, double eq1, double eq2, double treble) noexcept;
    void updateFourBandEq() noexcept { fourBandEq.updateFourBandEq(); }
    void updateSweepEq() noexcept { sweepEq.updateSweepEq(); }
    void updateBandSplitFilter() noexcept { bandSplitFilter.updateBandSplitFilter(); }
    void reset() noexcept;
    /** Runs every filter of every type in full, as a reference. */
    void setRunEveryType (bool everyType) noexcept
    {
        runEveryType = everyType;
        sweepEq.setSkipFlat (! everyType);
        fourBandEq.setSkipFlat (! everyType);
    }
    /** Asks for what the next numSamples will write that lies far from the core (see Kelvorn::prefetchBlock). */
    void prefetchBlock (int numSamples) const noexcept
    {
        if (! bandSplit.running)
            history.prefetchPushes (numSamples);
    }
    /** Whether the band-split filter ran on the last chunk. */
    bool isBandSplitRunning() const noexcept { return bandSplit.running; }

    /** 1 <= numSamples <= maxChunk; in must not overlap out. The weights are read, not glided. */
    void process (const double* in, double* out, int numSamples, const ToneWeights& weights) noexcept;

    BandSplitFilter bandSplitFilter;
    SweepEq sweepEq;
    FourBandEq fourBandEq;

private:
    static constexpr int historySize = 16384;

    void bringBackBandSplit() noexcept;

    bool runEveryType = false;
    ReplayActivity bandSplit;
    SampleHistory<historySize> history; // the tone section's input while the band-split filter is stopped
};

inline void EqStage::process (const double* in, double* out, int numSamples, const ToneWeights& weights) noexcept
{
    double bandSplitOut[maxChunk];
    double sweepOut[maxChunk];

    const bool wanted = runEveryType || isInUse (weights.type0) || ! bandSplitFilter.isSettled();
    // The warm-up follows from the settled coefficients; 0 keeps it running.
    if (! wanted && bandSplit.running)
        bandSplit.setWarmup (replaySamples (bandSplitFilter.decayPerSample(), 1, historySize, maxChunk));
    if (bandSplit.follow (wanted, history.now()))
        bringBackBandSplit();
    if (! bandSplit.running)
        history.push (in, numSamples);

    // A stopped type adds nothing to the mix.
    if (bandSplit.running)
        bandSplitFilter.process (in, bandSplitOut, numSamples);
    else
    {
        bandSplitFilter.idle (numSamples);
        std::fill (bandSplitOut, bandSplitOut + numSamples, 0.0);
    }
    sweepEq.process (in, sweepOut, numSamples);
    fourBandEq.process (in, out, numSamples);

    const double w0 = weights.type0.current;
    const double w1 = weights.type1.current;
    const double w2 = weights.type2.current;
    for (int i = 0; i < numSamples; ++i)
        out[i] = bandSplitOut[i] * w0 + sweepOut[i] * w1 + out[i] * w2;
}

inline void EqStage::bringBackBandSplit() noexcept
{
    if (history.now() == bandSplit.stoppedAt)
        return;

    const std::int64_t start = history.replayStart (bandSplit.stoppedAt, bandSplit.warmupSamples);
    if (start != bandSplit.stoppedAt)
        bandSplitFilter.clearStates();
    history.replayFrom<maxChunk> (start, [this] (const double* chunk, int n) { bandSplitFilter.replay (chunk, n); });
}

