#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

/** The recent input of a stage, kept so that a part of it that stopped running while its mix
    weight was idle can be brought back by running it over the stretch it missed. `capacity` is a
    power of two; the ring in use may be shorter (setLength), as replays need less at lower rates
    and the rest of the array then stays untouched. Indices count every sample pushed since the
    last clear. A replay never starts before its part stopped, so owners push only while some part
    that replays from it is stopped. */
template <int capacity>
class SampleHistory
{
public:
    static constexpr int size = capacity;

    /** Forgets what was held. Only samples pushed since are ever read, so the ring is not
        rewritten: its pages stay untouched until a part stops and pushes begin. */
    void clear() noexcept { written = validFrom = 0; }

    /** After a rate change: what came before was processed at another rate. */
    void restart() noexcept { validFrom = written; }

    /** Uses a ring of the smallest power of two >= atLeast (at most capacity) and restarts: what
        was held is laid out for the old length. Parts replayed from it are brought up to date first. */
    void setLength (int atLeast) noexcept
    {
        length = 1;
        while (length < atLeast && length < capacity)
            length *= 2;
        mask = length - 1;
        restart();
    }
    /** Samples the ring holds at most. */
    int getLength() const noexcept { return length; }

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
    std::int64_t oldestValid() const noexcept { return std::max (validFrom, written - length); }
    double operator[] (std::int64_t index) const noexcept { return samples[index & mask]; }

    /** Where a replay that brings back a part stopped at `stoppedAt` starts: exactly there if that
        lies within `warmup` samples, else `warmup` samples back, where a cleared state has time to
        forget that it was cleared. */
    std::int64_t replayStart (std::int64_t stoppedAt, int warmup) const noexcept
    {
        const auto fromStop = std::max (stoppedAt, oldestValid());
        return written - fromStop <= warmup ? fromStop : std::max (written - warmup, oldestValid());
    }

    /** Hands the samples from `start` up to now to replayChunk (const double* chunk, int n) in
        chunks of at most maxChunk, as a part that runs by chunks takes them. */
    template <int maxChunk, typename ReplayChunk>
    void replayFrom (std::int64_t start, ReplayChunk&& replayChunk) const noexcept
    {
        double chunk[maxChunk];
        for (auto index = start; index < written; index += maxChunk)
        {
            const int n = static_cast<int> (std::min<std::int64_t> (maxChunk, written - index));
            for (int i = 0; i < n; ++i)
                chunk[i] = samples[(index + i) & mask];
            replayChunk (chunk, n);
        }
    }

private:
    static constexpr int valuesPerLine = 8;

    double samples[capacity]; // left unset: see clear()
    std::int64_t written = 0;
    std::int64_t validFrom = 0;
    int length = capacity;
    std::int64_t mask = capacity - 1;
};

/** Whether a part that stops while idle runs, and where it stopped in the history it is brought
    back from. */
struct ReplayActivity
{
    bool running = true;
    std::int64_t stoppedAt = 0; // history index at which its state was last current
    int warmupSamples = 0;      // samples it is replayed over when it comes back
    bool neverStops = true;     // unfiltered, its memory outlasts the history at this rate, or no rate set yet

    /** From replaySamples: 0 keeps the part running. */
    void setWarmup (int samples) noexcept
    {
        warmupSamples = samples;
        neverStops = samples == 0;
    }

    /** Runs while wanted or while it never stops, noting where it stops; true when it comes back
        and must first be brought up to date. */
    bool follow (bool wanted, std::int64_t now) noexcept
    {
        const bool runs = wanted || neverStops;
        const bool comesBack = runs && ! running;
        if (! runs && running)
            stoppedAt = now;
        running = runs;
        return comesBack;
    }

    /** Before its history restarts at a new rate: a stopped part is brought up to date by
        bringBack() and counts as stopped from `now`, as what it misses next runs at the new rate. */
    template <typename BringBack>
    void catchUp (std::int64_t now, BringBack&& bringBack) noexcept
    {
        if (! running)
        {
            bringBack();
            stoppedAt = now;
        }
    }

    /** After its history was cleared. */
    void reset (bool runs) noexcept
    {
        running = runs;
        stoppedAt = 0;
    }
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
