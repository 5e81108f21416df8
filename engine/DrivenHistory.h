#pragma once

#include <algorithm>
#include <cstdint>

/** The gain stage's recent driven input at the base rate. A circuit whose weight has faded out
    stops running; when it is selected again it is brought back by running it over the stretch it
    missed, which this ring keeps. Beside each sample it keeps the RcClipper's first high-pass state
    from just before that sample: that filter forgets far too slowly to be rebuilt from a short
    stretch, so it is tracked exactly while its circuit is idle and replays start from it. */
class DrivenHistory
{
public:
    static constexpr int capacity = 16384; // base-rate samples; a power of two

    void clear() noexcept
    {
        std::fill (drivenSamples, drivenSamples + capacity, 0.0);
        std::fill (highPassStates, highPassStates + capacity, 0.0);
        written = validFrom = 0;
    }

    /** After a rate change: what came before was driven through circuits at another rate. */
    void restart() noexcept { validFrom = written; }

    void push (const double* driven, const double* highPassBefore, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto slot = static_cast<int> (written & mask);
            drivenSamples[slot] = driven[i];
            highPassStates[slot] = highPassBefore[i];
            ++written;
        }
    }

    /** Count of samples pushed so far: the index the next sample will get. */
    std::int64_t now() const noexcept { return written; }
    /** The oldest index that is still held and was driven at the current rate. */
    std::int64_t oldestValid() const noexcept { return std::max (validFrom, written - capacity); }

    double driven (std::int64_t index) const noexcept { return drivenSamples[index & mask]; }
    double highPassState (std::int64_t index) const noexcept { return highPassStates[index & mask]; }

private:
    static constexpr std::int64_t mask = capacity - 1;

    double drivenSamples[capacity] {};
    double highPassStates[capacity] {};
    std::int64_t written = 0;
    std::int64_t validFrom = 0;
};
