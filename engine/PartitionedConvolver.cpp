#include "PartitionedConvolver.h"

#include "Fft.h"

#include <algorithm>
#include <iterator>

namespace
{
const PartitionedConvolver::Row& rowFor (int numTaps) noexcept
{
    for (const auto& row : PartitionedConvolver::partitionTable)
        if (row.longest >= numTaps)
            return row;
    return PartitionedConvolver::partitionTable[PartitionedConvolver::numRows - 1];
}

double tapAt (const double* h, int numTaps, int index) noexcept { return index < numTaps ? h[index] : 0.0; }
} // namespace

PartitionedConvolver::PartitionedConvolver() noexcept
{
    const double unitImpulse[8] = { 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
    loadImpulse (unitImpulse, 8);
}

void PartitionedConvolver::loadImpulse (const double* h, int numTaps) noexcept
{
    const double silence = 0.0;
    if (numTaps < 1 || h == nullptr)
    {
        h = &silence;
        numTaps = 1;
    }
    numTaps = std::min (numTaps, maxTaps);

    const Row& row = rowFor (numTaps);
    headLength = row.head;
    std::fill (std::begin (headLine), std::end (headLine), 0.0);
    for (int j = 0; j < maxHead; ++j)
        headTaps[j] = tapAt (h, numTaps, j);

    first.size = row.head;
    first.count = row.second / row.head - 1;
    first.load (h, numTaps, row.head);

    second.size = row.second;
    second.count = row.longest / row.second - 1;
    second.load (h, numTaps, row.second);
}

void PartitionedConvolver::process (const double* in, double* out, int n) noexcept
{
    if (n <= 0)
        return;

    processHead (in, out, n);
    if (first.count > 0)
        first.process (in, out, n);
    if (second.count > 0)
        second.process (in, out, n);
}

// Direct form over a line of the previous a - 1 inputs followed by up to headChunk new ones. Each
// output sums its taps in order, as a per-sample loop would; four outputs at a time stay in
// registers while the taps go by.
void PartitionedConvolver::processHead (const double* in, double* out, int n) noexcept
{
    const int history = headLength - 1;
    for (int start = 0; start < n; start += headChunk)
    {
        const int m = std::min (headChunk, n - start);
        double* chunkOut = out + start;
        std::copy (in + start, in + start + m, headLine + history);

        int i = 0;
        for (; i + 4 <= m; i += 4)
        {
            const double* x = headLine + history + i;
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            for (int j = 0; j < headLength; ++j)
            {
                const double tap = headTaps[j];
                s0 += tap * x[-j];
                s1 += tap * x[1 - j];
                s2 += tap * x[2 - j];
                s3 += tap * x[3 - j];
            }
            chunkOut[i] = s0;
            chunkOut[i + 1] = s1;
            chunkOut[i + 2] = s2;
            chunkOut[i + 3] = s3;
        }
        for (; i < m; ++i)
        {
            const double* x = headLine + history + i;
            double sum = 0.0;
            for (int j = 0; j < headLength; ++j)
                sum += headTaps[j] * x[-j];
            chunkOut[i] = sum;
        }

        std::copy (headLine + m, headLine + m + history, headLine);
    }
}

template <int maxSize, int tableSize, int workSize>
PartitionedConvolver::Level<maxSize, tableSize, workSize>::Level() noexcept
{
    for (int k = 0; k < numSlots; ++k)
        slots[k] = slotStorage[k];
    fftWork[0] = 0;
}

template <int maxSize, int tableSize, int workSize>
void PartitionedConvolver::Level<maxSize, tableSize, workSize>::load (const double* h, int numTaps, int firstTap) noexcept
{
    position = 0;
    if (count <= 0)
    {
        count = 0;
        return;
    }

    const int blockSize = 2 * size;
    for (int k = 0; k <= count; ++k)
        std::fill (slots[k], slots[k] + blockSize, 0.0);
    std::fill (accumulator, accumulator + blockSize, 0.0);

    // 2 / (2 size) makes the unscaled inverse transform exact.
    const double scale = 2.0 / blockSize;
    for (int k = 0; k < count; ++k)
    {
        double* spectrum = spectra[k];
        const int tap0 = firstTap + k * size;
        for (int i = 0; i < size; ++i)
        {
            spectrum[i] = 0.0;
            spectrum[size + i] = tapAt (h, numTaps, tap0 + i) * scale;
        }
        realFft (blockSize, 1, spectrum, fftWork, fftTable);
    }
}

template <int maxSize, int tableSize, int workSize>
void PartitionedConvolver::Level<maxSize, tableSize, workSize>::process (const double* in, double* out, int n) noexcept
{
    for (int i = 0; i < n;)
    {
        const int p = position;
        const int m = std::min (n - i, size - p);
        double* collecting = slots[0]; // this block, for the next one's window
        double* window = slots[1];     // previous block | this block

        for (int k = 0; k < m; ++k)
        {
            collecting[p + k] = in[i + k];
            window[size + p + k] = in[i + k];
            out[i + k] += accumulator[p + k];
        }

        // The shares of the odd positions p .. p + m - 1; their bins have been read out above.
        const int firstOdd = p | 1;
        const int lastOdd = ((p + m - 1) & 1) != 0 ? p + m - 1 : p + m - 2;
        if (firstOdd <= lastOdd)
            accumulateOlderPartitions (firstOdd, lastOdd);

        position = p + m;
        i += m;
        if (position == size)
        {
            position = 0;
            finishBlock();
        }
    }
}

// Position q (odd) owns entries q - 1, q, size + q - 1 and size + q; position 1 owns the real
// 0 Hz and half-rate entries 0 and 1 and the pair at size.
template <int maxSize, int tableSize, int workSize>
void PartitionedConvolver::Level<maxSize, tableSize, workSize>::accumulateOlderPartitions (int firstOdd, int lastOdd) noexcept
{
    int from = firstOdd;
    if (from == 1)
    {
        double dc = 0.0, nyquist = 0.0;
        for (int k = 1; k < count; ++k)
        {
            dc += slots[k + 1][0] * spectra[k][0];
            nyquist += slots[k + 1][1] * spectra[k][1];
        }
        accumulator[0] = dc;
        accumulator[1] = nyquist;
        accumulateRange (size, size + 2);
        from = 3;
    }

    if (from <= lastOdd)
    {
        accumulateRange (from - 1, lastOdd + 1);
        accumulateRange (size + from - 1, size + lastOdd + 1);
    }
}

/** accumulator[begin .. end) = sum over k >= 1 of slot k + 1 times partition k, as complex pairs. */
template <int maxSize, int tableSize, int workSize>
void PartitionedConvolver::Level<maxSize, tableSize, workSize>::accumulateRange (int begin, int end) noexcept
{
    double* acc = accumulator;
    for (int e = begin; e < end; ++e)
        acc[e] = 0.0;

    for (int k = 1; k < count; ++k)
    {
        const double* x = slots[k + 1];
        const double* h = spectra[k];
        for (int e = begin; e < end; e += 2)
        {
            acc[e] += x[e] * h[e] - x[e + 1] * h[e + 1];
            acc[e + 1] += x[e + 1] * h[e] + x[e] * h[e + 1];
        }
    }
}

template <int maxSize, int tableSize, int workSize>
void PartitionedConvolver::Level<maxSize, tableSize, workSize>::finishBlock() noexcept
{
    const int blockSize = 2 * size;
    double* x = slots[1];
    const double* h = spectra[0];
    realFft (blockSize, 1, x, fftWork, fftTable);

    accumulator[0] += x[0] * h[0];
    accumulator[1] += x[1] * h[1];
    for (int e = 2; e < blockSize; e += 2)
    {
        accumulator[e] += x[e] * h[e] - x[e + 1] * h[e + 1];
        accumulator[e + 1] += x[e + 1] * h[e] + x[e] * h[e + 1];
    }
    realFft (blockSize, -1, accumulator, fftWork, fftTable);

    // The oldest spectrum's slot collects the next block.
    double* oldest = slots[count];
    for (int k = count; k > 0; --k)
        slots[k] = slots[k - 1];
    slots[0] = oldest;
}
