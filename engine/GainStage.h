#pragma once

#include "Smoothing.h"

/** Smoothed mix weights of the gain stage: the clean bypass path and the three circuits. */
struct GainStageWeights
{
    SmoothedValue bypass, type0, type1, type2;
};

/** The oversampled drive stage: three circuits mixed by their weights, plus the bypass path. */
class GainStage
{
public:
    /** Stores the base rate and the oversampling factor; coefficients follow from the update calls. */
    void setRate (double sampleRate, int oversamplingFactor) noexcept;
    void updateShaper() noexcept;
    void updateRcClipper() noexcept;
    void enableCircuits() noexcept;
    void reset() noexcept;

    /** clean: the DC-blocked chunk; out: the stage result. The stage glides `level` itself. */
    void process (const double* clean, double* out, int numSamples, double drive,
                  const GainStageWeights& weights, SmoothedValue& level, double a10) noexcept;
};
