#pragma once

#include "HardClipper.h"
#include "Oversampler.h"
#include "RcClipper.h"
#include "Shaper.h"
#include "Smoothing.h"

/** Smoothed mix weights of the gain stage: the clean bypass path and the three circuits. */
struct GainStageWeights
{
    SmoothedValue bypass, type0, type1, type2;
};

/** The oversampled drive stage. All three circuits run on every chunk, whichever is selected, so
    a change of type or of BOOSTEN is a crossfade of the weights, never a restart. */
class GainStage
{
public:
    static constexpr double enableGlideSeconds = 0.03;

    /** Stores the base rate and the oversampling factor; coefficients follow from the update calls. */
    void setRate (double sampleRate, int oversamplingFactor) noexcept;
    void updateShaper() noexcept { shaper.updateShaper(); }
    void updateRcClipper() noexcept { rcClipper.updateRcClipper(); }
    void enableCircuits() noexcept;
    void reset() noexcept;

    /** clean: the DC-blocked chunk (at most 16 samples); out: the stage result. The stage glides
        `level` itself with the 10 ms coefficient a10. */
    void process (const double* clean, double* out, int numSamples, double drive,
                  const GainStageWeights& weights, SmoothedValue& level, double a10) noexcept;

    int getOversamplingFactor() const noexcept { return oversampler.getFactor(); }

    HardClipper hardClipper;
    Shaper shaper;
    RcClipper rcClipper;

private:
    double sampleRate = 48000.0;
    Oversampler oversampler;

    double type0Out[Oversampler::maxSamples] {};
    double type1Out[Oversampler::maxSamples] {};
    double type2Out[Oversampler::maxSamples] {};
    double mixed[Oversampler::maxSamples] {};
    double decimated[Oversampler::maxChunk] {};
};
