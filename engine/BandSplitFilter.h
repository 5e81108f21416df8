#pragma once

#include "BiquadSection.h"
#include "SampleHistory.h"

/** Tone type 0: the input is split three ways around a shared corner (EQ1 sweeps it over
    300..1500 Hz, EQ2 sets how sharp it is) and summed again. BASS and TREBLE lift the outer bands
    (up to about +9 dB); the middle band always comes back inverted at two thirds, which is what
    carves the mid dip. */
class BandSplitFilter
{
public:
    static constexpr int numSections = 3;
    static constexpr double coefficientGlideSeconds = 0.03;

    BandSplitFilter() noexcept;

    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }
    void setBands (double newBass, double newEq1, double newEq2, double newTreble) noexcept;
    /** Band-gain glide, band-gain targets and target sections from the band inputs and the rate. */
    void updateBandSplitFilter() noexcept;
    /** Clears the section states and the enable gain, band gains back to 1; coefficients stay. */
    void reset() noexcept;
    /** in must not overlap out. */
    void process (const double* in, double* out, int numSamples) noexcept;

    /** Whether the glides have stalled: every coefficient, for the longest chunk's glide, and both
        band gains stay as they are, so the filter may stop while its weight is idle. */
    bool isSettled() const noexcept;
    /** While stopped: the enable gain's glide alone, the rest being settled. */
    void idle (int numSamples) noexcept;
    /** The sections over input missed while stopped, without any glide and without output. */
    void replay (const double* in, int numSamples) noexcept;
    void clearStates() noexcept;
    /** How slowly a difference in the section states fades, per sample. */
    double decayPerSample() const noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    double getEnableGain() const noexcept { return enableGain; }
    double getBassGainTarget() const noexcept { return bassGainTarget; }
    double getTrebleGainTarget() const noexcept { return trebleGainTarget; }
    double getBassGain() const noexcept { return bassGain; }
    double getTrebleGain() const noexcept { return trebleGain; }
    const BiquadSection& getTargetSection (int index) const noexcept { return targets[index]; }
    const BiquadSection& getCurrentSection (int index) const noexcept { return sections[index]; }

private:
    /** Whether the band gains' next step would leave them where they are, which it then always will. */
    bool gainsSettled() const noexcept
    {
        return bassGain + (bassGainTarget - bassGain) * sampleGlide == bassGain
               && trebleGain + (trebleGainTarget - trebleGain) * sampleGlide == trebleGain;
    }

    double enableGain = 0.0;
    double glideCoefficient = 0.0;
    double sampleGlide = 0.0;
    double bassGainTarget = 1.0;
    double trebleGainTarget = 1.0;
    double bassGain = 1.0;
    double trebleGain = 1.0;
    BiquadSection targets[numSections]; // low-pass, band-pass, high-pass
    BiquadSection sections[numSections];
    bool enabled = true;
    double bass = 0.5;
    double eq1 = 0.5;
    double eq2 = 0.5;
    double treble = 0.5;
    double sampleRate = 48000.0;
    ChunkGlide chunkGlide;
    double longestChunkGlide = 1.0; // the coefficient glide of a chunk of 16
};

inline void BandSplitFilter::process (const double* in, double* out, int numSamples) noexcept
{
    glideCoefficient = chunkGlide.get (numSamples, coefficientGlideSeconds, sampleRate);
    enableGain += ((enabled ? 1.0 : 0.0) - enableGain) * glideCoefficient;
    for (int index = 0; index < numSections; ++index)
        sections[index].glideTowards (targets[index], glideCoefficient);

    // The band gains glide per sample; the sections' states are never flushed. Settled gains stay
    // where they are for good, so the steps are skipped.
    const bool gainsStay = gainsSettled();
    const double g = enableGain;
    // Local copies keep the states in registers: out may alias anything.
    BiquadSection lowPass = sections[0], bandPass = sections[1], highPass = sections[2];
    double bassNow = bassGain, trebleNow = trebleGain;
    for (int i = 0; i < numSamples; ++i)
    {
        if (! gainsStay)
        {
            bassNow += (bassGainTarget - bassNow) * sampleGlide;
            trebleNow += (trebleGainTarget - trebleNow) * sampleGlide;
        }

        const double x = in[i];
        const double wet = bassNow * lowPass.processSample (x) + bandPass.processSample (x) + trebleNow * highPass.processSample (x);
        out[i] = wet * g + x * (1.0 - g);
    }
    sections[0] = lowPass;
    sections[1] = bandPass;
    sections[2] = highPass;
    bassGain = bassNow;
    trebleGain = trebleNow;
}

inline bool BandSplitFilter::isSettled() const noexcept
{
    auto stays = [this] (double current, double target) { return current + (target - current) * longestChunkGlide == current; };
    for (int index = 0; index < numSections; ++index)
    {
        const auto& current = sections[index];
        const auto& target = targets[index];
        if (! (stays (current.c1, target.c1) && stays (current.c2, target.c2) && stays (current.b0, target.b0)
               && stays (current.b1, target.b1) && stays (current.b2, target.b2)))
            return false;
    }
    return gainsSettled();
}

inline void BandSplitFilter::idle (int numSamples) noexcept
{
    glideCoefficient = chunkGlide.get (numSamples, coefficientGlideSeconds, sampleRate);
    enableGain += ((enabled ? 1.0 : 0.0) - enableGain) * glideCoefficient;
}

inline void BandSplitFilter::replay (const double* in, int numSamples) noexcept
{
    BiquadSection lowPass = sections[0], bandPass = sections[1], highPass = sections[2];
    for (int i = 0; i < numSamples; ++i)
    {
        lowPass.processSample (in[i]);
        bandPass.processSample (in[i]);
        highPass.processSample (in[i]);
    }
    sections[0] = lowPass;
    sections[1] = bandPass;
    sections[2] = highPass;
}

inline double BandSplitFilter::decayPerSample() const noexcept { return slowerPole (sections[0].c1, sections[0].c2); }

