#pragma once

#include "Smoothing.h"

struct ToneWeights
{
    SmoothedValue type0, type1, type2;
};

/** The tone section: band-split filter, sweep EQ and four-band EQ, mixed by their weights. */
class EqStage
{
public:
    void setSampleRate (double sampleRate) noexcept;
    /** The parameter task's copy of BASS, EQ1, EQ2 and TREBLE for all three types. */
    void setBands (double bass, double eq1, double eq2, double treble) noexcept;
    void updateFourBandEq() noexcept;
    void updateSweepEq() noexcept;
    void updateBandSplitFilter() noexcept;
    void reset() noexcept;

    void process (const double* in, double* out, int numSamples, const ToneWeights& weights) noexcept;
};
