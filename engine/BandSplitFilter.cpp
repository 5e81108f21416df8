/*
 * Designs three second-order sections that share one pair of poles: a low-pass, a band-pass scaled
 * by -0.666 and a high-pass. The shared centre frequency comes from eq1 and the Q from eq2. It
 * also sets the bass and treble gain targets. setBands only stores the four controls, and they
 * take effect on the next updateBandSplitFilter, which also reads the sample rate. reset and
 * clearStates leave the designed targets as they are.
 */
#include "BandSplitFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double bandGainGlideSeconds = 0.03;
constexpr double pi = 3.14159265358979323846;
constexpr double bandPassGain = -0.666;

double clamp01 (double x) noexcept { return std::min (std::max (x, 0.0), 1.0); }

/** 1 at input 0, 2.818 (+9 dB) at input 1. */
double bandGain (double input) noexcept { return 1.818 * std::pow (clamp01 (input), 1.6383119253140899) + 1.0; }
} // namespace

BandSplitFilter::BandSplitFilter() noexcept { updateBandSplitFilter(); }

void BandSplitFilter::setBands (double newBass, double newEq1, double newEq2, double newTreble) noexcept
{
    bass = newBass;
    eq1 = newEq1;
    eq2 = newEq2;
    treble = newTreble;
}

void BandSplitFilter::updateBandSplitFilter() noexcept
{
    // Per-sample glide toward the band gains: at 48 kHz this is 1 - exp(-1/1440), about 0.000694.
    sampleGlide = 1.0 - std::exp (-1.0 / (bandGainGlideSeconds * sampleRate));
    longestChunkGlide = chunkGlideCoefficient (16, coefficientGlideSeconds, sampleRate);

    // eq1 of 0 gives 300 Hz and 1 gives 1500 Hz; eq2 of 0 gives a Q of 0.333 and 1 gives a Q of
    // 2.0.
    const double centreHz = 1200.0 * std::pow (clamp01 (eq1), 1.5528616575541323) + 300.0;
    const double Q = 1.667 * std::pow (clamp01 (eq2), 3.319334096512365) + 0.333;

    bassGainTarget = bandGain (bass);
    trebleGainTarget = bandGain (treble);

    // Bilinear transform without prewarping: the split sits slightly below centreHz.
    const double K = 2.0 * sampleRate;
    const double KK = K * K;
    const double w = 2.0 * pi * centreHz;
    const double ww = w * w;
    const double D = KK + K * w / Q + ww;
    const double c1 = -2.0 * (ww - KK) / D;
    const double c2 = -(KK - K * w / Q + ww) / D;
    const double bandPass = bandPassGain * K * w / (Q * D);

    targets[0].setCoefficients (c1, c2, ww / D, 2.0 * ww / D, ww / D);
    targets[1].setCoefficients (c1, c2, bandPass, 0.0, -bandPass);
    targets[2].setCoefficients (c1, c2, KK / D, -2.0 * KK / D, KK / D);
}

void BandSplitFilter::reset() noexcept
{
    enableGain = 0.0;
    // 1 is bandGain at input 0.
    bassGain = 1.0;
    trebleGain = 1.0;
    clearStates();
}

void BandSplitFilter::clearStates() noexcept
{
    for (auto& section : sections)
        section.clearStates();
}

