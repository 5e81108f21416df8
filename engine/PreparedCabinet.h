#pragma once

#include <cstdint>

/*  One cabinet response twice over: as it was handed over (the raw channels at their own rate) and
    as the convolvers run it at one engine rate (2048 taps per channel).

    The engine keeps one inside its cabinet module. A host that prepares responses away from the
    audio thread (CabinetPreparer) fills one of its own and installs it into the engines whole;
    that copies about 290 kB and allocates nothing. */
struct PreparedCabinet
{
    static constexpr int maxResponseSamples = 16384;
    static constexpr int convolverTaps = 2048;

    /** The raw channels from a hand-over: right may be null (then left serves both); at most 16384
        samples are kept, none for a null left or a count <= 0, and samples that are not finite
        count as 0. Marks the result as not prepared. */
    void setRaw (const float* left, const float* right, int numSamples, double sampleRate) noexcept;

    /** A unit impulse of 2048 samples at 48000 Hz, what a new engine starts from. */
    void setStartupImpulse() noexcept;

    bool hasSameRaw (const PreparedCabinet& other) const noexcept;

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
