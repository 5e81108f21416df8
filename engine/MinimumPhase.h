#pragma once

/*  Gives a 16384-sample response the minimum phase its magnitude spectrum allows, through the
    real cepstrum. The log magnitude spectrum (floored at e^-100 so that empty bins stay finite)
    goes back to the time domain; the part of that cepstrum before time 0 is folded onto the part
    after it; the exponential of the folded cepstrum's spectrum is the minimum-phase spectrum, and
    its inverse transform, cut to 16384 samples, the result. The transforms run over 131072
    points, eight times the response, so the folding barely aliases in time.

    The magnitudes stay, and the energy moves as early as they permit. Every signal on the way is
    real or has a conjugate-symmetric spectrum, so each step is a real transform of N points that
    touches only bins 0 .. N/2: half the transform work and half the logarithms and exponentials
    of complex transforms, equal up to rounding. The scratch (data and transform tables) belongs
    to its owner; the first conversion builds the tables, later ones reuse them. */
struct MinimumPhaseScratch
{
    static constexpr int points = 131072;
    static constexpr int responseLength = 16384;

    MinimumPhaseScratch() noexcept { fftWork[0] = 0; }

    double data[points];
    double fftTable[points / 2];
    int fftWork[2 + 512];
};

/** Replaces the 16384-sample array x with its minimum-phase counterpart. */
void makeMinimumPhase (MinimumPhaseScratch& scratch, double* x) noexcept;
