#pragma once

#include "Smoothing.h"

#include <cstddef>

/** One second-order section in transposed direct form II. c1 and c2 are the denominator
    coefficients a1 and a2 divided by a0 and negated, b0..b2 the numerator divided by a0.
    A default-constructed section is the identity (b0 = 1, all else 0). The tone types keep
    target sections too; those use only the five coefficients. */
struct BiquadSection
{
    double c1 = 0.0;
    double c2 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double s2 = 0.0;
    double s1 = 0.0;

    double processSample (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = c1 * y + b1 * x + s2;
        s2 = c2 * y + b2 * x;
        return y;
    }

    /** Filters the chunk in place. */
    void process (double* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processSample (samples[i]);
    }

    /** Whether running it would leave every sample and both states as they are: numerator equal
        to denominator and states at rest, as a flat band is until it is first moved. */
    bool passesThrough() const noexcept { return b0 == 1.0 && b1 == -c1 && b2 == -c2 && s1 == 0.0 && s2 == 0.0; }

    void flushStates() noexcept
    {
        denormalGuard (s1);
        denormalGuard (s2);
    }

    void clearStates() noexcept { s1 = s2 = 0.0; }

    /** Replaces the coefficients; the states carry on. */
    void setCoefficients (double newC1, double newC2, double newB0, double newB1, double newB2) noexcept
    {
        c1 = newC1;
        c2 = newC2;
        b0 = newB0;
        b1 = newB1;
        b2 = newB2;
    }

    /** Moves the five coefficients one glide step towards the target's; the states carry on. */
    void glideTowards (const BiquadSection& target, double coefficient) noexcept
    {
        c1 += (target.c1 - c1) * coefficient;
        c2 += (target.c2 - c2) * coefficient;
        b0 += (target.b0 - b0) * coefficient;
        b1 += (target.b1 - b1) * coefficient;
        b2 += (target.b2 - b2) * coefficient;
    }
};

/** The equalisers' chunk: each current section glides one step towards its target, the sections
    run in series over the chunk (states flushed after each pass), and the result fades in from the
    dry input by the module's enable gain, which glides with the same coefficient. With skipFlat,
    sections that would all pass the chunk through unchanged are not run. */
template <int numSections>
void processSeriesSections (BiquadSection (&sections)[numSections], const BiquadSection (&targets)[numSections],
                            double glideCoefficient, bool enabled, double& enableGain,
                            const double* in, double* out, int numSamples, bool skipFlat = true) noexcept
{
    enableGain += ((enabled ? 1.0 : 0.0) - enableGain) * glideCoefficient;
    for (int index = 0; index < numSections; ++index)
        sections[index].glideTowards (targets[index], glideCoefficient);

    bool flat = skipFlat;
    for (const auto& section : sections)
        flat = flat && section.passesThrough();

    // Each sample passes all sections before the next one enters: every section still sees its
    // inputs in order, so the result is the same as a pass per section, but the sections overlap.
    // They run as local copies, whose states stay in registers: out may alias anything.
    BiquadSection running[numSections];
    for (int index = 0; index < numSections; ++index)
        running[index] = sections[index];
    for (int i = 0; i < numSamples; ++i)
    {
        double x = in[i];
        if (! flat)
            for (auto& section : running)
                x = section.processSample (x);
        out[i] = x;
    }

    for (int index = 0; index < numSections; ++index)
    {
        running[index].flushStates();
        sections[index] = running[index];
    }

    const double g = enableGain;
    for (int i = 0; i < numSamples; ++i)
        out[i] = out[i] * g + in[i] * (1.0 - g);
}

// The record layout is fixed: c1, c2, b0, b1, b2, s2, s1, nothing else.
static_assert (sizeof (BiquadSection) == 7 * sizeof (double), "a section is exactly seven doubles");
static_assert (offsetof (BiquadSection, c2) == 1 * sizeof (double) && offsetof (BiquadSection, b0) == 2 * sizeof (double)
                   && offsetof (BiquadSection, s2) == 5 * sizeof (double) && offsetof (BiquadSection, s1) == 6 * sizeof (double),
               "section fields in record order");
