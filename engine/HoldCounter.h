#pragma once

#include "IntegerConversion.h"

#include <atomic>
#include <cmath>
#include <cstdint>

/** Samples left during which a dynamics type counts as acting on the signal. The audio thread
    writes it once per chunk; the editor's timer reads it from the message thread. */
class HoldCounter
{
public:
    static constexpr double holdSeconds = 0.15;

    /** The reload value floor(0.15 x fs), set by the type's coefficient task; saturates for rates
        whose hold no 32-bit counter holds. */
    void setSampleRate (double sampleRate) noexcept { reloadValue = toInt32Saturated (std::floor (holdSeconds * sampleRate)); }

    /** Start of a chunk of numSamples: counts down, never below 0. */
    void countDown (int numSamples) noexcept
    {
        const auto left = count.load (std::memory_order_relaxed);
        count.store (left > 0 ? (left > numSamples ? left - numSamples : 0) : 0, std::memory_order_relaxed);
    }

    /** End of a chunk in which the type acted on at least one sample. */
    void reload() noexcept { count.store (reloadValue, std::memory_order_relaxed); }

    int get() const noexcept { return count.load (std::memory_order_relaxed); }
    int getReloadValue() const noexcept { return reloadValue; }
    void reset() noexcept { count.store (0, std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> count { 0 };
    std::int32_t reloadValue = 7200;
};
