#pragma once

#include "ClipLimiter.h"
#include "FeedbackLimiter.h"
#include "KneeCompressor.h"
#include "Smoothing.h"

struct DynamicsWeights
{
    SmoothedValue type0, type1, type2;
};

/** Feedback limiter, clip limiter and knee compressor, all running on every chunk and mixed by
    their weights, so a change of type crossfades and every hold counter keeps counting. */
class DynamicsSection
{
public:
    static constexpr int maxChunk = 16;
    static constexpr double enableGlideSeconds = 0.03;
    static constexpr double wetDryGlideSeconds = 0.01;

    void setSampleRate (double sampleRate) noexcept;
    /** The parameter task's copy of DYNA1 and DYNA2; coefficients follow at the update calls. */
    void setControls (double dynamics1, double dynamics2) noexcept;
    void enableTypes() noexcept;
    void updateFeedbackLimiter() noexcept { feedbackLimiter.updateFeedbackLimiter(); }
    void updateClipLimiter() noexcept { clipLimiter.updateClipLimiter(); }
    void updateKneeCompressor() noexcept { kneeCompressor.updateKneeCompressor(); }
    void reset() noexcept;

    /** In place on at most 16 samples. */
    void process (double* buffer, int numSamples, const DynamicsWeights& weights) noexcept;

    /** Samples left until type 0, 1 or 2 counts as idle again; safe from any thread. */
    int holdCounter (int type) const noexcept;

    FeedbackLimiter feedbackLimiter;
    ClipLimiter clipLimiter;
    KneeCompressor kneeCompressor;

private:
    double sampleRate = 48000.0;
    double type0Out[maxChunk] {};
    double type1Out[maxChunk] {};
    double type2Out[maxChunk] {};
};
