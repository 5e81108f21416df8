#pragma once

#include "HoldCounter.h"
#include "Smoothing.h"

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

    KneeCompressor() noexcept { updateKneeCompressor(); }

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }
    /** From the parameter task: threshold in dB (-40 x DYNA1) and ratio (4 x DYNA2 + 1). */
    void setTargets (double thresholdDb, double ratio) noexcept;
    void updateKneeCompressor() noexcept;

    /** Gain change in dB for a detector level `overDb` above the threshold (0 or negative). */
    double reductionDb (double overDb) const noexcept;

    /** wetDryCoefficient: the 10 ms per-chunk coefficient. in may equal out. */
    void process (const double* in, double* out, int numSamples, double wetDryCoefficient) noexcept;
    /** While its weight is idle: the detector, the glides and the hold counter, without the gain. */
    void idle (const double* in, int numSamples, double wetDryCoefficient) noexcept;
    void reset() noexcept;

    double getRatio() const noexcept { return ratio; }
    double getEnvelope() const noexcept { return envelope; }
    const SmoothedValue& getWet() const noexcept { return wet; }
    const SmoothedValue& getDry() const noexcept { return dry; }

    /** On: every sample's level in dB through log10 and its gain through pow, as written; off (the
        default): levels clearly below the knee skip both, and the others use the natural log and
        exp, the same values to within a few units in the last place at about half the cost. */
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

    /** Whether the detector level lies above the knee's lower edge (the compressor acts), and
        then its level above the threshold in dB. */
    bool intoKnee (double env, double& overDb) const noexcept;
    double gainFor (double overDb) const noexcept;

    bool literalFormulas = false;
    void glideWetDry (double wetDryCoefficient) noexcept;

    double envelope = 0.0;
    SmoothedValue wet, dry;
};

inline bool KneeCompressor::intoKnee (double env, double& overDb) const noexcept
{
    if (literalFormulas)
    {
        overDb = 20.0 * std::log10 (env) - thresholdDb;
        return overDb > -halfKnee;
    }
    if (env < belowKneeEnvelope)
        return false;
    // Near the edge the comparison must come out as the literal expression's does.
    if (env <= aboveKneeEnvelope)
    {
        overDb = 20.0 * std::log10 (env) - thresholdDb;
        return env > aboveKneeEnvelope || overDb > -halfKnee;
    }
    overDb = decibelsPerNeper * std::log (env) - thresholdDb;
    return true;
}

inline double KneeCompressor::gainFor (double overDb) const noexcept
{
    const double reduction = reductionDb (overDb);
    // No reduction is the common case: skip the pow, which would give exactly 1.
    if (reduction == 0.0)
        return 1.0;
    return literalFormulas ? std::pow (10.0, reduction / 20.0) : std::exp (reduction / decibelsPerNeper);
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
    if (overDb <= -halfKnee)
        return 0.0;
    if (overDb >= halfKnee)
        return slope * overDb;
    const double intoKnee = overDb + halfKnee;
    return slope * (intoKnee * intoKnee) * kneeFactor;
}

inline void KneeCompressor::process (const double* in, double* out, int numSamples, double wetDryCoefficient) noexcept
{
    hold.countDown (numSamples);
    glideWetDry (wetDryCoefficient);

    bool acted = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const double x = in[i];
        const double magnitude = std::abs (x);
        envelope += (magnitude - envelope) * (magnitude > envelope ? attack : release);

        // Below the knee the reduction is exactly 0 and the gain exactly 1: no logarithm, no pow.
        double gain = 1.0;
        double overDb = 0.0;
        if (intoKnee (envelope, overDb))
        {
            acted = true;
            gain = gainFor (overDb);
        }
        out[i] = x * gain * wet.current + x * dry.current;
    }

    if (acted)
        hold.reload();
}

inline void KneeCompressor::idle (const double* in, int numSamples, double wetDryCoefficient) noexcept
{
    hold.countDown (numSamples);
    glideWetDry (wetDryCoefficient);

    bool acted = false;
    for (int i = 0; i < numSamples; ++i)
    {
        const double magnitude = std::abs (in[i]);
        envelope += (magnitude - envelope) * (magnitude > envelope ? attack : release);
        double overDb = 0.0;
        acted = acted || intoKnee (envelope, overDb);
    }

    if (acted)
        hold.reload();
}
