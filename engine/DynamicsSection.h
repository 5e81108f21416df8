#pragma once

#include "Smoothing.h"

struct DynamicsWeights
{
    SmoothedValue type0, type1, type2;
};

/** Feedback limiter, clip limiter and knee compressor, all running, mixed by their weights. */
class DynamicsSection
{
public:
    void setSampleRate (double sampleRate) noexcept;
    /** The parameter task's copy of DYNA1 and DYNA2; coefficients follow at the update calls. */
    void setControls (double dynamics1, double dynamics2) noexcept;
    void enableTypes() noexcept;
    void updateFeedbackLimiter() noexcept;
    void updateClipLimiter() noexcept;
    void updateKneeCompressor() noexcept;
    void reset() noexcept;

    void process (double* buffer, int numSamples, const DynamicsWeights& weights) noexcept;

    /** Samples left until type 0, 1 or 2 counts as idle again; safe from any thread. */
    int holdCounter (int type) const noexcept;
};
