#include "PreparedCabinet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

void PreparedCabinet::setRaw (const float* left, const float* right, int numSamples, double sampleRate) noexcept
{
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
    rawLength = count;
    length = count;
    rawChannelsEqual = right == left || std::memcmp (rawLeft, rawRight, sizeof (rawLeft)) == 0;
    engineRate = 0.0;
}

void PreparedCabinet::setStartupImpulse() noexcept
{
    std::fill (std::begin (rawLeft), std::end (rawLeft), 0.0);
    std::fill (std::begin (rawRight), std::end (rawRight), 0.0);
    rawLeft[0] = 1.0;
    rawRight[0] = 1.0;
    rawLength = convolverTaps;
    length = convolverTaps;
    responseRate = 48000.0;
    rawChannelsEqual = true;
    engineRate = 0.0;
    std::fill (std::begin (preparedLeft), std::end (preparedLeft), 0.0);
    std::fill (std::begin (preparedRight), std::end (preparedRight), 0.0);
}

bool PreparedCabinet::hasSameRaw (const PreparedCabinet& other) const noexcept
{
    // Preparation only shortens the length to the window, which depends on nothing else.
    const auto window = [] (std::int32_t n) { return std::min (n, static_cast<std::int32_t> (convolverTaps)); };
    return window (length) == window (other.length) && responseRate == other.responseRate
           && std::memcmp (rawLeft, other.rawLeft, sizeof (rawLeft)) == 0
           && std::memcmp (rawRight, other.rawRight, sizeof (rawRight)) == 0;
}
