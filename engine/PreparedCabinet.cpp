/*
 * Holds one cabinet response raw and prepared, and decides when a preparation can be reused.
 * setRaw and setStartupImpulse fill the raw channels and set engineRate to 0, which marks the
 * response as not prepared. hasSameRaw compares only what counts, so a host can tell whether
 * another object's preparation fits this one; takePreparation then copies it. copyFrom copies the
 * counted raw samples and then the preparation. Instances come from calloc, so arrays that are
 * never written stay zero.
 */
#include "PreparedCabinet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

// calloc zeroes the whole object, including the arrays that have no initialisers. Failure throws
// like the ordinary operator new.
void* PreparedCabinet::operator new (std::size_t size)
{
    if (auto* memory = std::calloc (1, size))
        return memory;
    throw std::bad_alloc();
}

void PreparedCabinet::operator delete (void* memory) noexcept { std::free (memory); }

void PreparedCabinet::setRaw (const float* left, const float* right, int numSamples, double sampleRate) noexcept
{
    // Examples: 20000 samples keep 16384, -5 keep none, and a null left keeps none whatever
    // numSamples is.
    const int count = left == nullptr ? 0 : std::max (0, std::min (numSamples, maxResponseSamples));
    // With right equal to left, the comparison below is skipped and equal stays true.
    if (right == nullptr)
        right = left;

    // A sample that is not a finite number (a damaged file) counts as silence: kept, it would make
    // the whole prepared response, and so every output sample, NaN.
    const auto sample = [] (const float* channel, int i)
    {
        const double value = static_cast<double> (channel[i]);
        return std::isfinite (value) ? value : 0.0;
    };
    bool equal = true;
    for (int i = 0; i < count; ++i)
    {
        rawLeft[i] = sample (left, i);
        if (right != left)
        {
            const double r = sample (right, i);
            // Compares bits, not values, so 0.0 and -0.0 count as different channels.
            equal = equal && std::memcmp (&rawLeft[i], &r, sizeof (r)) == 0;
        }
    }
    // rawRight is written only in this second pass, so equal channels leave it untouched.
    if (! equal)
        for (int i = 0; i < count; ++i)
            rawRight[i] = sample (right, i);

    responseRate = sampleRate;
    rawLength = count;
    length = count;
    rawChannelsEqual = equal;
    engineRate = 0.0;
}

void PreparedCabinet::setStartupImpulse() noexcept
{
    // Only the first 2048 raw samples are written; rawRight is not touched because the channels
    // are marked equal.
    std::fill (rawLeft, rawLeft + convolverTaps, 0.0);
    rawLeft[0] = 1.0;
    rawLength = convolverTaps;
    length = convolverTaps;
    responseRate = 48000.0;
    rawChannelsEqual = true;
    engineRate = 0.0;
    std::fill (std::begin (preparedLeft), std::end (preparedLeft), 0.0);
    std::fill (std::begin (preparedRight), std::end (preparedRight), 0.0);
}

namespace
{
// Two channels as they count (zeros past their lengths) hold the same samples, bit for bit.
bool sameSamples (const double* a, int lengthA, const double* b, int lengthB) noexcept
{
    const int common = std::min (lengthA, lengthB);
    if (std::memcmp (a, b, static_cast<size_t> (common) * sizeof (double)) != 0)
        return false;
    // The tail beyond the shorter length must be zero bits, so {1, 2, 0} of length 3 matches {1,
    // 2} of length 2, but a -0.0 there does not.
    const auto* rest = lengthA > common ? a : b;
    const int restLength = std::max (lengthA, lengthB);
    const double zero = 0.0;
    for (int i = common; i < restLength; ++i)
        if (std::memcmp (&rest[i], &zero, sizeof (zero)) != 0)
            return false;
    return true;
}
} // namespace

bool PreparedCabinet::hasSameRaw (const PreparedCabinet& other) const noexcept
{
    // Preparation only shortens the length to the window, which depends on nothing else.
    const auto window = [] (std::int32_t n) { return std::min (n, static_cast<std::int32_t> (convolverTaps)); };
    // Responses of 3000 and 5000 samples both window to 2048 and pass this test; their samples
    // must still match.
    return window (length) == window (other.length) && responseRate == other.responseRate
           && sameSamples (rawLeft, rawLength, other.rawLeft, other.rawLength)
           && sameSamples (rawRightChannel(), rawLength, other.rawRightChannel(), other.rawLength);
}

void PreparedCabinet::copyFrom (const PreparedCabinet& other) noexcept
{
    if (&other == this)
        return;
    // Samples past rawLength in the destination keep whatever they held, which does not count.
    std::copy (other.rawLeft, other.rawLeft + other.rawLength, rawLeft);
    if (! other.rawChannelsEqual)
        std::copy (other.rawRight, other.rawRight + other.rawLength, rawRight);
    rawLength = other.rawLength;
    responseRate = other.responseRate;
    rawChannelsEqual = other.rawChannelsEqual;
    takePreparation (other);
}

void PreparedCabinet::takePreparation (const PreparedCabinet& other) noexcept
{
    if (&other == this)
        return;
    length = other.length;
    engineRate = other.engineRate;
    // Both prepared arrays are copied in full, whatever the channels hold.
    std::copy (std::begin (other.preparedLeft), std::end (other.preparedLeft), preparedLeft);
    std::copy (std::begin (other.preparedRight), std::end (other.preparedRight), preparedRight);
}
