#pragma once

#include "HoldCounter.h"
#include "Smoothing.h"
#include "VectorMath.h"

#include <algorithm>
#include <cmath>

/** Dynamics type 2: a feed-forward soft-knee compressor on a peak detector. It fades in and out
    through its wet and dry gains rather than an enable gain. */
class KneeCompressor
{
public:
    static constexpr double kneeDb = 12.0;
    static constexpr double attackSeconds = 0.003;
    static constexpr double releaseSeconds = 0.079979;
    // Attack reaches -26 dB (e^-2.996 = 0.05) and release -10 dB (e^-1.151 = 0.316) in their times.
    static constexpr double attackLogRatio = 2.996;
    static constexpr double releaseLogRatio = 1.151;
    static constexpr double wetDryGlideSeconds = 0.01;
    static constexpr double decibelsPerNeper = 8.685889638065035; // 20 / ln 10
    static constexpr int maxChunk = 16;

    KneeCompressor() noexcept { updateKneeCompressor(); }

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }
    /** From the parameter task: threshold in dB (-40 x DYNA1) and ratio (4 x DYNA2 + 1). */
    void setTargets (double thresholdDb, double ratio) noexcept;
    void updateKneeCompressor() noexcept;

    /** Gain change in dB for a detector level `overDb` above the threshold (0 or negative). */
    double reductionDb (double overDb) const noexcept;

    /** wetDryCoefficient: the 10 ms per-chunk coefficient. in may equal out; at most maxChunk samples. */
    void process (const double* in, double* out, int numSamples, double wetDryCoefficient) noexcept;
    /** While its weight is idle: the detector, the glides and the hold counter, without the gain. */
    void idle (const double* in, int numSamples, double wetDryCoefficient) noexcept;
    void reset() noexcept;

    double getRatio() const noexcept { return ratio; }
    double getEnvelope() const noexcept { return envelope; }
    const SmoothedValue& getWet() const noexcept { return wet; }
    const SmoothedValue& getDry() const noexcept { return dry; }

    /** On: every sample's level in dB through log10 and its gain through pow, as written; off (the
        default): the detector runs first, then the chunk's gains in one pass through VectorMath's
        log and exp, the same values to within a few units in the last place, and none at all in a
        chunk whose levels all stay below the knee. */
    void setLiteralFormulas (bool literal) noexcept { literalFormulas = literal; }

    bool enabled = true;
    HoldCounter hold;

private:
    double sampleRate = 48000.0;
    double thresholdDbTarget = -20.0, ratioTarget = 3.0; // what the default inputs give

    double attack = 1.0, release = 1.0;
    double thresholdDb = -20.0, ratio = 3.0;
    double halfKnee = 6.0, slope = 0.0, kneeFactor = 0.0; // W, 1/R - 1, 0.25/W

    // Detector levels clearly below and above the knee's lower edge, 10^((T - W) / 20): between
    // them the edge is decided by the exact expression, outside them without a logarithm.
    double belowKneeEnvelope = 0.0, aboveKneeEnvelope = 0.0;

    /** Whether the detector level lies above the knee's lower edge: the compressor acts. */
    bool actsAt (double env) const noexcept;

    bool literalFormulas = false;
    /** The peak detector over a chunk, each sample's level into `levels`; whether any level lies
        above the knee's lower edge. */
    bool detect (const double* in, int numSamples, double* levels) noexcept;
    void glideWetDry (double wetDryCoefficient) noexcept;
    void processLiteral (const double* in, double* out, int numSamples) noexcept;

    double envelope = 0.0;
    SmoothedValue wet, dry;
};

inline bool KneeCompressor::actsAt (double env) const noexcept
{
    if (literalFormulas)
        return 20.0 * std::log10 (env) - thresholdDb > -halfKnee;
    if (env < belowKneeEnvelope)
        return false;
    // Near the edge the comparison must come out as the literal expression's does.
    return env > aboveKneeEnvelope || 20.0 * std::log10 (env) - thresholdDb > -halfKnee;
}

inline bool KneeCompressor::detect (const double* in, int numSamples, double* levels) noexcept
{
    double env = envelope;
    bool acted = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const double magnitude = std::abs (in[i]);
        env += (magnitude - env) * (magnitude > env ? attack : release);
        levels[i] = env;
        acted = acted || actsAt (env);
    }
    envelope = env;
    return acted;
}

inline void KneeCompressor::glideWetDry (double wetDryCoefficient) noexcept
{
    wet.target = enabled ? 1.0 : 0.0;
    dry.target = enabled ? 0.0 : 1.0;
    wet.glideGuarded (wetDryCoefficient);
    dry.glideGuarded (wetDryCoefficient);
}

inline double KneeCompressor::reductionDb (double overDb) const noexcept
{
    // Every piece computed, then one chosen: no branch, so a loop over it vectorises.
    const double aboveKnee = slope * overDb;
    const double intoKnee = overDb + halfKnee;
    const double withinKnee = slope * (intoKnee * intoKnee) * kneeFactor;
    return overDb <= -halfKnee ? 0.0 : overDb >= halfKnee ? aboveKnee : withinKnee;
}

inline void KneeCompressor::processLiteral (const double* in, double* out, int numSamples) noexcept
{
    bool acted = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = in[i];
        const double magnitude = std::abs (x);
        envelope += (magnitude - envelope) * (magnitude > envelope ? attack : release);

        double gain = 1.0;
        const double overDb = 20.0 * std::log10 (envelope) - thresholdDb;
        if (overDb > -halfKnee)
        {
            acted = true;
            gain = std::pow (10.0, reductionDb (overDb) / 20.0);
        }
        out[i] = x * gain * wet.current + x * dry.current;
    }

    if (acted)
        hold.reload();
}

inline void KneeCompressor::process (const double* in, double* out, int numSamples, double wetDryCoefficient) noexcept
{
    hold.countDown (numSamples);
    glideWetDry (wetDryCoefficient);
    if (literalFormulas)
        return processLiteral (in, out, numSamples);

    // The detector is a recursion, the gains are not: the chunk's levels first, then its gains.
    double levels[maxChunk];
    const bool acted = detect (in, numSamples, levels);

    const double wetGain = wet.current, dryGain = dry.current;
    if (! acted)
    {
        // Below the knee the gain is exactly 1.
        for (int i = 0; i < numSamples; ++i)
            out[i] = in[i] * 1.0 * wetGain + in[i] * dryGain;
        return;
    }

    // A level below the knee gives the reduction 0 and e^0 = 1 exactly, as the skipped pow would;
    // a level of 0 gives some -6000 dB, which is no reduction either.
    for (int i = 0; i < numSamples; ++i)
    {
        const double overDb = decibelsPerNeper * VectorMath::logPositive (levels[i]) - thresholdDb;
        const double gain = VectorMath::expInRange (std::max (reductionDb (overDb) / decibelsPerNeper, -708.0));
        out[i] = in[i] * gain * wetGain + in[i] * dryGain;
    }
    hold.reload();
}

inline void KneeCompressor::idle (const double* in, int numSamples, double wetDryCoefficient) noexcept
{
    hold.countDown (numSamples);
    glideWetDry (wetDryCoefficient);

    double levels[maxChunk];
    if (detect (in, numSamples, levels))
        hold.reload();
}
