#include "CabinetModule.h"

#include "CopySamples.h"
#include "KaiserBessel.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>

CabinetModule::CabinetModule() noexcept
{
    std::fill (std::begin (rawLeft), std::end (rawLeft), 0.0);
    std::fill (std::begin (rawRight), std::end (rawRight), 0.0);
    rawLeft[0] = 1.0;
    rawRight[0] = 1.0;
    std::fill (std::begin (preparedLeft), std::end (preparedLeft), 0.0);
    std::fill (std::begin (preparedRight), std::end (preparedRight), 0.0);
}

void CabinetModule::setImpulseResponse (const float* left, const float* right, int numSamples, double sampleRate) noexcept
{
    // A missing left channel counts as no samples.
    const int count = left == nullptr ? 0 : std::max (0, std::min (numSamples, maxResponseSamples));
    if (right == nullptr)
        right = left;

    // A sample that is not a finite number (a damaged file) counts as silence: kept, it would make
    // the whole prepared response, and so every output sample, NaN.
    const auto sample = [count] (const float* channel, int i)
    {
        const double value = i < count ? static_cast<double> (channel[i]) : 0.0;
        return std::isfinite (value) ? value : 0.0;
    };
    for (int i = 0; i < maxResponseSamples; ++i)
    {
        rawLeft[i] = sample (left, i);
        rawRight[i] = sample (right, i);
    }
    responseRate = sampleRate;
    length = count;
    prepareImpulseResponse();
}

void CabinetModule::prepareImpulseResponse() noexcept
{
    const double ratio = engineRate / responseRate;

    prepareChannel (rawLeft, preparedLeft, ratio);
    // The processor hands over one channel twice; identical input prepares identically.
    if (std::memcmp (rawLeft, rawRight, sizeof (rawLeft)) == 0)
        std::copy (std::begin (preparedLeft), std::end (preparedLeft), preparedRight);
    else
        prepareChannel (rawRight, preparedRight, ratio);

    length = std::min (length, static_cast<std::int32_t> (convolverTaps));
    applyWindow (preparedLeft);
    applyWindow (preparedRight);

    leftConvolver.loadImpulse (preparedLeft, convolverTaps);
    rightConvolver.loadImpulse (preparedRight, convolverTaps);
}

void CabinetModule::prepareChannel (const double* raw, double* prepared, double ratio) noexcept
{
    resampler.resetStream();
    int used = 0;
    const int produced = resampleImpulseResponse (resampler, raw, &used, prepared, ratio);
    std::fill (prepared + std::max (produced, 0), prepared + maxResponseSamples, 0.0);
    makeMinimumPhase (minimumPhase, prepared);
}

// Half Kaiser window (beta 6) from tap 0 (weight 1) to tap length - 1 (weight 1 / I0(6)); the
// length is the raw sample count, whatever the resampling made of it.
void CabinetModule::applyWindow (double* prepared) const noexcept
{
    const int windowLength = std::max (0, static_cast<int> (length));
    if (windowLength == 1)
    {
        std::fill (prepared + 1, prepared + convolverTaps, 0.0);
        return;
    }

    for (int i = 0; i < windowLength; ++i)
    {
        const double position = static_cast<double> (i) / (windowLength - 1);
        prepared[i] *= besselI0 (kaiserBeta * std::sqrt (1.0 - position * position)) / kaiserPeak;
    }
    std::fill (prepared + windowLength, prepared + convolverTaps, 0.0);
}

void CabinetModule::process (const double* in, double* out, int numSamples) noexcept
{
    const bool on = enabled.load();
    for (int start = 0; start < numSamples; start += stageBlock)
    {
        const int m = std::min (stageBlock, numSamples - start);
        leftConvolver.process (in + start, leftOut, m);
        rightConvolver.process (in + start, rightOut, m);

        if (on)
            for (int i = 0; i < m; ++i)
                out[start + i] = (leftOut[i] + rightOut[i]) * 0.5;
        else
            copySamples (out + start, in + start, m);
    }
}
