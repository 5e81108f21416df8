#include "Fft.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

/*  Structure. The complex transform of N = n/2 points puts its input in bit-reversed order and then
    runs radix-4 passes of growing span s (in complex values): a first pass with s = 1, middle passes
    while 4s < N / 4 ... and a last pass over the whole array, radix-4 when 4s = N, else radix-2.
    Within a pass the butterflies of a group of 4s values share one twiddle t = T[q], q the group
    index, with T the quarter-circle table e^(i 2 pi m / N) stored in bit-reversed order. In that
    order the first G entries of any larger table are exactly the twiddles of a pass with G groups,
    which is why one table serves every pass and every smaller size, and why T[2L]^2 = T[L]: groups
    are handled in pairs so that t^2 comes from the table too.

    A group's butterfly on y0..y3 (s apart), + sign:
        u0 = y0 + y1   u1 = y0 - y1   u2 = y2 + y3   u3 = y2 - y3
        out0 = u0 + u2,  out1 = t (u1 + i u3),  out2 = t^2 (u0 - u2),  out3 = t^3 (u1 - i u3).
    The passes always compute the + transform; the - transform conjugates the input during the bit
    reversal and the output in the last pass. */

namespace
{
constexpr double quarterPi = 0.78539816339744830962;

/** Bit-reversal offsets of h bits into rev[0 .. 2^h). */
void buildReversalOffsets (int h, int* rev) noexcept
{
    const int rows = 1 << h;
    rev[0] = 0;
    for (int m = 1; m < rows; m <<= 1)
        for (int j = 0; j < m; ++j)
            rev[m + j] = rev[j] + (rows >> 1) / m;
}

/** Both values are read before either is written, so the compiler need not order the accesses
    around a possible overlap and moves each value as one pair. */
template <bool Conjugate>
inline void swapPair (double* a, int i, int j) noexcept
{
    const double xr = a[i], xi = a[i + 1];
    const double yr = a[j], yi = a[j + 1];
    a[i] = yr;
    a[i + 1] = Conjugate ? -yi : yi;
    a[j] = xr;
    a[j + 1] = Conjugate ? -xi : xi;
}

/*  Up to 2^11 values (every size the convolver uses) the permutation is a list made at compile
    time: the indices i below their reverse, paired with it, and the indices equal to their reverse
    (only conjugation touches those), as offsets in doubles. Up to 2^8 values the list unrolls into
    plain moves; above, a loop walks it. */
constexpr int largestListedBits = 11;
constexpr int largestUnrolledBits = 8;

constexpr int reverseBits (int i, int p) noexcept
{
    int r = 0;
    for (int b = 0; b < p; ++b)
        r |= ((i >> b) & 1) << (p - 1 - b);
    return r;
}

template <int P>
struct ReversalList
{
    static constexpr int fixedCount = 1 << ((P + 1) / 2);
    static constexpr int pairCount = ((1 << P) - fixedCount) / 2;
    int from[pairCount > 0 ? pairCount : 1] {};
    int to[pairCount > 0 ? pairCount : 1] {};
    int fixed[fixedCount] {};

    constexpr ReversalList() noexcept
    {
        int m = 0, f = 0;
        for (int i = 0; i < (1 << P); ++i)
        {
            const int r = reverseBits (i, P);
            if (i < r)
            {
                from[m] = 2 * i;
                to[m] = 2 * r;
                ++m;
            }
            else if (i == r)
            {
                fixed[f++] = 2 * i;
            }
        }
    }
};

template <int P>
constexpr ReversalList<P> reversalList {};

template <int P, bool Conjugate, std::size_t... I>
inline void swapUnrolled (double* a, std::index_sequence<I...>) noexcept
{
    (swapPair<Conjugate> (a, reversalList<P>.from[I], reversalList<P>.to[I]), ...);
}

template <int P, bool Conjugate>
void bitReverseListed (double* a) noexcept
{
    constexpr const ReversalList<P>& list = reversalList<P>;
    if constexpr (list.pairCount == 0)
        static_cast<void> (a);
    else if constexpr (P <= largestUnrolledBits)
        swapUnrolled<P, Conjugate> (a, std::make_index_sequence<static_cast<std::size_t> (ReversalList<P>::pairCount)>());
    else
    {
        static_assert (list.pairCount % 2 == 0, "the loop takes two swaps at a time");
        for (int m = 0; m < list.pairCount; m += 2)
        {
            swapPair<Conjugate> (a, list.from[m], list.to[m]);
            swapPair<Conjugate> (a, list.from[m + 1], list.to[m + 1]);
        }
    }

    if constexpr (Conjugate)
        for (int f = 0; f < list.fixedCount; ++f)
            a[list.fixed[f] + 1] = -a[list.fixed[f] + 1];
}

template <bool Conjugate>
void bitReverseListed (int p, double* a) noexcept
{
    switch (p)
    {
        case 1: bitReverseListed<1, Conjugate> (a); break;
        case 2: bitReverseListed<2, Conjugate> (a); break;
        case 3: bitReverseListed<3, Conjugate> (a); break;
        case 4: bitReverseListed<4, Conjugate> (a); break;
        case 5: bitReverseListed<5, Conjugate> (a); break;
        case 6: bitReverseListed<6, Conjugate> (a); break;
        case 7: bitReverseListed<7, Conjugate> (a); break;
        case 8: bitReverseListed<8, Conjugate> (a); break;
        case 9: bitReverseListed<9, Conjugate> (a); break;
        case 10: bitReverseListed<10, Conjugate> (a); break;
        case 11: bitReverseListed<11, Conjugate> (a); break;
        default: break;
    }
}

/*  Larger arrays run in tiles of 4 x 4 values. An index of p bits splits into u (high h bits), an
    optional middle bit c and v (low h bits); its reverse is (rev[v], c, rev[u]). A tile is four
    rows u0 + k Q (Q = 2^h / 4) by four neighbouring columns 4m .. 4m + 3; it maps onto the tile of
    rows rev[4m] + k Q and columns rev[u0] .. rev[u0] + 3, so both sides touch whole cache lines.
    Each pair of tiles is swapped from the side with the lower u0; a tile that maps onto itself
    swaps within. */
template <bool Conjugate>
void bitReverseTiled (int p, const int* rev, double* a) noexcept
{
    const int h = p >> 1;
    const int middleBits = p & 1;
    const int rows = 1 << h;
    const int rowShift = h + middleBits;
    constexpr int rev2[4] = { 0, 2, 1, 3 };
    const int quarter = rows >> 2;

    for (int c = 0; c <= middleBits; ++c)
    {
        const int middle = c << h;
        for (int u0 = 0; u0 < quarter; ++u0)
        {
            const int partnerColumn = middle + rev[u0];
            for (int m4 = 0; m4 < rows; m4 += 4)
            {
                const int partnerRow = rev[m4];
                if (partnerRow < u0)
                    continue;

                const int column = middle + m4;
                for (int k = 0; k < 4; ++k)
                {
                    const int i0 = ((u0 + k * quarter) << rowShift) + column;
                    for (int t = 0; t < 4; ++t)
                    {
                        const int i = 2 * (i0 + t);
                        const int j = 2 * (((partnerRow + rev2[t] * quarter) << rowShift) + partnerColumn + rev2[k]);
                        if (partnerRow > u0 || k < rev2[t])
                            swapPair<Conjugate> (a, i, j);
                        else if (Conjugate && i == j)
                            a[i + 1] = -a[i + 1];
                    }
                }
            }
        }
    }
}

/** Permutes the n/2 complex values of a into bit-reversed order; conjugate also negates every
    imaginary part. ip receives the bit-reversal offsets of half the index bits. */
void bitReverse (int n, int* ip, double* a, bool conjugate) noexcept
{
    const int numComplex = n >> 1;
    int p = 0;
    while ((1 << p) < numComplex)
        ++p;

    buildReversalOffsets (p >> 1, ip);
    if (p <= largestListedBits)
    {
        if (conjugate)
            bitReverseListed<true> (p, a);
        else
            bitReverseListed<false> (p, a);
    }
    else if (conjugate)
    {
        bitReverseTiled<true> (p, ip, a);
    }
    else
    {
        bitReverseTiled<false> (p, ip, a);
    }
}

/** The complex stages' table for transforms up to n = 4 nw: nw/2 cos/sin pairs of the quarter
    circle, then put in bit-reversed order. */
void buildTwiddleTable (int nw, int* ip, double* w) noexcept
{
    ip[0] = nw;
    ip[1] = 1;
    if (nw <= 2)
    {
        if (nw > 0)
        {
            w[0] = 1.0;
            w[1] = 0.0;
        }
        return;
    }

    const int nwh = nw >> 1;
    const double delta = quarterPi / nwh;
    w[0] = 1.0;
    w[1] = 0.0;
    w[nwh] = std::cos (delta * nwh);
    w[nwh + 1] = w[nwh];
    if (nwh > 2)
    {
        for (int j = 2; j < nwh; j += 2)
        {
            const double x = std::cos (delta * j);
            const double y = std::sin (delta * j);
            w[j] = x;
            w[j + 1] = y;
            w[nw - j] = y;
            w[nw - j + 1] = x;
        }
        bitReverse (nw, ip + 2, w, false);
    }
}

/** The real transform's table for n up to 4 nc: c[j] = cos(2 pi j / (4 nc)) / 2 for 0 < j < nc. */
void buildCosineTable (int nc, int* ip, double* c) noexcept
{
    ip[1] = nc;
    if (nc <= 1)
        return;

    const int nch = nc >> 1;
    const double delta = quarterPi / nch;
    c[0] = std::cos (delta * nch);
    c[nch] = 0.5 * c[0];
    for (int j = 1; j < nch; ++j)
    {
        c[j] = 0.5 * std::cos (delta * j);
        c[nc - j] = 0.5 * std::sin (delta * j);
    }
}

/*  Lanes. The passes work on two complex values at once, (re, im, re, im): one vector of four
    doubles in the code built for AVX, two vectors of two elsewhere where the compiler has vector
    types (GCC, Clang), else a plain array. Every lane runs the same operations in the same order
    as a scalar butterfly would and nothing is fused, so the result does not depend on which of
    them runs. A product v t is kept as v (re, re) + swap(v) (-im, im), which is exactly
    (vr re - vi im, vi re + vr im); a negation is a multiplication by -1, which is exact too.
    The tests build the other kinds too (KELVORN_FFT_PLAIN_LANES, KELVORN_FFT_NO_AVX) and compare. */
#if defined(__GNUC__) && defined(__has_builtin) && ! defined(KELVORN_FFT_PLAIN_LANES)
#if __has_builtin(__builtin_shufflevector)
#define KELVORN_FFT_VECTORS 1
#endif
#endif

#if KELVORN_FFT_VECTORS
#define KELVORN_FFT_INLINE inline __attribute__ ((always_inline))
typedef double VectorPair __attribute__ ((vector_size (2 * sizeof (double))));

/** Two complex values in two vectors. */
struct Quad
{
    VectorPair lo, hi;
};

template <class Q>
Q makeQuad (double x0, double x1, double x2, double x3) noexcept;

template <>
KELVORN_FFT_INLINE Quad makeQuad (double x0, double x1, double x2, double x3) noexcept
{
    return { VectorPair { x0, x1 }, VectorPair { x2, x3 } };
}

KELVORN_FFT_INLINE Quad operator+ (Quad p, Quad q) noexcept { return { p.lo + q.lo, p.hi + q.hi }; }
KELVORN_FFT_INLINE Quad operator- (Quad p, Quad q) noexcept { return { p.lo - q.lo, p.hi - q.hi }; }
KELVORN_FFT_INLINE Quad operator* (Quad p, Quad q) noexcept { return { p.lo * q.lo, p.hi * q.hi }; }

KELVORN_FFT_INLINE Quad swapParts (Quad q) noexcept
{
    return { __builtin_shufflevector (q.lo, q.lo, 1, 0), __builtin_shufflevector (q.hi, q.hi, 1, 0) };
}

KELVORN_FFT_INLINE Quad realParts (Quad q) noexcept
{
    return { __builtin_shufflevector (q.lo, q.lo, 0, 0), __builtin_shufflevector (q.hi, q.hi, 0, 0) };
}

KELVORN_FFT_INLINE Quad imaginaryParts (Quad q) noexcept
{
    return { __builtin_shufflevector (q.lo, q.lo, 1, 1), __builtin_shufflevector (q.hi, q.hi, 1, 1) };
}

KELVORN_FFT_INLINE Quad firstOfBoth (Quad p, Quad q) noexcept { return { p.lo, q.lo }; }
KELVORN_FFT_INLINE Quad secondOfBoth (Quad p, Quad q) noexcept { return { p.hi, q.hi }; }
KELVORN_FFT_INLINE Quad swapValues (Quad q) noexcept { return { q.hi, q.lo }; }

#if (defined(__x86_64__) || defined(__i386__)) && ! defined(KELVORN_FFT_NO_AVX)
#define KELVORN_FFT_AVX 1
// The wide type is used only inside functions built for AVX, where every call to take or
// return it is inlined.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double WideQuad __attribute__ ((vector_size (4 * sizeof (double))));

template <>
KELVORN_FFT_INLINE WideQuad makeQuad (double x0, double x1, double x2, double x3) noexcept
{
    return WideQuad { x0, x1, x2, x3 };
}

KELVORN_FFT_INLINE WideQuad swapParts (const WideQuad& q) noexcept { return __builtin_shufflevector (q, q, 1, 0, 3, 2); }
KELVORN_FFT_INLINE WideQuad realParts (const WideQuad& q) noexcept { return __builtin_shufflevector (q, q, 0, 0, 2, 2); }
KELVORN_FFT_INLINE WideQuad imaginaryParts (const WideQuad& q) noexcept { return __builtin_shufflevector (q, q, 1, 1, 3, 3); }
KELVORN_FFT_INLINE WideQuad firstOfBoth (const WideQuad& p, const WideQuad& q) noexcept { return __builtin_shufflevector (p, q, 0, 1, 4, 5); }
KELVORN_FFT_INLINE WideQuad secondOfBoth (const WideQuad& p, const WideQuad& q) noexcept { return __builtin_shufflevector (p, q, 2, 3, 6, 7); }
KELVORN_FFT_INLINE WideQuad swapValues (const WideQuad& q) noexcept { return __builtin_shufflevector (q, q, 2, 3, 0, 1); }
#endif
#else
#define KELVORN_FFT_INLINE inline
struct Quad
{
    double x[4];
};

template <class Q>
Q makeQuad (double x0, double x1, double x2, double x3) noexcept;

template <>
inline Quad makeQuad (double x0, double x1, double x2, double x3) noexcept
{
    return { { x0, x1, x2, x3 } };
}

inline Quad operator+ (Quad p, Quad q) noexcept { return makeQuad<Quad> (p.x[0] + q.x[0], p.x[1] + q.x[1], p.x[2] + q.x[2], p.x[3] + q.x[3]); }
inline Quad operator- (Quad p, Quad q) noexcept { return makeQuad<Quad> (p.x[0] - q.x[0], p.x[1] - q.x[1], p.x[2] - q.x[2], p.x[3] - q.x[3]); }
inline Quad operator* (Quad p, Quad q) noexcept { return makeQuad<Quad> (p.x[0] * q.x[0], p.x[1] * q.x[1], p.x[2] * q.x[2], p.x[3] * q.x[3]); }
inline Quad swapParts (Quad q) noexcept { return makeQuad<Quad> (q.x[1], q.x[0], q.x[3], q.x[2]); }
inline Quad realParts (Quad q) noexcept { return makeQuad<Quad> (q.x[0], q.x[0], q.x[2], q.x[2]); }
inline Quad imaginaryParts (Quad q) noexcept { return makeQuad<Quad> (q.x[1], q.x[1], q.x[3], q.x[3]); }
inline Quad firstOfBoth (Quad p, Quad q) noexcept { return makeQuad<Quad> (p.x[0], p.x[1], q.x[0], q.x[1]); }
inline Quad secondOfBoth (Quad p, Quad q) noexcept { return makeQuad<Quad> (p.x[2], p.x[3], q.x[2], q.x[3]); }
inline Quad swapValues (Quad q) noexcept { return makeQuad<Quad> (q.x[2], q.x[3], q.x[0], q.x[1]); }
#endif

template <class Q>
KELVORN_FFT_INLINE Q load (const double* p) noexcept
{
    Q q;
    std::memcpy (&q, p, sizeof q);
    return q;
}

template <class Q>
KELVORN_FFT_INLINE void store (double* p, const Q& q) noexcept
{
    std::memcpy (p, &q, sizeof q);
}

#if KELVORN_FFT_VECTORS
// Half by half, so that the two vectors stay in registers.
template <>
KELVORN_FFT_INLINE Quad load (const double* p) noexcept
{
    return { load<VectorPair> (p), load<VectorPair> (p + 2) };
}

template <>
KELVORN_FFT_INLINE void store (double* p, const Quad& q) noexcept
{
    store (p, q.lo);
    store (p + 2, q.hi);
}
#endif

template <class Q>
KELVORN_FFT_INLINE Q broadcast (double x) noexcept
{
    return makeQuad<Q> (x, x, x, x);
}

template <class Q>
KELVORN_FFT_INLINE Q negateReal() noexcept
{
    return makeQuad<Q> (-1.0, 1.0, -1.0, 1.0);
}

template <class Q>
KELVORN_FFT_INLINE Q negateImaginary() noexcept
{
    return makeQuad<Q> (1.0, -1.0, 1.0, -1.0);
}

/** A twiddle per complex lane: (re, re) and (-im, im). */
template <class Q>
struct Twiddle
{
    Q re, im;
};

/** The same twiddle in both lanes. */
template <class Q>
KELVORN_FFT_INLINE Twiddle<Q> sharedTwiddle (double re, double im) noexcept
{
    return { broadcast<Q> (re), makeQuad<Q> (-im, im, -im, im) };
}

/** Twiddles given as (re, im, re, im). */
template <class Q>
KELVORN_FFT_INLINE Twiddle<Q> laneTwiddles (const Q& t) noexcept
{
    return { realParts (t), imaginaryParts (t) * negateReal<Q>() };
}

template <class Q>
KELVORN_FFT_INLINE Q times (const Q& v, const Twiddle<Q>& t) noexcept
{
    return v * t.re + swapParts (v) * t.im;
}

/** A group's twiddles t, t^2, t^3. */
template <class Q>
struct GroupTwiddles
{
    Twiddle<Q> t1, t2, t3;
};

/** t, t^2 and t^3 = t t^2, each the same in both lanes. */
template <class Q>
KELVORN_FFT_INLINE GroupTwiddles<Q> fromPair (double r1, double i1, double r2, double i2) noexcept
{
    return { sharedTwiddle<Q> (r1, i1), sharedTwiddle<Q> (r2, i2), sharedTwiddle<Q> (r1 * r2 - i1 * i2, r1 * i2 + i1 * r2) };
}

/** Radix-4 butterflies on two neighbouring complex values of each of y0..y3: with
    u0 = y0 + y1, u1 = y0 - y1, u2 = y2 + y3, u3 = y2 - y3 the outputs are u0 + u2, t (u1 + i u3),
    t^2 (u0 - u2) and t^3 (u1 - i u3). */
template <class Q>
KELVORN_FFT_INLINE void butterfly (Q& y0, Q& y1, Q& y2, Q& y3, const GroupTwiddles<Q>& t) noexcept
{
    const Q u0 = y0 + y1, u1 = y0 - y1, u2 = y2 + y3, u3 = y2 - y3;
    const Q iu3 = swapParts (u3) * negateReal<Q>();
    y0 = u0 + u2;
    y1 = times (u1 + iu3, t.t1);
    y2 = times (u0 - u2, t.t2);
    y3 = times (u1 - iu3, t.t3);
}

/** The butterfly with all twiddles 1; Conjugate negates the imaginary outputs. */
template <class Q, bool Conjugate>
KELVORN_FFT_INLINE void plainButterfly (Q& y0, Q& y1, Q& y2, Q& y3) noexcept
{
    const Q u0 = y0 + y1, u1 = y0 - y1, u2 = y2 + y3, u3 = y2 - y3;
    const Q iu3 = swapParts (u3) * negateReal<Q>();
    y0 = u0 + u2;
    y1 = u1 + iu3;
    y2 = u0 - u2;
    y3 = u1 - iu3;
    if (Conjugate)
    {
        y0 = y0 * negateImaginary<Q>();
        y1 = y1 * negateImaginary<Q>();
        y2 = y2 * negateImaginary<Q>();
        y3 = y3 * negateImaginary<Q>();
    }
}

/** Butterflies on the complex values at j, j + l, j + 2l, j + 3l for j in [begin, end), two at a
    time (offsets in doubles); Plain ones ignore t. */
template <class Q, bool Plain, bool Conjugate = false>
KELVORN_FFT_INLINE void butterflies (double* a, int begin, int end, int l, const GroupTwiddles<Q>& t) noexcept
{
    for (int j = begin; j < end; j += 4)
    {
        double* const p = a + j;
        Q y0 = load<Q> (p), y1 = load<Q> (p + l), y2 = load<Q> (p + 2 * l), y3 = load<Q> (p + 3 * l);
        if (Plain)
            plainButterfly<Q, Conjugate> (y0, y1, y2, y3);
        else
            butterfly (y0, y1, y2, y3, t);
        store (p, y0);
        store (p + l, y1);
        store (p + 2 * l, y2);
        store (p + 3 * l, y3);
    }
}

/** One butterfly on four neighbouring complex values, for the first pass's groups 0 and 1 and
    the whole transform at n = 8. t holds (r1, -i1, i1, r2, -i2, i2, r3, -i3, i3), or is null for
    twiddles 1; sign = -1 conjugates the outputs. */
inline void singleButterfly (double* a, const double* t, double sign) noexcept
{
    const double u0r = a[0] + a[2], u0i = a[1] + a[3];
    const double u1r = a[0] - a[2], u1i = a[1] - a[3];
    const double u2r = a[4] + a[6], u2i = a[5] + a[7];
    const double u3r = a[4] - a[6], u3i = a[5] - a[7];
    const double v1r = u1r - u3i, v1i = u1i + u3r;
    const double v2r = u0r - u2r, v2i = u0i - u2i;
    const double v3r = u1r + u3i, v3i = u1i - u3r;

    a[0] = u0r + u2r;
    a[1] = sign * (u0i + u2i);
    if (t == nullptr)
    {
        a[2] = v1r;
        a[3] = sign * v1i;
        a[4] = v2r;
        a[5] = sign * v2i;
        a[6] = v3r;
        a[7] = sign * v3i;
        return;
    }
    a[2] = v1r * t[0] + v1i * t[1];
    a[3] = v1i * t[0] + v1r * t[2];
    a[4] = v2r * t[3] + v2i * t[4];
    a[5] = v2i * t[3] + v2r * t[5];
    a[6] = v3r * t[6] + v3i * t[7];
    a[7] = v3i * t[6] + v3r * t[8];
}

constexpr double eighth = 0.70710678118654752440;

/** Group 1 of every pass: t = e^(i pi/4), t^2 = i, t^3 = e^(3 i pi/4). */
constexpr double eighthTurnTwiddles[9] = { eighth, -eighth, eighth, 0.0, -1.0, 1.0, -eighth, -eighth, eighth };

template <class Q>
KELVORN_FFT_INLINE GroupTwiddles<Q> eighthTurn() noexcept
{
    return { sharedTwiddle<Q> (eighth, eighth), sharedTwiddle<Q> (0.0, 1.0), sharedTwiddle<Q> (-eighth, eighth) };
}

/** The twiddles of groups 2L and 2L + 1: t from T[2L] and T[2L + 1], t^2 = T[L] and i T[L]. */
template <class Q>
KELVORN_FFT_INLINE GroupTwiddles<Q> evenGroup (const double* w, int L) noexcept
{
    return fromPair<Q> (w[4 * L], w[4 * L + 1], w[2 * L], w[2 * L + 1]);
}

template <class Q>
KELVORN_FFT_INLINE GroupTwiddles<Q> oddGroup (const double* w, int L) noexcept
{
    return fromPair<Q> (w[4 * L + 2], w[4 * L + 3], -w[2 * L + 1], w[2 * L]);
}

/** The first radix-4 pass (span 1, one butterfly per group of 4 values) over the doubles
    [begin, end), a multiple of 16 apart. Groups 2L and 2L + 1 run side by side, one in each lane. */
template <class Q>
KELVORN_FFT_INLINE void fftFirstStage (int begin, int end, double* a, const double* w) noexcept
{
    if (begin == 0)
    {
        singleButterfly (a, nullptr, 1.0);
        singleButterfly (a + 8, eighthTurnTwiddles, 1.0);
        begin = 16;
    }

    for (int k = begin, L = begin >> 4; k < end; k += 16, ++L)
    {
        const double cr = w[2 * L], ci = w[2 * L + 1];
        const Q t1 = load<Q> (w + 4 * L);
        const Twiddle<Q> t2 { makeQuad<Q> (cr, cr, -ci, -ci), makeQuad<Q> (-ci, ci, -cr, cr) };
        const GroupTwiddles<Q> t { laneTwiddles (t1), t2, laneTwiddles (times (t1, t2)) };

        double* const p = a + k;
        const Q even01 = load<Q> (p), even23 = load<Q> (p + 4), odd01 = load<Q> (p + 8), odd23 = load<Q> (p + 12);
        Q y0 = firstOfBoth (even01, odd01), y1 = secondOfBoth (even01, odd01);
        Q y2 = firstOfBoth (even23, odd23), y3 = secondOfBoth (even23, odd23);
        butterfly (y0, y1, y2, y3, t);
        store (p, firstOfBoth (y0, y1));
        store (p + 4, firstOfBoth (y2, y3));
        store (p + 8, secondOfBoth (y0, y1));
        store (p + 12, secondOfBoth (y2, y3));
    }
}

/** Group q of a pass: twiddles 1 for q = 0, the eighth turn for q = 1, else from the table. */
template <class Q>
KELVORN_FFT_INLINE GroupTwiddles<Q> groupTwiddles (const double* w, int q) noexcept
{
    if (q == 1)
        return eighthTurn<Q>();
    return (q & 1) ? oddGroup<Q> (w, q >> 1) : evenGroup<Q> (w, q >> 1);
}

/** A further radix-4 pass of span l doubles (groups of 4l doubles) over the doubles [begin, end),
    a multiple of 8l apart. */
template <class Q>
KELVORN_FFT_INLINE void fftMiddleStage (int begin, int end, int l, double* a, const double* w) noexcept
{
    const int m = l << 2;
    if (begin == 0)
    {
        butterflies<Q, true> (a, 0, l, l, GroupTwiddles<Q> {});
        butterflies<Q, false> (a, m, m + l, l, eighthTurn<Q>());
        begin = 2 * m;
    }

    for (int k = begin, L = begin / (2 * m); k < end; k += 2 * m, ++L)
    {
        butterflies<Q, false> (a, k, k + l, l, evenGroup<Q> (w, L));
        butterflies<Q, false> (a, k + m, k + m + l, l, oddGroup<Q> (w, L));
    }
}

/*  Two passes in one sweep: spans l and 4l, over the 16 values j + i l (i = 0 .. 15) of one group
    of the second pass, which the first pass splits into four groups; the twiddles are those of the
    passes run one after the other. FirstPlain: the first of the four has twiddles 1; SecondPlain:
    so has the second pass's group, and Conjugate negates its imaginary outputs. The 16 rows lie a
    power of two apart and would share a handful of cache sets, so each cache line's worth of
    columns is copied out to a small local tile, transformed there and copied back. */
constexpr int tileColumns = 8;

template <class Q, bool FirstPlain, bool SecondPlain, bool Conjugate>
KELVORN_FFT_INLINE void fusedButterflies (double* a, int k, int l, const GroupTwiddles<Q> (&first)[4], const GroupTwiddles<Q>& second) noexcept
{
    double tile[16 * tileColumns];
    for (int column = k; column < k + l; column += tileColumns)
    {
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < tileColumns; c += 4)
                store (tile + i * tileColumns + c, load<Q> (a + column + i * l + c));

        for (int c = 0; c < tileColumns; c += 4)
        {
            Q y[16];
            for (int i = 0; i < 16; ++i)
                y[i] = load<Q> (tile + i * tileColumns + c);

            if (FirstPlain)
                plainButterfly<Q, false> (y[0], y[1], y[2], y[3]);
            else
                butterfly (y[0], y[1], y[2], y[3], first[0]);
            for (int g = 1; g < 4; ++g)
                butterfly (y[4 * g], y[4 * g + 1], y[4 * g + 2], y[4 * g + 3], first[g]);

            for (int g = 0; g < 4; ++g)
            {
                if (SecondPlain)
                    plainButterfly<Q, Conjugate> (y[g], y[g + 4], y[g + 8], y[g + 12]);
                else
                    butterfly (y[g], y[g + 4], y[g + 8], y[g + 12], second);
            }

            for (int i = 0; i < 16; ++i)
                store (tile + i * tileColumns + c, y[i]);
        }

        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < tileColumns; c += 4)
                store (a + column + i * l + c, load<Q> (tile + i * tileColumns + c));
    }
}

/** The twiddles of the first pass's four groups inside the second pass's group s. */
template <class Q>
KELVORN_FFT_INLINE void firstPassTwiddles (const double* w, int s, GroupTwiddles<Q> (&first)[4]) noexcept
{
    for (int g = 0; g < 4; ++g)
        first[g] = groupTwiddles<Q> (w, 4 * s + g);
}

/** Middle passes of spans l and 4l in one sweep (16 l < n). */
template <class Q>
KELVORN_FFT_INLINE void fusedMiddleStages (int n, int l, double* a, const double* w) noexcept
{
    GroupTwiddles<Q> first[4];
    firstPassTwiddles (w, 0, first);
    fusedButterflies<Q, true, true, false> (a, 0, l, first, GroupTwiddles<Q> {});

    for (int s = 1, k = 16 * l; k < n; ++s, k += 16 * l)
    {
        firstPassTwiddles (w, s, first);
        fusedButterflies<Q, false, false, false> (a, k, l, first, groupTwiddles<Q> (w, s));
    }
}

/** The last two passes in one sweep, spans l and 4l = n / 4. */
template <class Q, bool Conjugate>
KELVORN_FFT_INLINE void fusedLastStages (int l, double* a, const double* w) noexcept
{
    GroupTwiddles<Q> first[4];
    firstPassTwiddles (w, 0, first);
    fusedButterflies<Q, true, true, Conjugate> (a, 0, l, first, GroupTwiddles<Q> {});
}

/** The last pass: a single group, so no twiddle; Conjugate negates the imaginary outputs. */
template <class Q, bool Conjugate>
KELVORN_FFT_INLINE void fftLastStage (int n, int l, double* a) noexcept
{
    if ((l << 2) == n)
    {
        butterflies<Q, true, Conjugate> (a, 0, l, l, GroupTwiddles<Q> {});
        return;
    }

    for (int j = 0; j < l; j += 4)
    {
        const Q x = load<Q> (a + j), y = load<Q> (a + j + l);
        if (Conjugate)
        {
            store (a + j, (x + y) * negateImaginary<Q>());
            store (a + j + l, x * negateImaginary<Q>() - y * negateImaginary<Q>());
        }
        else
        {
            store (a + j, x + y);
            store (a + j + l, x - y);
        }
    }
}

/** The passes of n = 4 and 8, too short for two lanes. */
template <bool Conjugate>
void runSmallStages (int n, double* a) noexcept
{
    if (n == 8)
    {
        singleButterfly (a, nullptr, Conjugate ? -1.0 : 1.0);
        return;
    }

    const double xr = a[0], xi = a[1], yr = a[2], yi = a[3];
    a[0] = xr + yr;
    a[2] = xr - yr;
    a[1] = Conjugate ? -(xi + yi) : xi + yi;
    a[3] = Conjugate ? yi - xi : xi - yi;
}

/*  Up to this many doubles (L1-sized) the passes sweep the whole array one after the other. Above,
    the passes whose groups fit run block by block, and the rest run two at a time. */
constexpr int blockDoubles = 16384;

/** Every pass after the bit reversal; Conjugate negates the imaginary outputs of the last one. */
template <class Q, bool Conjugate>
KELVORN_FFT_INLINE void runStages (int n, double* a, const double* w) noexcept
{
    if (n <= 8)
    {
        runSmallStages<Conjugate> (n, a);
        return;
    }

    const int block = n < blockDoubles ? n : blockDoubles;
    int l = 8;
    for (int begin = 0; begin < n; begin += block)
    {
        fftFirstStage<Q> (begin, begin + block, a, w);
        for (l = 8; (l << 3) <= block && (l << 2) < n; l <<= 2)
            fftMiddleStage<Q> (begin, begin + block, l, a, w);
    }

    for (; (l << 4) < n; l <<= 4)
        fusedMiddleStages<Q> (n, l, a, w);
    if ((l << 4) == n)
        return fusedLastStages<Q, Conjugate> (l, a, w);
    for (; (l << 2) < n; l <<= 2)
        fftMiddleStage<Q> (0, n, l, a, w);
    fftLastStage<Q, Conjugate> (n, l, a);
}

/*  Split step of the forward real transform. With Z the + transform of the n/2 pairs
    z[m] = x[2m] + i x[2m+1], A = Z[k], B = conj(Z[n/2 - k]) and c = (1 - sin t + i cos t) / 2,
    t = 2 pi k / n, the result is Y[k] = A - (A - B) c and conj(Y[n/2 - k]) = B + (A - B) c.
    The table holds cos/2 for the step; sin t / 2 is the table read from the other end. Bin 1 runs
    alone, then bins k and k + 1 (with their mirrors n/2 - k and n/2 - k - 1) share the lanes. */
template <class Q>
KELVORN_FFT_INLINE void realFftSplit (int n, double* a, int nc, const double* c) noexcept
{
    const int half = n >> 1;
    const int stride = 2 * nc / half;
    if (half > 2)
    {
        const double cr = 0.5 - c[nc - stride];
        const double ci = c[stride];
        const double xr = a[2] - a[n - 2];
        const double xi = a[3] + a[n - 1];
        const double dr = cr * xr - ci * xi;
        const double di = cr * xi + ci * xr;
        a[2] -= dr;
        a[3] -= di;
        a[n - 2] += dr;
        a[n - 1] -= di;
    }

    for (int j = 4, kk = 2 * stride; j < half; j += 4, kk += 2 * stride)
    {
        const int k = n - j - 2;
        const int kk1 = kk + stride;
        const Twiddle<Q> cs { broadcast<Q> (0.5) - makeQuad<Q> (c[nc - kk], c[nc - kk], c[nc - kk1], c[nc - kk1]),
                              makeQuad<Q> (-c[kk], c[kk], -c[kk1], c[kk1]) };
        const Q low = load<Q> (a + j);
        const Q high = swapValues (load<Q> (a + k));
        const Q d = times (low + high * negateReal<Q>(), cs);
        store (a + j, low - d);
        store (a + k, swapValues (high + d * negateImaginary<Q>()));
    }
}

/*  Split step of the inverse: the same with conj(c), and it leaves conj(Z) behind, because the
    backward stages return the conjugate of a + transform. Bins 0 and n/4 pass unchanged but for
    that conjugation. */
template <class Q>
KELVORN_FFT_INLINE void realFftInverseSplit (int n, double* a, int nc, const double* c) noexcept
{
    const int half = n >> 1;
    const int stride = 2 * nc / half;
    a[1] = -a[1];
    if (half > 2)
    {
        const double cr = 0.5 - c[nc - stride];
        const double ci = c[stride];
        const double xr = a[2] - a[n - 2];
        const double xi = a[3] + a[n - 1];
        const double dr = cr * xr + ci * xi;
        const double di = cr * xi - ci * xr;
        a[2] -= dr;
        a[3] = di - a[3];
        a[n - 2] += dr;
        a[n - 1] = di - a[n - 1];
    }

    for (int j = 4, kk = 2 * stride; j < half; j += 4, kk += 2 * stride)
    {
        const int k = n - j - 2;
        const int kk1 = kk + stride;
        const Twiddle<Q> cs { broadcast<Q> (0.5) - makeQuad<Q> (c[nc - kk], c[nc - kk], c[nc - kk1], c[nc - kk1]),
                              makeQuad<Q> (c[kk], -c[kk], c[kk1], -c[kk1]) };
        const Q low = load<Q> (a + j);
        const Q high = swapValues (load<Q> (a + k));
        const Q d = times (low + high * negateReal<Q>(), cs);
        store (a + j, low * negateImaginary<Q>() + d * negateReal<Q>());
        store (a + k, swapValues (high * negateImaginary<Q>() + d));
    }
    a[half + 1] = -a[half + 1];
}

/** The + transform of bit-reversed data. */
template <class Q>
KELVORN_FFT_INLINE void complexFftForwardStages (int n, double* a, const double* w) noexcept
{
    runStages<Q, false> (n, a, w);
}

/** The conjugate of the + transform of bit-reversed data. */
template <class Q>
KELVORN_FFT_INLINE void complexFftBackwardStages (int n, double* a, const double* w) noexcept
{
    runStages<Q, true> (n, a, w);
}

/** Everything after the tables; the tables are in w. */
template <class Q>
KELVORN_FFT_INLINE void complexTransform (int n, int direction, double* a, int* ip, const double* w) noexcept
{
    if (n > 4)
    {
        if (direction >= 0)
        {
            bitReverse (n, ip + 2, a, false);
            complexFftForwardStages<Q> (n, a, w);
        }
        else
        {
            bitReverse (n, ip + 2, a, true);
            complexFftBackwardStages<Q> (n, a, w);
        }
    }
    else if (n == 4)
    {
        complexFftForwardStages<Q> (n, a, w);
    }
}

/** Everything after the tables: nw twiddles, then nc cosines in w. */
template <class Q>
KELVORN_FFT_INLINE void realTransform (int n, int direction, double* a, int* ip, const double* w, int nw, int nc) noexcept
{
    if (direction >= 0)
    {
        if (n > 4)
        {
            bitReverse (n, ip + 2, a, false);
            complexFftForwardStages<Q> (n, a, w);
            realFftSplit<Q> (n, a, nc, w + nw);
        }
        else if (n == 4)
        {
            complexFftForwardStages<Q> (n, a, w);
        }
        const double difference = a[0] - a[1];
        a[0] += a[1];
        a[1] = difference;
    }
    else
    {
        a[1] = 0.5 * (a[0] - a[1]);
        a[0] -= a[1];
        if (n > 4)
        {
            realFftInverseSplit<Q> (n, a, nc, w + nw);
            bitReverse (n, ip + 2, a, false);
            complexFftBackwardStages<Q> (n, a, w);
        }
        else if (n == 4)
        {
            complexFftForwardStages<Q> (n, a, w);
        }
    }
}

/*  The transforms are built once for every machine and, where the compiler can target it, once
    more for AVX, which runs when the processor and the system support it. */
#if KELVORN_FFT_AVX
__attribute__ ((target ("avx"))) void complexTransformAvx (int n, int direction, double* a, int* ip, const double* w) noexcept
{
    complexTransform<WideQuad> (n, direction, a, ip, w);
}

__attribute__ ((target ("avx"))) void realTransformAvx (int n, int direction, double* a, int* ip, const double* w, int nw, int nc) noexcept
{
    realTransform<WideQuad> (n, direction, a, ip, w, nw, nc);
}

bool hasAvx() noexcept
{
    return __builtin_cpu_supports ("avx");
}
#endif
} // namespace

void complexFft (int n, int direction, double* a, int* ip, double* w) noexcept
{
    if (n > 4 * ip[0])
        buildTwiddleTable (n >> 2, ip, w);

#if KELVORN_FFT_AVX
    if (hasAvx())
        return complexTransformAvx (n, direction, a, ip, w);
#endif
    complexTransform<Quad> (n, direction, a, ip, w);
}

void realFft (int n, int direction, double* a, int* ip, double* w) noexcept
{
    int nw = ip[0];
    if (n > 4 * nw)
    {
        nw = n >> 2;
        buildTwiddleTable (nw, ip, w);
    }
    int nc = ip[1];
    if (n > 4 * nc)
    {
        nc = n >> 2;
        buildCosineTable (nc, ip, w + nw);
    }

#if KELVORN_FFT_AVX
    if (hasAvx())
        return realTransformAvx (n, direction, a, ip, w, nw, nc);
#endif
    realTransform<Quad> (n, direction, a, ip, w, nw, nc);
}
