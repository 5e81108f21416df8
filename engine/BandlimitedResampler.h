#pragma once

#include <cstdint>

/*  Moves one 16384-sample impulse response to another rate by band-limited interpolation: each
    output sample is a weighted sum of the input samples around its position, the weights read
    from a finely tabulated low-pass kernel and interpolated linearly between table entries.

    The kernel is a sinc whose pass band ends at 90 % of the input's Nyquist frequency, tapered by
    a Kaiser window (beta 6). One half of it is stored, 4096 entries per input sample across 17
    input samples, with the step to the next entry beside each. Going to a lower rate, the kernel
    is widened by the rate ratio so that it also removes what the output cannot carry. The input
    passes through a 4096-sample buffer behind 226 samples of history, room for the widest kernel;
    the first output sample sits on the first input sample, so nothing is delayed.

    Ratios (output rate / input rate) from 1/12 to 12 are served. The kernel table is the same for
    every resampler and takes milliseconds to build: one per process (ResamplerKernel), built by
    whichever resampler needs it first and read-only afterwards. Nothing is allocated. */
struct ResamplerKernel
{
    static constexpr double entriesPerCrossing = 4096.0;
    static constexpr std::int32_t tableLength = 69632; // 17 zero crossings of 4096 entries

    /** The process's kernel, built at the first call (from any thread; others wait for it). */
    static const ResamplerKernel& get() noexcept;

    double table[tableLength];
    double differences[tableLength]; // table[i + 1] - table[i], and -table[last] for the last

private:
    ResamplerKernel() noexcept;
};

struct BandlimitedResampler
{
    static constexpr double entriesPerCrossing = ResamplerKernel::entriesPerCrossing;
    static constexpr double lowestRatio = 0.08333333333333333;
    static constexpr double highestRatio = 12.0;
    static constexpr std::int32_t tableLength = ResamplerKernel::tableLength;
    static constexpr std::int32_t inputBufferSize = 4096;
    static constexpr std::int32_t historyOffset = 226; // 18 max(1, 1 / lowestRatio) + 10
    static constexpr std::int32_t responseLength = 16384;

    BandlimitedResampler() noexcept;

    /** Starts a new stream: zero history, time at the first input sample. */
    void resetStream() noexcept;

    double time = historyOffset;
    std::int32_t writePosition = historyOffset;
    const double* const table = ResamplerKernel::get().table;
    const double* const differences = ResamplerKernel::get().differences;
    double input[inputBufferSize + historyOffset];
};

/** Resamples the 16384-sample response `in` into `out` (room for 16384) by ratio = output rate /
    input rate, continuing the stream in `state` from *inUsed input samples. Only the first
    inLength samples are read from `in`; the rest of the 16384 count as zeros. Returns the number
    of samples written, or -1 when the ratio lies outside 1/12 .. 12 (or is not a number). Output
    beyond 16384 samples is never computed, so nothing is left pending for a later call. */
int resampleImpulseResponse (BandlimitedResampler& state, const double* in, int* inUsed, double* out, double ratio,
                             int inLength = BandlimitedResampler::responseLength) noexcept;
