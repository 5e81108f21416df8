#pragma once

/*  Minimum-phase conversion by the real cepstrum, at N = 131072 points for a 16384-sample response
    (zero-padded eightfold, so the folded cepstrum hardly aliases):

        X = DFT(x);  c = IDFT(ln max(|X|, e^-100));  fold c onto its causal half (doubling
        0 < k < N/2);  x_min = IDFT(exp(DFT(c)))  (first 16384 samples kept).

    The magnitude spectrum is kept, the phase becomes minimum, so the energy moves to the front.
    Every sequence in the chain is real (x, c, x_min) or Hermitian (the spectra), so each step runs
    as a real transform of N points and touches only bins 0 .. N/2: half the transform work and
    half the logarithms and exponentials of full complex transforms, with the same result up to
    rounding. The scratch holds the data and the transform tables; it lives in the engine object,
    and the tables are built by the first conversion and kept. */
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
