#pragma once

#include "BiquadSection.h"

/** Tone type 2: low shelf 80 Hz, peaks at 150 Hz and 400 Hz, high shelf 850 Hz in series,
    each band -15..+15 dB and flat at input 0.5. */
class FourBandEq
{
public:
    static constexpr int numBands = 4;
    static constexpr double coefficientGlideSeconds = 0.03;

    FourBandEq() noexcept;

    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }
    void setBands (double newBass, double newEq1, double newEq2, double newTreble) noexcept;
    /** Target sections from the band inputs and the rate; the current sections glide to them. */
    void updateFourBandEq() noexcept;
    /** Clears the section states and the enable gain; coefficients stay. */
    void reset() noexcept;
    /** in must not overlap out. */
    void process (const double* in, double* out, int numSamples) noexcept;
    /** Off: run the sections even while they are all flat and at rest, as a reference. */
    void setSkipFlat (bool skip) noexcept { skipFlat = skip; }

    double getSampleRate() const noexcept { return sampleRate; }
    double getEnableGain() const noexcept { return enableGain; }
    const BiquadSection& getTargetSection (int band) const noexcept { return targets[band]; }
    const BiquadSection& getCurrentSection (int band) const noexcept { return sections[band]; }

private:
    double enableGain = 0.0;
    double glideCoefficient = 0.0;
    BiquadSection targets[numBands];
    BiquadSection sections[numBands];
    bool enabled = true;
    double bass = 0.5;
    double eq1 = 0.5;
    double eq2 = 0.5;
    double treble = 0.5;
    double sampleRate = 48000.0;
    ChunkGlide chunkGlide;
    bool skipFlat = true;
};

inline void FourBandEq::process (const double* in, double* out, int numSamples) noexcept
{
    glideCoefficient = chunkGlide.get (numSamples, coefficientGlideSeconds, sampleRate);
    processSeriesSections (sections, targets, glideCoefficient, enabled, enableGain, in, out, numSamples, skipFlat);
}
