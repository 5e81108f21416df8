#pragma once

#include <cstdint>

/*  Partition spectra that every convolver loaded with the same 2048 taps (the engine's responses)
    shares, so that many instances on one cabinet keep one copy in the caches instead of one each.

    A fixed table of slots, taken and given back without locks or allocation: responses are loaded
    on the audio thread. A slot's data changes only while nobody holds it, and a slot nobody holds
    keeps its spectra until another response needs the room, so a response loaded again (a reset, a
    rate change back) finds them. A convolver that finds neither its taps nor a free slot keeps its
    own copy, as every convolver did before. */
class SharedSpectra
{
public:
    static constexpr int numSlots = 64;
    static constexpr int numTaps = 2048;
    /** The spectra of the 2048-tap layout's two levels: 7 partitions of 9 and of 65 bin groups. */
    static constexpr int dataDoubles = 8 * 7 * (9 + 65);

    struct Claim
    {
        int slot = -1;     // -1: none, keep an own copy
        bool fill = false; // the slot is new: write its data, then publish
    };

    /** The slot holding these taps (h[0 .. count), zeros after it, count <= numTaps), with a hold
        taken; else a free slot, held and keyed with them, for the caller to fill and publish. */
    static Claim acquire (const double* h, int count) noexcept;
    /** Makes a filled slot findable; the caller keeps its hold. */
    static void publish (int slot) noexcept;
    /** Gives a hold back. */
    static void release (int slot) noexcept;

    /** A held slot's dataDoubles values: written only between acquire (fill) and publish. */
    static double* data (int slot) noexcept;
};
