#pragma once

#include "BiquadSection.h"

/** Tone type 1: low shelf 80 Hz, a peak swept from 40 Hz to 4 kHz (EQ2) with -18..+18 dB
    (EQ1), high shelf 850 Hz, in series. */
class SweepEq
{
public:
    static constexpr int numSections = 3;
    static constexpr double coefficientGlideSeconds = 0.03;

    SweepEq() noexcept;

    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }
    void setBands (double newBass, double newEq1, double newEq2, double newTreble) noexcept;
    /** Target sections from the band inputs and the rate; the current sections glide to them. */
    void updateSweepEq() noexcept;
    /** Clears the section states and the enable gain; coefficients stay. */
    void reset() noexcept;
    /** in must not overlap out. */
    void process (const double* in, double* out, int numSamples) noexcept;
    /** Off: run the sections even while they are all flat and at rest, as a reference. */
    void setSkipFlat (bool skip) noexcept { skipFlat = skip; }

    double getSampleRate() const noexcept { return sampleRate; }
    double getEnableGain() const noexcept { return enableGain; }
    const BiquadSection& getTargetSection (int index) const noexcept { return targets[index]; }
    const BiquadSection& getCurrentSection (int index) const noexcept { return sections[index]; }

private:
    double enableGain = 0.0;
    double sampleRate = 48000.0;
    BiquadSection targets[numSections];
    BiquadSection sections[numSections];
    bool enabled = true;
    double bass = 0.5;
    double eq1 = 0.5;
    double eq2 = 0.5;
    double treble = 0.5;
    ChunkGlide chunkGlide;
    bool skipFlat = true;
};

inline void SweepEq::process (const double* in, double* out, int numSamples) noexcept
{
    const double a30 = chunkGlide.get (numSamples, coefficientGlideSeconds, sampleRate);
    processSeriesSections (sections, targets, a30, enabled, enableGain, in, out, numSamples, skipFlat);
}
