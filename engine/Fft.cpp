#include "Fft.h"

#include <cmath>
#include <cstddef>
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

/** A group's twiddles t, t^2, t^3, each kept as (re, re) and (-im, im) so that a product
    v t = (vr re - vi im, vi re + vr im) becomes the same two operations on both halves. */
struct Twiddles
{
    double r1, n1, p1, r2, n2, p2, r3, n3, p3;
};

constexpr Twiddles makeTwiddles (double r1, double i1, double r2, double i2, double r3, double i3) noexcept
{
    return { r1, -i1, i1, r2, -i2, i2, r3, -i3, i3 };
}

Twiddles fromPair (double r1, double i1, double r2, double i2) noexcept
{
    return makeTwiddles (r1, i1, r2, i2, r1 * r2 - i1 * i2, r1 * i2 + i1 * r2);
}

inline void storeProduct (double* a, int j, double vr, double vi, double re, double negIm, double im) noexcept
{
    a[j] = vr * re + vi * negIm;
    a[j + 1] = vi * re + vr * im;
}

/** One radix-4 butterfly on the complex values at j0, j0 + l, j0 + 2l, j0 + 3l (offsets in doubles). */
inline void butterfly (double* a, int j0, int l, const Twiddles& t) noexcept
{
    const int j1 = j0 + l, j2 = j1 + l, j3 = j2 + l;
    const double u0r = a[j0] + a[j1], u0i = a[j0 + 1] + a[j1 + 1];
    const double u1r = a[j0] - a[j1], u1i = a[j0 + 1] - a[j1 + 1];
    const double u2r = a[j2] + a[j3], u2i = a[j2 + 1] + a[j3 + 1];
    const double u3r = a[j2] - a[j3], u3i = a[j2 + 1] - a[j3 + 1];

    a[j0] = u0r + u2r;
    a[j0 + 1] = u0i + u2i;
    storeProduct (a, j2, u0r - u2r, u0i - u2i, t.r2, t.n2, t.p2);
    storeProduct (a, j1, u1r - u3i, u1i + u3r, t.r1, t.n1, t.p1);
    storeProduct (a, j3, u1r + u3i, u1i - u3r, t.r3, t.n3, t.p3);
}

/** The butterfly of group 0, whose twiddles are all 1; sign = -1 conjugates the outputs. */
inline void plainButterfly (double* a, int j0, int l, double sign) noexcept
{
    const int j1 = j0 + l, j2 = j1 + l, j3 = j2 + l;
    const double u0r = a[j0] + a[j1], u0i = a[j0 + 1] + a[j1 + 1];
    const double u1r = a[j0] - a[j1], u1i = a[j0 + 1] - a[j1 + 1];
    const double u2r = a[j2] + a[j3], u2i = a[j2 + 1] + a[j3 + 1];
    const double u3r = a[j2] - a[j3], u3i = a[j2 + 1] - a[j3 + 1];

    a[j0] = u0r + u2r;
    a[j0 + 1] = sign * (u0i + u2i);
    a[j2] = u0r - u2r;
    a[j2 + 1] = sign * (u0i - u2i);
    a[j1] = u1r - u3i;
    a[j1 + 1] = sign * (u1i + u3r);
    a[j3] = u1r + u3i;
    a[j3 + 1] = sign * (u1i - u3r);
}

/** Group 1 of every pass: t = e^(i pi/4), t^2 = i, t^3 = e^(3 i pi/4). */
constexpr Twiddles eighthTurn = makeTwiddles (0.70710678118654752440, 0.70710678118654752440, 0.0, 1.0,
                                              -0.70710678118654752440, 0.70710678118654752440);

/** The twiddles of groups 2L and 2L + 1: t from T[2L] and T[2L + 1], t^2 = T[L] and i T[L]. */
inline Twiddles evenGroup (const double* w, int L) noexcept
{
    return fromPair (w[4 * L], w[4 * L + 1], w[2 * L], w[2 * L + 1]);
}

inline Twiddles oddGroup (const double* w, int L) noexcept
{
    return fromPair (w[4 * L + 2], w[4 * L + 3], -w[2 * L + 1], w[2 * L]);
}

/** The first radix-4 pass: span 1, one butterfly per group of 4 values (8 doubles). */
void fftFirstStage (int n, double* a, const double* w) noexcept
{
    plainButterfly (a, 0, 2, 1.0);
    butterfly (a, 8, 2, eighthTurn);
    for (int k = 16, L = 1; k < n; k += 16, ++L)
    {
        const double cr = w[2 * L], ci = w[2 * L + 1];
        for (int h = 0; h < 2; ++h)
        {
            const int j0 = k + 8 * h;
            const double t1r = w[4 * L + 2 * h], t1i = w[4 * L + 2 * h + 1];
            const double t2r = h ? -ci : cr, t2i = h ? cr : ci;
            const double t3r = t1r * t2r - t1i * t2i, t3i = t1r * t2i + t1i * t2r;
            const double u0r = a[j0] + a[j0 + 2], u0i = a[j0 + 1] + a[j0 + 3];
            const double u1r = a[j0] - a[j0 + 2], u1i = a[j0 + 1] - a[j0 + 3];
            const double u2r = a[j0 + 4] + a[j0 + 6], u2i = a[j0 + 5] + a[j0 + 7];
            const double u3r = a[j0 + 4] - a[j0 + 6], u3i = a[j0 + 5] - a[j0 + 7];
            a[j0] = u0r + u2r;
            a[j0 + 1] = u0i + u2i;
            const double v2r = u0r - u2r, v2i = u0i - u2i;
            const double v1r = u1r - u3i, v1i = u1i + u3r;
            const double v3r = u1r + u3i, v3i = u1i - u3r;
            a[j0 + 2] = v1r * t1r - v1i * t1i;
            a[j0 + 3] = v1i * t1r + v1r * t1i;
            a[j0 + 4] = v2r * t2r - v2i * t2i;
            a[j0 + 5] = v2i * t2r + v2r * t2i;
            a[j0 + 6] = v3r * t3r - v3i * t3i;
            a[j0 + 7] = v3i * t3r + v3r * t3i;
        }
    }
}

/** A further radix-4 pass of span l doubles (groups of 4l doubles). */
void fftMiddleStage (int n, int l, double* a, const double* w) noexcept
{
    const int m = l << 2;

    for (int j = 0; j < l; j += 2)
        plainButterfly (a, j, l, 1.0);
    for (int j = m; j < m + l; j += 2)
        butterfly (a, j, l, eighthTurn);

    for (int k = 2 * m, L = 1; k < n; k += 2 * m, ++L)
    {
        const Twiddles even = evenGroup (w, L);
        for (int j = k; j < k + l; j += 2)
            butterfly (a, j, l, even);

        const Twiddles odd = oddGroup (w, L);
        for (int j = k + m; j < k + m + l; j += 2)
            butterfly (a, j, l, odd);
    }
}

/** The last pass: a single group, so no twiddle; Conjugate negates the imaginary outputs. */
template <bool Conjugate>
void fftLastStage (int n, int l, double* a) noexcept
{
    if ((l << 2) == n)
    {
        for (int j = 0; j < l; j += 2)
            plainButterfly (a, j, l, Conjugate ? -1.0 : 1.0);
        return;
    }

    for (int j = 0; j < l; j += 2)
    {
        const int j1 = j + l;
        const double xr = a[j], xi = a[j + 1], yr = a[j1], yi = a[j1 + 1];
        a[j] = xr + yr;
        a[j1] = xr - yr;
        if (Conjugate)
        {
            a[j + 1] = -(xi + yi);
            a[j1 + 1] = yi - xi;
        }
        else
        {
            a[j + 1] = xi + yi;
            a[j1 + 1] = xi - yi;
        }
    }
}

/** Every pass after the bit reversal; Conjugate negates the imaginary outputs of the last one. */
template <bool Conjugate>
void runStages (int n, double* a, const double* w) noexcept
{
    int l = 2;
    if (n > 8)
    {
        fftFirstStage (n, a, w);
        l = 8;
        while ((l << 2) < n)
        {
            fftMiddleStage (n, l, a, w);
            l <<= 2;
        }
    }
    fftLastStage<Conjugate> (n, l, a);
}

/** The + transform of bit-reversed data. */
void complexFftForwardStages (int n, double* a, const double* w) noexcept
{
    runStages<false> (n, a, w);
}

/** The conjugate of the + transform of bit-reversed data. */
void complexFftBackwardStages (int n, double* a, const double* w) noexcept
{
    runStages<true> (n, a, w);
}

/*  Split step of the forward real transform. With Z the + transform of the n/2 pairs
    z[m] = x[2m] + i x[2m+1], A = Z[k], B = conj(Z[n/2 - k]) and c = (1 - sin t + i cos t) / 2,
    t = 2 pi k / n, the result is Y[k] = A - (A - B) c and conj(Y[n/2 - k]) = B + (A - B) c.
    The table holds cos/2 for the step; sin t / 2 is the table read from the other end. */
void realFftSplit (int n, double* a, int nc, const double* c) noexcept
{
    const int half = n >> 1;
    const int stride = 2 * nc / half;
    int kk = 0;
    for (int j = 2; j < half; j += 2)
    {
        const int k = n - j;
        kk += stride;
        const double cr = 0.5 - c[nc - kk];
        const double ci = c[kk];
        const double xr = a[j] - a[k];
        const double xi = a[j + 1] + a[k + 1];
        const double dr = cr * xr - ci * xi;
        const double di = cr * xi + ci * xr;
        a[j] -= dr;
        a[j + 1] -= di;
        a[k] += dr;
        a[k + 1] -= di;
    }
}

/*  Split step of the inverse: the same with conj(c), and it leaves conj(Z) behind, because the
    backward stages return the conjugate of a + transform. Bins 0 and n/4 pass unchanged but for
    that conjugation. */
void realFftInverseSplit (int n, double* a, int nc, const double* c) noexcept
{
    const int half = n >> 1;
    const int stride = 2 * nc / half;
    a[1] = -a[1];
    int kk = 0;
    for (int j = 2; j < half; j += 2)
    {
        const int k = n - j;
        kk += stride;
        const double cr = 0.5 - c[nc - kk];
        const double ci = c[kk];
        const double xr = a[j] - a[k];
        const double xi = a[j + 1] + a[k + 1];
        const double dr = cr * xr + ci * xi;
        const double di = cr * xi - ci * xr;
        a[j] -= dr;
        a[j + 1] = di - a[j + 1];
        a[k] += dr;
        a[k + 1] = di - a[k + 1];
    }
    a[half + 1] = -a[half + 1];
}
} // namespace

void complexFft (int n, int direction, double* a, int* ip, double* w) noexcept
{
    if (n > 4 * ip[0])
        buildTwiddleTable (n >> 2, ip, w);

    if (n > 4)
    {
        if (direction >= 0)
        {
            bitReverse (n, ip + 2, a, false);
            complexFftForwardStages (n, a, w);
        }
        else
        {
            bitReverse (n, ip + 2, a, true);
            complexFftBackwardStages (n, a, w);
        }
    }
    else if (n == 4)
    {
        complexFftForwardStages (n, a, w);
    }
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

    if (direction >= 0)
    {
        if (n > 4)
        {
            bitReverse (n, ip + 2, a, false);
            complexFftForwardStages (n, a, w);
            realFftSplit (n, a, nc, w + nw);
        }
        else if (n == 4)
        {
            complexFftForwardStages (n, a, w);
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
            realFftInverseSplit (n, a, nc, w + nw);
            bitReverse (n, ip + 2, a, false);
            complexFftBackwardStages (n, a, w);
        }
        else if (n == 4)
        {
            complexFftForwardStages (n, a, w);
        }
    }
}
