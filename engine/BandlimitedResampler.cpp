/*
 * Builds the kernel table shared by every resampler, then resamples one impulse response in
 * passes. Each pass tops up the input buffer behind its history and finds how many positions have
 * enough input on both sides. It computes the output times in that span as a left wing plus a
 * right wing against the table, then shifts the buffer. state.time and state.writePosition carry
 * over between passes.
 */
#include "BandlimitedResampler.h"

#include "KaiserBessel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** One wing: x[0], x[step], ... against the table from position `phase`, `stride` entries per
    input sample, while the table position stays below `limit`. */
double wing (const BandlimitedResampler& r, const double* x, int step, double phase, double stride, int limit) noexcept
{
    double sum = 0.0;
    for (double position = phase;; position += stride)
    {
        const int index = static_cast<int> (position);
        if (index >= limit)
            break;
        // Linear interpolation between table entries. At the last index the stored difference is
        // minus the entry, so the weight falls towards zero instead of reading past the table.
        const double coefficient = r.table[index] + r.differences[index] * (position - index);
        sum += *x * coefficient;
        x += step;
    }
    return sum;
}
} // namespace

const ResamplerKernel& ResamplerKernel::get() noexcept
{
    // Static storage: no allocation, and no memory at all in a process that never resamples.
    static const ResamplerKernel kernel;
    return kernel;
}

ResamplerKernel::ResamplerKernel() noexcept
{
    // The limit of sin(0.9 t) / t as t goes to 0; the loop starts at 1 so it never divides by
    // zero.
    table[0] = 0.9;
    for (int i = 1; i < tableLength; ++i)
    {
        const double t = pi * i / entriesPerCrossing;
        const double position = static_cast<double> (i) / (tableLength - 1);
        const double window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - position * position)));
        table[i] = std::sin (0.9 * t) / t * window * kaiserPeakReciprocal;
    }
    for (int i = 0; i < tableLength - 1; ++i)
        differences[i] = table[i + 1] - table[i];
    differences[tableLength - 1] = -table[tableLength - 1];
}

BandlimitedResampler::BandlimitedResampler() noexcept
{
    resetStream();
}

void BandlimitedResampler::resetStream() noexcept
{
    std::fill (input, input + historyOffset, 0.0);
    writePosition = historyOffset;
    time = historyOffset;
}

int resampleImpulseResponse (BandlimitedResampler& state, const double* in, int* inUsed, double* out, double ratio,
                             int inLength) noexcept
{
    using R = BandlimitedResampler;
    // Negating the conjunction refuses a NaN ratio too, since NaN fails both comparisons.
    if (! (ratio >= R::lowestRatio && ratio <= R::highestRatio))
        return -1;

    // Downsampling widens the kernel. At ratio 0.5 the stride is 2048 entries per input sample, so
    // each wing spans 34 input samples instead of 17, and every sum is multiplied by 0.5.
    // Upsampling keeps stride 4096 and scale 1.
    const double scale = std::min (1.0, ratio);
    const double timeStep = 1.0 / ratio;
    const double stride = std::min (R::entriesPerCrossing, ratio * R::entriesPerCrossing);
    int written = 0;

    for (;;)
    {
        // Fill behind the history; after the last input sample, zeros carry the right wing.
        const int length = std::min (R::inputBufferSize - state.writePosition, R::responseLength - *inUsed);
        const int given = std::max (0, std::min (length, inLength - *inUsed));
        std::copy (in + *inUsed, in + *inUsed + given, state.input + state.writePosition);
        std::fill (state.input + state.writePosition + given, state.input + state.writePosition + length, 0.0);
        *inUsed += length;
        state.writePosition += length;

        int processable;
        // With all 16384 in, historyOffset zeros are appended past the end for the last right
        // wings. Until then the last historyOffset samples are held back as well.
        if (*inUsed == R::responseLength)
        {
            std::fill (state.input + state.writePosition, state.input + state.writePosition + R::historyOffset, 0.0);
            processable = state.writePosition - R::historyOffset;
        }
        else
        {
            processable = state.writePosition - 2 * R::historyOffset;
        }
        if (processable <= 0)
            break;

        const double endTime = state.time + processable;
        const int room = R::responseLength - written;
        int produced = 0;
        double* produce = out + written;
        while (state.time < endTime && produced < room)
        {
            const double t = state.time;
            const int left = static_cast<int> (std::floor (t));
            const double phase = t - left;
            const double* x = state.input + left;
            const double leftWing = wing (state, x, -1, phase * stride, stride, R::tableLength);
            const double rightWing = wing (state, x + 1, 1, (1.0 - phase) * stride, stride, R::tableLength - 1);
            produce[produced++] = (leftWing + rightWing) * scale;
            state.time += timeStep;
        }

        written += produced;
        if (written == R::responseLength)
            break;

        // Keep the history of the next output time at the front of the buffer.
        state.time -= processable;
        // Traced at ratio 1, after the first pass time is 3870 and processable is 3644. Time drops
        // to 226, creep is 0, and the buffer shifts by 3644, leaving writePosition at 452. When a
        // fractional step leaves floor(time) above 226, creep shifts that excess out as well.
        const int creep = static_cast<int> (std::floor (state.time)) - R::historyOffset;
        state.time -= creep;
        const int shift = processable + creep;
        std::copy (state.input + shift, state.input + state.writePosition, state.input);
        state.writePosition -= shift;
    }

    return written;
}
