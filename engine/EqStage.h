#pragma once

#include "BandSplitFilter.h"
#include "FourBandEq.h"
#include "Smoothing.h"
#include "SweepEq.h"

struct ToneWeights
{
    SmoothedValue type0, type1, type2;
};

/** The tone section: band-split filter (type 0), sweep EQ (type 1) and four-band EQ (type 2).
    All three run on every chunk so that a change of type is a crossfade of running filters. */
class EqStage
{
public:
    static constexpr int maxChunk = 16;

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
        sweepEq.setSkipFlat (! everyType);
        fourBandEq.setSkipFlat (! everyType);
    }

    /** 1 <= numSamples <= maxChunk; in must not overlap out. The weights are read, not glided. */
    void process (const double* in, double* out, int numSamples, const ToneWeights& weights) noexcept;

    BandSplitFilter bandSplitFilter;
    SweepEq sweepEq;
    FourBandEq fourBandEq;
};

inline void EqStage::process (const double* in, double* out, int numSamples, const ToneWeights& weights) noexcept
{
    double bandSplitOut[maxChunk];
    double sweepOut[maxChunk];

    bandSplitFilter.process (in, bandSplitOut, numSamples);
    sweepEq.process (in, sweepOut, numSamples);
    fourBandEq.process (in, out, numSamples);

    const double w0 = weights.type0.current;
    const double w1 = weights.type1.current;
    const double w2 = weights.type2.current;
    for (int i = 0; i < numSamples; ++i)
        out[i] = bandSplitOut[i] * w0 + sweepOut[i] * w1 + out[i] * w2;
}
