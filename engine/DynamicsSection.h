#pragma once

#include "ClipLimiter.h"
#include "FeedbackLimiter.h"
#include "KneeCompressor.h"
#include "Smoothing.h"

#include <algorithm>

struct DynamicsWeights
{
    SmoothedValue type0, type1, type2;
};

/** Feedback limiter, clip limiter and knee compressor, mixed by their weights, so a change of type
    crossfades and every hold counter keeps counting.

    The feedback limiter always runs: its gain releases over 200 ms, longer than any replay could
    rebuild. The other two skip their output while their weight is idle: the clip limiter has no
    memory, and the compressor keeps its detector running and only drops the gain computation. */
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
    /** Runs every type in full whatever the weights, as a reference. */
    void setRunEveryType (bool everyType) noexcept
    {
        runEveryType = everyType;
        kneeCompressor.setLiteralFormulas (everyType);
    }

    /** In place on at most 16 samples. */
    void process (double* buffer, int numSamples, const DynamicsWeights& weights) noexcept;

    /** Samples left until type 0, 1 or 2 counts as idle again; safe from any thread. */
    int holdCounter (int type) const noexcept;

    FeedbackLimiter feedbackLimiter;
    ClipLimiter clipLimiter;
    KneeCompressor kneeCompressor;

private:
    double sampleRate = 48000.0;
    bool runEveryType = false;
    ChunkGlide enableGlide, wetDryGlide;
    double type0Out[maxChunk] {};
    double type1Out[maxChunk] {};
    double type2Out[maxChunk] {};
};

inline void DynamicsSection::process (double* buffer, int m, const DynamicsWeights& weights) noexcept
{
    const double a30 = enableGlide.get (m, enableGlideSeconds, sampleRate);
    const double a10 = wetDryGlide.get (m, wetDryGlideSeconds, sampleRate);

    feedbackLimiter.process (buffer, type0Out, m, a30);

    if (runEveryType || isInUse (weights.type1))
        clipLimiter.process (buffer, type1Out, m, a30);
    else
    {
        clipLimiter.idle (buffer, m, a30);
        std::fill (type1Out, type1Out + m, 0.0);
    }

    if (runEveryType || isInUse (weights.type2))
        kneeCompressor.process (buffer, type2Out, m, a10);
    else
    {
        kneeCompressor.idle (buffer, m, a10);
        std::fill (type2Out, type2Out + m, 0.0);
    }

    const double w0 = weights.type0.current;
    const double w1 = weights.type1.current;
    const double w2 = weights.type2.current;
    for (int i = 0; i < m; ++i)
        buffer[i] = w0 * type0Out[i] + w1 * type1Out[i] + w2 * type2Out[i];
}
