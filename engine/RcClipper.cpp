/*
 * Designs the clipper's three filters at an oversampled rate, runs the network sample by sample,
 * and builds HP1's folded step. updateRcClipper applies a new rate and must come before
 * prepareTracking. decayPerSampleAt designs throwaway filters so that the live states stay as they
 * are.
 */
#include "RcClipper.h"

#include "SampleHistory.h"
#include "Smoothing.h"

#include <algorithm>
#include <cmath>

RcClipper::RcClipper() noexcept { updateRcClipper(); }

void RcClipper::updateRcClipper() noexcept
{
    design (rate, hp1, hp2, lp2);
    slowestPole = slowestOf (hp2, lp2);
}

double RcClipper::decayPerSampleAt (double oversampledRate) noexcept
{
    FirstOrder highPass1, highPass2;
    SecondOrder lowPass2;
    design (oversampledRate, highPass1, highPass2, lowPass2);
    return slowestOf (highPass2, lowPass2);
}

double RcClipper::slowestOf (const FirstOrder& highPass2, const SecondOrder& lowPass2) noexcept
{
    return std::max (std::abs (highPass2.a), slowerPole (lowPass2.c1, lowPass2.c2));
}

void RcClipper::design (double oversampledRate, FirstOrder& highPass1, FirstOrder& highPass2, SecondOrder& lowPass2) noexcept
{
    // At 384000 Hz, k = 768000, and HP1's pole a = (768000 - 98.04) / (768000 + 98.04) is about
    // 0.999745.
    const double k = 2.0 * oversampledRate;

    highPass1.b0 = k / (k + hp1Corner);
    highPass1.b1 = -highPass1.b0;
    highPass1.a = (k - hp1Corner) / (k + hp1Corner);

    highPass2.b0 = hp2Gain * k / (k + hp2Corner);
    highPass2.b1 = -highPass2.b0;
    highPass2.a = (k - hp2Corner) / (k + hp2Corner);

    // d is the shared denominator of LP2's bilinear coefficients; c1 and c2 carry the sign that
    // process adds.
    const double d = k * k + lp2D1 * k + lp2D0;
    lowPass2.b0 = (lp2N1 * k + lp2N0) / d;
    lowPass2.b1 = 2.0 * lp2N0 / d;
    lowPass2.b2 = (lp2N0 - lp2N1 * k) / d;
    lowPass2.c1 = 2.0 * (k * k - lp2D0) / d;
    lowPass2.c2 = -(k * k - lp2D1 * k + lp2D0) / d;
}

void RcClipper::process (const double* x, double* out, int numSamples, double enableCoefficient) noexcept
{
    // The enable gain glides once per call, then mixes each sample.
    enable.glide (enableCoefficient);
    for (int j = 0; j < numSamples; ++j)
        out[j] = enable.mix (processSample (x[j]), x[j]);

    denormalGuard (hp1.state);
    denormalGuard (hp2.state);
    denormalGuard (lp2.s1);
    denormalGuard (lp2.s2);
}

void RcClipper::prepareTracking (int factor) noexcept
{
    // One sample: s' = a (b0 x + s) + b1 x; each zero after it: s' = a s.
    double zeros = 1.0;
    // zeros = a^(factor - 1). For factor 4, A = a^4 and B = a^3 b0 (a - 1) x 20, since x enters as
    // inputGain times the driven sample.
    for (int zero = 1; zero < factor; ++zero)
        zeros *= hp1.a;
    trackedDecay = zeros * hp1.a;
    // a b0 + b1 with b1 = -b0, written so that nothing cancels: a - 1 is exact.
    trackedInput = zeros * (hp1.b0 * (hp1.a - 1.0)) * inputGain;
}

void RcClipper::reset() noexcept
{
    // Coefficients and the folded step are kept; only states and the enable gain restart.
    hp1.state = hp2.state = 0.0;
    lp2.s1 = lp2.s2 = 0.0;
    enable.gain = 0.0;
}
