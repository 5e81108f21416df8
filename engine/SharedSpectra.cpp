#include "SharedSpectra.h"

#include <atomic>
#include <cstring>
#include <initializer_list>

namespace
{
/*  A slot's state is one word: the number of holds in the low half and, in the high half, a count
    of the times its data was rewritten, so a hold can only be taken on the data that was checked.
    `writing` in the low half marks data being written. */
constexpr std::uint64_t holdMask = 0xffffffffu;
constexpr std::uint64_t writing = holdMask;
constexpr std::uint64_t oneRewrite = std::uint64_t { 1 } << 32;

struct Slot
{
    std::atomic<std::uint64_t> state { 0 };
    std::atomic<std::uint64_t> hash { 0 }; // a hint: matching hashes are checked against the taps
    double taps[SharedSpectra::numTaps];
    double data[SharedSpectra::dataDoubles];
};

// Static storage: pages a process never uses cost it nothing.
Slot slots[SharedSpectra::numSlots];

double tapAt (const double* h, int count, int i) noexcept { return i < count ? h[i] : 0.0; }

std::uint64_t hashOf (const double* h, int count) noexcept
{
    std::uint64_t hash = 14695981039346656037u;
    for (int i = 0; i < SharedSpectra::numTaps; ++i)
    {
        const double tap = tapAt (h, count, i);
        std::uint64_t bits;
        std::memcpy (&bits, &tap, sizeof bits);
        hash = (hash ^ bits) * 1099511628211u;
    }
    return hash;
}

bool holdsTaps (const Slot& slot, const double* h, int count) noexcept
{
    if (std::memcmp (slot.taps, h, static_cast<size_t> (count) * sizeof (double)) != 0)
        return false;
    // Zeros with the sign bit clear, as tapAt gives them.
    for (int i = count; i < SharedSpectra::numTaps; ++i)
    {
        std::uint64_t bits;
        std::memcpy (&bits, slot.taps + i, sizeof bits);
        if (bits != 0)
            return false;
    }
    return true;
}

/** A hold on slot data that has been published, unless it is being written. */
bool tryHold (Slot& slot) noexcept
{
    auto state = slot.state.load (std::memory_order_acquire);
    while (state >= oneRewrite && (state & holdMask) != writing)
        if (slot.state.compare_exchange_weak (state, state + 1, std::memory_order_acquire))
            return true;
    return false;
}

/** The slot for writing, if nobody holds it; `unused` asks only for slots never written. */
bool tryClaim (Slot& slot, bool unused) noexcept
{
    auto state = slot.state.load (std::memory_order_relaxed);
    if ((state & holdMask) != 0 || (unused && state >= oneRewrite))
        return false;
    return slot.state.compare_exchange_strong (state, (state & ~holdMask) + oneRewrite + writing, std::memory_order_acquire);
}
} // namespace

SharedSpectra::Claim SharedSpectra::acquire (const double* h, int count) noexcept
{
    const auto hash = hashOf (h, count);
    for (auto& slot : slots)
    {
        if (slot.hash.load (std::memory_order_relaxed) != hash || ! tryHold (slot))
            continue;
        if (holdsTaps (slot, h, count))
            return { static_cast<int> (&slot - slots), false };
        release (static_cast<int> (&slot - slots));
    }

    // Slots never written first: the others may still be wanted again.
    for (const bool unused : { true, false })
        for (auto& slot : slots)
            if (tryClaim (slot, unused))
            {
                for (int i = 0; i < numTaps; ++i)
                    slot.taps[i] = tapAt (h, count, i);
                slot.hash.store (hash, std::memory_order_relaxed);
                return { static_cast<int> (&slot - slots), true };
            }
    return {};
}

void SharedSpectra::publish (int slot) noexcept
{
    auto& s = slots[slot];
    s.state.store ((s.state.load (std::memory_order_relaxed) & ~holdMask) + 1, std::memory_order_release);
}

void SharedSpectra::release (int slot) noexcept { slots[slot].state.fetch_sub (1, std::memory_order_release); }

double* SharedSpectra::data (int slot) noexcept { return slots[slot].data; }
