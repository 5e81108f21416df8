#pragma once

/*  Minimum-phase conversion by the real cepstrum, at N = 131072 complex points for a 16384-sample
    response (zero-padded eightfold, so the folded cepstrum hardly aliases):

        X = FFT(x);  c = IFFT(ln max(|X|, e^-100));  fold c onto its causal half (doubling
        0 < k < N/2);  x_min = IFFT(exp(FFT(c)))  (first 16384 samples kept).

    The magnitude spectrum is kept, the phase becomes minimum, so the energy moves to the front.
    The scratch holds the transform data and its tables; it lives in the engine object. */
struct MinimumPhaseScratch
{
    static constexpr int points = 131072;
    static constexpr int responseLength = 16384;

    double data[2 * points];
    double fftTable[points / 2];
    int fftWork[2 + 512];
};

/** Replaces the 16384-sample array x with its minimum-phase counterpart. */
void makeMinimumPhase (MinimumPhaseScratch& scratch, double* x) noexcept;
