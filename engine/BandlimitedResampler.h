#pragma once

#include <cstdint>

/*  Bandlimited interpolation (Smith's resampling method) of a 16384-sample impulse response.

    The filter is one wing of a Kaiser-windowed (beta 6) sinc low-pass with cut-off 0.45 of the
    input rate, tabulated at 4096 entries per input sample over 17 samples, with the differences
    between neighbours for linear interpolation of the coefficients. Below a ratio of 1 the filter
    is stretched to 0.45 of the output rate. Input streams through a buffer of 4096 samples behind
    a history of 226, enough for the longest wing at the lowest ratio; output time j lies at input
    time j / ratio, so there is no delay.

    Ratios (output rate / input rate) from 1/12 to 12 are served. Every array is a member: the
    table is built once by the constructor and nothing is allocated. */
struct BandlimitedResampler
{
    static constexpr double entriesPerCrossing = 4096.0;
    static constexpr double lowestRatio = 0.08333333333333333;
    static constexpr double highestRatio = 12.0;
    static constexpr std::int32_t tableLength = 69632; // 17 zero crossings of 4096 entries
    static constexpr std::int32_t inputBufferSize = 4096;
    static constexpr std::int32_t historyOffset = 226; // 18 max(1, 1 / lowestRatio) + 10
    static constexpr std::int32_t outputBufferSize = 49154; // 4096 highestRatio + 2
    static constexpr std::int32_t responseLength = 16384;

    BandlimitedResampler() noexcept;

    /** Starts a new stream: zero history, time at the first input sample. */
    void resetStream() noexcept;

    double time = historyOffset;
    std::int32_t writePosition = historyOffset;
    double table[tableLength];
    double differences[tableLength];
    double input[inputBufferSize + historyOffset];
    double output[outputBufferSize];
};

/** Resamples the 16384-sample array `in` into `out` (room for 16384) by ratio = output rate /
    input rate, continuing the stream in `state` from *inUsed input samples. Returns the number of
    samples written, or -1 when the ratio lies outside 1/12 .. 12 (or is not a number). Output
    beyond 16384 samples is never computed, so nothing is left pending for a later call. */
int resampleImpulseResponse (BandlimitedResampler& state, const double* in, int* inUsed, double* out, double ratio) noexcept;
