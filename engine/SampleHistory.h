#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

/** The recent input of a stage, kept so that a part of it that stopped running while its mix
    weight was idle can be brought back by running it over the stretch it missed. `capacity` is a
    power of two. Indices count every sample pushed since the last clear. */
template <int capacity>
class SampleHistory
{
public:
    static constexpr int size = capacity;

    void clear() noexcept
    {
        std::fill (samples, samples + capacity, 0.0);
        written = validFrom = 0;
    }

    /** After a rate change: what came before was processed at another rate. */
    void restart() noexcept { validFrom = written; }

    void push (const double* values, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[(written++) & mask] = values[i];
    }

    /** Asks for the lines the next numSamples pushes write, with the intent to write: among many
        engines a history's lines were last written a whole ring ago and lie far from the core. */
    void prefetchPushes (int numSamples) const noexcept
    {
#if defined(__GNUC__)
        for (int i = 0; i < numSamples + valuesPerLine; i += valuesPerLine)
            __builtin_prefetch (samples + ((written + i) & mask), 1);
#else
        static_cast<void> (numSamples);
#endif
    }

    /** The index the next sample will get. */
    std::int64_t now() const noexcept { return written; }
    /** The oldest index that is still held and was processed at the current rate. */
    std::int64_t oldestValid() const noexcept { return std::max (validFrom, written - capacity); }
    double operator[] (std::int64_t index) const noexcept { return samples[index & mask]; }

    /** Where a replay that brings back a part stopped at `stoppedAt` starts: exactly there if that
        lies within `warmup` samples, else `warmup` samples back, where a cleared state has time to
        forget that it was cleared. */
    std::int64_t replayStart (std::int64_t stoppedAt, int warmup) const noexcept
    {
        const auto fromStop = std::max (stoppedAt, oldestValid());
        return written - fromStop <= warmup ? fromStop : std::max (written - warmup, oldestValid());
    }

private:
    static constexpr std::int64_t mask = capacity - 1;
    static constexpr int valuesPerLine = 8;

    double samples[capacity] {};
    std::int64_t written = 0;
    std::int64_t validFrom = 0;
};

/** Samples of replay that shrink any difference in a state by 1e16 and a quarter more, for a part
    whose slowest mode decays by decayPerStep per step and `stepsPerSample` steps per history
    sample; 0 when that does not fit in `capacity` (the part must then never stop). */
inline int replaySamples (double decayPerStep, int stepsPerSample, int capacity, int maxChunk) noexcept
{
    constexpr double nepers = 1.25 * 36.841361487904734; // 1.25 x ln (1e16)
    if (! (decayPerStep > 0.0 && decayPerStep < 1.0))
        return 0;
    const double samples = std::ceil (nepers / -std::log (decayPerStep) / stepsPerSample) + 1.0;
    return samples <= capacity - maxChunk ? static_cast<int> (samples) : 0;
}

/** Magnitude of the larger root of z^2 - c1 z - c2, the slower pole of a section whose recursion
    is y = ... + c1 y[n-1] + c2 y[n-2]. */
inline double slowerPole (double c1, double c2) noexcept
{
    const double discriminant = c1 * c1 + 4.0 * c2;
    return discriminant >= 0.0 ? 0.5 * (std::abs (c1) + std::sqrt (discriminant)) : std::sqrt (-c2);
}
