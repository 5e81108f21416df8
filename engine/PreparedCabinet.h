#pragma once

#include <cstddef>
#include <cstdint>

/*  One cabinet response twice over: as it was handed over (the raw channels at their own rate) and
    as the convolvers run it at one engine rate (2048 taps per channel).

    Only the first rawLength raw samples count, the rest are zeros whatever the arrays hold there,
    and rawRight counts only when the channels differ. Every response the processor hands over has
    equal channels and is far shorter than 16384 samples, so most of the 256 kB raw storage is
    never written: memory never written costs an instance nothing. Copy with copyFrom, which takes
    only what counts.

    The engine keeps one inside its cabinet module. A host that prepares responses away from the
    audio thread (CabinetPreparer) fills one of its own and installs it into the engines; that
    copies what counts and allocates nothing. */
struct PreparedCabinet
{
    static constexpr int maxResponseSamples = 16384;
    static constexpr int convolverTaps = 2048;

    // Zeroed by calloc, which leaves pages fresh from the system untouched until written.
    static void* operator new (std::size_t size);
    static void operator delete (void* memory) noexcept;

    /** The raw channels from a hand-over: right may be null (then left serves both); at most 16384
        samples are kept, none for a null left or a count <= 0, and samples that are not finite
        count as 0. Marks the result as not prepared. */
    void setRaw (const float* left, const float* right, int numSamples, double sampleRate) noexcept;

    /** A unit impulse of 2048 samples at 48000 Hz, what a new engine starts from. */
    void setStartupImpulse() noexcept;

    /** Same raw samples (as counted), same response rate and same window length. */
    bool hasSameRaw (const PreparedCabinet& other) const noexcept;

    /** Becomes `other`, copying only the samples that count. */
    void copyFrom (const PreparedCabinet& other) noexcept;
    /** Takes the preparation (window length, engine rate, taps) of `other`, which has the same raw
        response (hasSameRaw). */
    void takePreparation (const PreparedCabinet& other) noexcept;

    /** The raw right channel as it counts: rawLeft when the channels are equal. */
    const double* rawRightChannel() const noexcept { return rawChannelsEqual ? rawLeft : rawRight; }

    double rawLeft[maxResponseSamples];
    double rawRight[maxResponseSamples];
    std::int32_t rawLength = 0; // samples kept from the hand-over
    std::int32_t length = 0;    // the same; preparation lowers it to the window length, at most 2048
    double responseRate = 48000.0;
    bool rawChannelsEqual = true;

    double engineRate = 0.0; // 0 until prepared
    double preparedLeft[convolverTaps];
    double preparedRight[convolverTaps];
};
