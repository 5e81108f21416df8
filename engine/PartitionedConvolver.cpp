#include "PartitionedConvolver.h"

#include "Fft.h"
#include "ProcessorFeatures.h"
#include "SharedSpectra.h"

#include <algorithm>
#include <cstring>
#include <iterator>

/*  The multiply-adds run on four doubles at a time. They are built once for every machine, with
    each product and sum rounded on its own in the order a scalar loop takes, and, where the
    compiler can target it, once more with fused multiply-adds for processors with AVX2 and FMA,
    chosen at run time as the transforms choose theirs. The tests build the first kind under
    another name (KELVORN_CONVOLVER_NO_WIDE) and compare the two. */
#if defined(__GNUC__) && ! defined(__clang__) && (defined(__x86_64__) || defined(__i386__)) && ! defined(KELVORN_CONVOLVER_NO_WIDE)
#define KELVORN_CONVOLVER_WIDE 1
#include <immintrin.h>
#endif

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

constexpr int largestRowDoubles() noexcept
{
    int largest = 0;
    for (const auto& row : PartitionedConvolver::partitionTable)
        largest = std::max (largest, PartitionedConvolver::rowDoubles (row));
    return largest;
}
static_assert (PartitionedConvolver::poolDoubles == largestRowDoubles(), "the pool holds the largest row");

#if defined(__GNUC__)
#define KELVORN_CONVOLVER_INLINE inline __attribute__ ((always_inline))
// Four-double vectors are passed by reference, and only between inlined functions.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double Lanes __attribute__ ((vector_size (4 * sizeof (double))));

KELVORN_CONVOLVER_INLINE Lanes broadcast (double x) noexcept { return Lanes { x, x, x, x }; }
#else
#define KELVORN_CONVOLVER_INLINE inline
struct Lanes
{
    double x[4];
};

inline Lanes operator+ (Lanes p, Lanes q) noexcept { return { { p.x[0] + q.x[0], p.x[1] + q.x[1], p.x[2] + q.x[2], p.x[3] + q.x[3] } }; }
inline Lanes operator- (Lanes p, Lanes q) noexcept { return { { p.x[0] - q.x[0], p.x[1] - q.x[1], p.x[2] - q.x[2], p.x[3] - q.x[3] } }; }
inline Lanes operator* (Lanes p, Lanes q) noexcept { return { { p.x[0] * q.x[0], p.x[1] * q.x[1], p.x[2] * q.x[2], p.x[3] * q.x[3] } }; }
inline Lanes broadcast (double x) noexcept { return { { x, x, x, x } }; }
#endif

KELVORN_CONVOLVER_INLINE Lanes loadLanes (const double* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

KELVORN_CONVOLVER_INLINE void storeLanes (double* p, const Lanes& v) noexcept { std::memcpy (p, &v, sizeof v); }

/** Every machine: products and sums rounded one at a time, as the scalar loops round them. */
struct PlainArithmetic
{
    static constexpr int headChains = 1;

    /** Sums of complex products. */
    struct Products
    {
        Lanes re, im;
    };

    static KELVORN_CONVOLVER_INLINE Products startingFrom (const Lanes& re, const Lanes& im) noexcept { return { re, im }; }

    static KELVORN_CONVOLVER_INLINE void add (Products& p, const Lanes& xr, const Lanes& xi, const Lanes& hr, const Lanes& hi) noexcept
    {
        p.re = p.re + (xr * hr - xi * hi);
        p.im = p.im + (xi * hr + xr * hi);
    }

    static KELVORN_CONVOLVER_INLINE Lanes real (const Products& p) noexcept { return p.re; }
    static KELVORN_CONVOLVER_INLINE Lanes imaginary (const Products& p) noexcept { return p.im; }
    static KELVORN_CONVOLVER_INLINE Lanes mulAdd (const Lanes& sum, const Lanes& x, const Lanes& h) noexcept { return sum + x * h; }
};

#if KELVORN_CONVOLVER_WIDE
#define KELVORN_CONVOLVER_WIDE_TARGET __attribute__ ((target ("avx2,fma")))

/** AVX2 and FMA: fused multiply-adds, and each product term summed apart (the head's taps in
    two alternating sums), so that a bin's additions do not wait on each other. */
struct FusedArithmetic
{
    static constexpr int headChains = 2;

    struct Products
    {
        Lanes rr, ii, ir, ri; // sums of xr hr, xi hi, xi hr, xr hi
    };

    // Not forced inline: it is inlined once its caller sits inside a function built for FMA.
    KELVORN_CONVOLVER_WIDE_TARGET static inline Lanes fused (const Lanes& sum, const Lanes& x, const Lanes& h) noexcept
    {
        return reinterpret_cast<Lanes> (_mm256_fmadd_pd (reinterpret_cast<__m256d> (x), reinterpret_cast<__m256d> (h),
                                                         reinterpret_cast<__m256d> (sum)));
    }

    static KELVORN_CONVOLVER_INLINE Products startingFrom (const Lanes& re, const Lanes& im) noexcept
    {
        const Lanes zero = broadcast (0.0);
        return { re, zero, im, zero };
    }

    static KELVORN_CONVOLVER_INLINE void add (Products& p, const Lanes& xr, const Lanes& xi, const Lanes& hr, const Lanes& hi) noexcept
    {
        p.rr = fused (p.rr, xr, hr);
        p.ii = fused (p.ii, xi, hi);
        p.ir = fused (p.ir, xi, hr);
        p.ri = fused (p.ri, xr, hi);
    }

    static KELVORN_CONVOLVER_INLINE Lanes real (const Products& p) noexcept { return p.rr - p.ii; }
    static KELVORN_CONVOLVER_INLINE Lanes imaginary (const Products& p) noexcept { return p.ir + p.ri; }
    static KELVORN_CONVOLVER_INLINE Lanes mulAdd (const Lanes& sum, const Lanes& x, const Lanes& h) noexcept { return fused (sum, x, h); }
};

#endif

/*  A realFft packing of 2 size doubles (size a multiple of 4) as size / 4 + 1 groups: bin j's real
    part at line j / 4, place j % 4, its imaginary part four places further on. 0 Hz and half rate
    become bins 0 and size with zero imaginary parts; the bins above size are zero. */

/** Lines `stride` doubles apart. */
void spreadSpectrum (const double* packed, int size, double* dest, int stride) noexcept
{
    const int lastGroup = size / 4;
    for (int g = 0; g < lastGroup; ++g)
    {
        const double* pairs = packed + 8 * g;
        double* line = dest + g * stride;
        for (int t = 0; t < 4; ++t)
        {
            line[t] = pairs[2 * t];
            line[4 + t] = pairs[2 * t + 1];
        }
    }
    dest[4] = 0.0;
    double* last = dest + lastGroup * stride;
    last[0] = packed[1];
    for (int t = 1; t < 8; ++t)
        last[t] = 0.0;
}

/** Consecutive lines back into the packing. */
void gatherSpectrum (const double* lines, int size, double* packed) noexcept
{
    const int lastGroup = size / 4;
    for (int g = 0; g < lastGroup; ++g)
    {
        const double* line = lines + 8 * g;
        double* pairs = packed + 8 * g;
        for (int t = 0; t < 4; ++t)
        {
            pairs[2 * t] = line[t];
            pairs[2 * t + 1] = line[4 + t];
        }
    }
    packed[1] = lines[8 * lastGroup];
}

/** result[i .. i + 4 Vectors) = sum over j < a of taps[j] x[i - j]: in tap order for one chain;
    with two, the even and the odd taps apart, then added. */
template <class Arithmetic, int Vectors>
KELVORN_CONVOLVER_INLINE void headGroup (const double* x, const double* taps, int a, double* result) noexcept
{
    constexpr int chains = Arithmetic::headChains;
    Lanes sums[chains][Vectors];
    for (auto& chain : sums)
        for (auto& s : chain)
            s = broadcast (0.0);

    int j = 0;
    for (; j + chains <= a; j += chains)
        for (int c = 0; c < chains; ++c)
        {
            const Lanes tap = broadcast (taps[j + c]);
            for (int v = 0; v < Vectors; ++v)
                sums[c][v] = Arithmetic::mulAdd (sums[c][v], loadLanes (x + 4 * v - j - c), tap);
        }
    for (; j < a; ++j)
    {
        const Lanes tap = broadcast (taps[j]);
        for (int v = 0; v < Vectors; ++v)
            sums[0][v] = Arithmetic::mulAdd (sums[0][v], loadLanes (x + 4 * v - j), tap);
    }

    for (int v = 0; v < Vectors; ++v)
    {
        Lanes sum = sums[0][v];
        for (int c = 1; c < chains; ++c)
            sum = sum + sums[c][v];
        storeLanes (result + 4 * v, sum);
    }
}
/** Asks for the cache lines of p[0 .. doubles). */
void prefetchLines (const double* p, int doubles) noexcept
{
#if defined(__GNUC__)
    for (int i = 0; i < doubles; i += 8)
        __builtin_prefetch (p + i);
#else
    static_cast<void> (p);
    static_cast<void> (doubles);
#endif
}
} // namespace

PartitionedConvolver::PartitionedConvolver() noexcept
{
    const double unitImpulse[8] = { 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
    loadImpulse (unitImpulse, 8);
}

PartitionedConvolver::~PartitionedConvolver()
{
    if (sharedSlot >= 0)
        SharedSpectra::release (sharedSlot);
}

void PartitionedConvolver::loadImpulse (const double* h, int numTaps) noexcept
{
    if (sharedSlot >= 0)
        SharedSpectra::release (sharedSlot);
    sharedSlot = -1;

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
    second.size = row.second;
    second.count = row.longest / row.second - 1;
    double* cursor = pool;
    first.layOut (cursor);
    second.layOut (cursor);

    // The engine's responses: convolvers loaded with the same taps run on one copy of the spectra.
    SharedSpectra::Claim claim;
    if (row.longest == SharedSpectra::numTaps)
        claim = SharedSpectra::acquire (h, numTaps);
    if (claim.slot >= 0)
    {
        static_assert (SharedSpectra::dataDoubles == 8 * 7 * (groupsFor (32) + groupsFor (256)), "the 2048-tap layout");
        sharedSlot = claim.slot;
        first.spectra = SharedSpectra::data (sharedSlot);
        second.spectra = first.spectra + first.spectraDoubles();
    }
    const bool known = claim.slot >= 0 && ! claim.fill;
    first.prepare (h, numTaps, row.head, known);
    second.prepare (h, numTaps, row.second, known);
    if (claim.fill)
        SharedSpectra::publish (sharedSlot);
}

void PartitionedConvolver::Level::layOut (double*& cursor) noexcept
{
    position = 0;
    groupsDone = 0;
    newest = 0;
    if (count <= 0)
    {
        count = 0;
        groups = 0;
        return;
    }

    // The level's arrays, packed from the cursor on in the order they are used.
    const int blockSize = 2 * size;
    groups = groupsFor (size);
    const int lines = 8 * groups;
    window = cursor;
    output = window + lineRounded (blockSize);
    sums = output + lineRounded (blockSize);
    spectra = sums + lines;
    history = spectra + lines * count;
    fftTable = history + lines * count;
    cursor = fftTable + lineRounded (size);

    std::fill (window, window + blockSize, 0.0);
    std::fill (sums, sums + lines, 0.0);
    std::fill (history, history + lines * count, 0.0);
    fftWork[0] = 0; // the tables may have moved: the next transform builds them again
}

void PartitionedConvolver::Level::prepare (const double* h, int numTaps, int firstTap, bool known) noexcept
{
    if (count <= 0)
        return;

    const int blockSize = 2 * size;
    if (known)
    {
        // A transform of silence builds the tables now rather than at the first block end.
        std::fill (output, output + blockSize, 0.0);
        realFft (blockSize, 1, output, fftWork, fftTable);
        std::fill (output, output + blockSize, 0.0);
        return;
    }

    // 2 / (2 size) makes the unscaled inverse transform exact.
    const double scale = 2.0 / blockSize;
    for (int k = 0; k < count; ++k)
    {
        const int tap0 = firstTap + k * size;
        for (int i = 0; i < size; ++i)
        {
            output[i] = 0.0;
            output[size + i] = tapAt (h, numTaps, tap0 + i) * scale;
        }
        realFft (blockSize, 1, output, fftWork, fftTable);
        spreadSpectrum (output, size, spectra + 8 * k, 8 * count);
    }
    std::fill (output, output + blockSize, 0.0);
}

/** sums = sum over k >= 1 of the input spectrum k blocks old times partition k, for groups
    [beginGroup, endGroup): partition k pairs with ring entry newest + k - 1, wrapping at count. */
template <class Arithmetic>
KELVORN_CONVOLVER_INLINE void PartitionedConvolver::Level::accumulateOlderPartitions (int beginGroup, int endGroup) noexcept
{
    const int stride = 8 * count;
    const int older = count - 1;
    const int beforeWrap = std::min (older, count - newest);
    for (int g = beginGroup; g < endGroup; ++g)
    {
        const double* __restrict h = spectra + g * stride + 8;
        const double* __restrict ring = history + g * stride;
        const double* __restrict x = ring + 8 * newest;
        auto products = Arithmetic::startingFrom (broadcast (0.0), broadcast (0.0));
        int k = 0;
        for (; k < beforeWrap; ++k, x += 8)
            Arithmetic::add (products, loadLanes (x), loadLanes (x + 4), loadLanes (h + 8 * k), loadLanes (h + 8 * k + 4));
        for (x = ring; k < older; ++k, x += 8)
            Arithmetic::add (products, loadLanes (x), loadLanes (x + 4), loadLanes (h + 8 * k), loadLanes (h + 8 * k + 4));
        storeLanes (sums + 8 * g, Arithmetic::real (products));
        storeLanes (sums + 8 * g + 4, Arithmetic::imaginary (products));
    }
}

template <class Arithmetic>
KELVORN_CONVOLVER_INLINE void PartitionedConvolver::Level::finishBlock() noexcept
{
    const int blockSize = 2 * size;
    std::copy (window, window + blockSize, output);
    std::copy (window + size, window + blockSize, window);
    realFft (blockSize, 1, output, fftWork, fftTable);

    // The oldest entry of the ring takes this block's spectrum.
    newest = newest == 0 ? count - 1 : newest - 1;
    const int stride = 8 * count;
    spreadSpectrum (output, size, history + 8 * newest, stride);
    for (int g = 0; g < groups; ++g)
    {
        const double* x = history + g * stride + 8 * newest;
        const double* h = spectra + g * stride;
        double* sum = sums + 8 * g;
        auto products = Arithmetic::startingFrom (loadLanes (sum), loadLanes (sum + 4));
        Arithmetic::add (products, loadLanes (x), loadLanes (x + 4), loadLanes (h), loadLanes (h + 4));
        storeLanes (sum, Arithmetic::real (products));
        storeLanes (sum + 4, Arithmetic::imaginary (products));
    }

    gatherSpectrum (sums, size, output);
    realFft (blockSize, -1, output, fftWork, fftTable);
}

template <class Arithmetic>
KELVORN_CONVOLVER_INLINE void PartitionedConvolver::Level::process (const double* in, double* out, int n) noexcept
{
    for (int i = 0; i < n;)
    {
        const int p = position;
        const int m = std::min (n - i, size - p);
        const double* __restrict x = in + i;
        double* __restrict y = out + i;
        double* __restrict incoming = window + size + p;
        const double* __restrict ready = output + p;
        for (int k = 0; k < m; ++k)
        {
            incoming[k] = x[k];
            y[k] += ready[k];
        }
        position = p + m;
        i += m;

        // The older partitions' share of the samples so far: all of it by the block end.
        const int due = (groups * position + size - 1) / size;
        if (due > groupsDone)
        {
            accumulateOlderPartitions<Arithmetic> (groupsDone, due);
            groupsDone = due;
        }

        if (position == size)
        {
            finishBlock<Arithmetic>();
            position = 0;
            groupsDone = 0;
        }
    }
    prefetch (n);
}

// Many convolvers take turns with the caches: what the next call of n samples will read is asked
// for now, while the rest of the engine runs.
void PartitionedConvolver::Level::prefetch (int n) const noexcept
{
    if (count <= 0)
        return;

    const int end = std::min (size, position + n);
    const int due = (groups * end + size - 1) / size;
    const int stride = 8 * count;
    prefetchLines (window + size + position, end - position);
    prefetchLines (output + position, end - position);
    prefetchLines (spectra + groupsDone * stride, (due - groupsDone) * stride);
    prefetchLines (history + groupsDone * stride, (due - groupsDone) * stride);

    if (end == size)
    {
        // The block end: the transforms, and the products with partition 0.
        prefetchLines (window, 2 * size);
        prefetchLines (output, 2 * size);
        prefetchLines (sums, 8 * groups);
        prefetchLines (fftTable, size);
        const int next = newest == 0 ? count - 1 : newest - 1;
        for (int g = 0; g < groups; ++g)
        {
            prefetchLines (spectra + g * stride, 8);
            prefetchLines (history + g * stride + 8 * next, 8);
        }
    }
}

// What the next n samples use, n possibly past the block end: the rest of this block with its end,
// then the next block's first groups, or the whole level when n spans a block of its own.
void PartitionedConvolver::Level::prefetchBlock (int n) const noexcept
{
    if (count <= 0)
        return;

    const int remaining = size - position;
    if (n < remaining)
        return prefetch (n);
    if (n >= remaining + size)
    {
        // The spectra may lie elsewhere (SharedSpectra); the other arrays are packed around them.
        prefetchLines (window, static_cast<int> (sums - window) + 8 * groups);
        prefetchLines (spectra, spectraDoubles());
        return prefetchLines (history, static_cast<int> (fftTable - history) + lineRounded (size));
    }

    prefetch (remaining);
    const int due = (groups * (n - remaining) + size - 1) / size;
    prefetchLines (spectra, due * 8 * count);
    prefetchLines (history, due * 8 * count);
}

void PartitionedConvolver::prefetchBlock (int n) const noexcept
{
    if (n <= 0)
        return;
    prefetchLines (headLine, maxHead - 1 + headChunk);
    prefetchLines (headTaps, maxHead);
    first.prefetchBlock (n);
    second.prefetchBlock (n);
}

// Direct form over a line of the previous a - 1 inputs followed by up to headChunk new ones,
// sixteen outputs at a time while the taps go by, then four. Lanes past the chunk read zeros and
// are dropped.
template <class Arithmetic>
KELVORN_CONVOLVER_INLINE void PartitionedConvolver::processHead (const double* in, double* out, int n) noexcept
{
    const int history = headLength - 1;
    for (int start = 0; start < n; start += headChunk)
    {
        const int m = std::min (headChunk, n - start);
        const int outputs = (m + 3) & ~3;
        double* const line = headLine + history;
        std::copy (in + start, in + start + m, line);
        std::fill (line + m, line + outputs, 0.0);

        alignas (32) double result[headChunk];
        int i = 0;
        for (; i + 16 <= outputs; i += 16)
            headGroup<Arithmetic, 4> (line + i, headTaps, headLength, result + i);
        for (; i < outputs; i += 4)
            headGroup<Arithmetic, 1> (line + i, headTaps, headLength, result + i);
        std::copy (result, result + m, out + start);

        std::copy (headLine + m, headLine + m + history, headLine);
    }
}

template <class Arithmetic>
KELVORN_CONVOLVER_INLINE void PartitionedConvolver::processWith (const double* in, double* out, int n) noexcept
{
    processHead<Arithmetic> (in, out, n);
    if (first.count > 0)
        first.process<Arithmetic> (in, out, n);
    if (second.count > 0)
        second.process<Arithmetic> (in, out, n);
}

#if KELVORN_CONVOLVER_WIDE
KELVORN_CONVOLVER_WIDE_TARGET void PartitionedConvolver::processWide (const double* in, double* out, int n) noexcept
{
    processWith<FusedArithmetic> (in, out, n);
}
#endif

void PartitionedConvolver::process (const double* in, double* out, int n) noexcept
{
    if (n <= 0)
        return;

#if KELVORN_CONVOLVER_WIDE
    if (processorHasAvx2AndFma())
        return processWide (in, out, n);
#endif
    processWith<PlainArithmetic> (in, out, n);
}
