/*
 * Tests realFft and complexFft, in-place power-of-two transforms. Each takes a length n in
 * doubles, a direction sign, the data and two caller-owned work areas, ip and w. Results are
 * compared with long double direct sums that use the same output packing, as the maximum error
 * relative to the largest expected magnitude. Round trips, closed-form inputs, reuse of work areas
 * built for larger sizes, and bit-for-bit agreement between three builds of the transforms are
 * checked too. For complexFft, n doubles hold n/2 interleaved complex points.
 */
#include "Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using Complex = std::complex<long double>;
// 2π in long double, so the reference sums carry more digits than the double results they check.
constexpr long double twoPi = 6.283185307179586476925286766559L;

std::vector<double> randomSignal (int n, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<double> x (static_cast<size_t> (n));
    for (auto& v : x)
        v = distribution (generator);
    return x;
}

/** e^(sign 2 pi i m / size), with m reduced first so large products stay exact. */
Complex unitRoot (long long m, long long size, int sign)
{
    // Reducing m first keeps the angle within one turn. For j k up to about 131071 squared, an
    // unreduced angle would lose precision even in long double.
    const long double angle = twoPi * static_cast<long double> (m % size) / static_cast<long double> (size);
    return { std::cos (angle), sign * std::sin (angle) };
}

/** Every root of one size, so the naive sums index them by (j k) mod size. */
std::vector<Complex> allRoots (long long size, int sign)
{
    std::vector<Complex> roots (static_cast<size_t> (size));
    for (long long m = 0; m < size; ++m)
        roots[static_cast<size_t> (m)] = unitRoot (m, size, sign);
    return roots;
}

/** Naive DFT of the interleaved complex data, in long double. */
std::vector<double> naiveComplexDft (const std::vector<double>& x, int sign)
{
    // x holds size complex values interleaved as real and imaginary parts, so n doubles give n/2
    // points.
    const long long size = static_cast<long long> (x.size() / 2);
    const auto roots = allRoots (size, sign);
    std::vector<double> result (x.size());
    for (long long k = 0; k < size; ++k)
    {
        Complex sum = 0;
        for (long long j = 0; j < size; ++j)
            sum += Complex (x[static_cast<size_t> (2 * j)], x[static_cast<size_t> (2 * j + 1)]) * roots[static_cast<size_t> (j * k % size)];
        result[static_cast<size_t> (2 * k)] = static_cast<double> (sum.real());
        result[static_cast<size_t> (2 * k + 1)] = static_cast<double> (sum.imag());
    }
    return result;
}

/** R[k] = sum x cos, I[k] = sum x sin, in the packing a[0] = R[0], a[1] = R[n/2], a[2k], a[2k+1]. */
std::vector<double> naiveRealDft (const std::vector<double>& x)
{
    const long long n = static_cast<long long> (x.size());
    const auto roots = allRoots (n, 1);
    std::vector<double> result (x.size());
    // k runs up to n/2 inclusive. Bins 0 and n/2 have no imaginary part and share slots 0 and 1.
    for (long long k = 0; k <= n / 2; ++k)
    {
        long double re = 0, im = 0;
        for (long long j = 0; j < n; ++j)
        {
            const Complex root = roots[static_cast<size_t> (j * k % n)];
            re += x[static_cast<size_t> (j)] * root.real();
            im += x[static_cast<size_t> (j)] * root.imag();
        }
        if (k == 0)
            result[0] = static_cast<double> (re);
        else if (k == n / 2)
            result[1] = static_cast<double> (re);
        else
        {
            result[static_cast<size_t> (2 * k)] = static_cast<double> (re);
            result[static_cast<size_t> (2 * k + 1)] = static_cast<double> (im);
        }
    }
    return result;
}

/** a[j] = (R[0] + R[n/2] cos(pi j)) / 2 + sum over 0 < k < n/2 of R[k] cos + I[k] sin. */
std::vector<double> naiveRealInverse (const std::vector<double>& packed)
{
    const long long n = static_cast<long long> (packed.size());
    const auto roots = allRoots (n, 1);
    std::vector<double> result (packed.size());
    for (long long j = 0; j < n; ++j)
    {
        // The Nyquist term is +R[n/2] or -R[n/2] by the parity of j, and both end terms are
        // halved. No 1/n factor is applied, so this inverse of a forward result gives n/2 times
        // the input.
        long double sum = (packed[0] + packed[1] * (j % 2 == 0 ? 1.0L : -1.0L)) / 2;
        for (long long k = 1; k < n / 2; ++k)
        {
            const Complex root = roots[static_cast<size_t> (j * k % n)];
            sum += packed[static_cast<size_t> (2 * k)] * root.real() + packed[static_cast<size_t> (2 * k + 1)] * root.imag();
        }
        result[static_cast<size_t> (j)] = static_cast<double> (sum);
    }
    return result;
}

// Largest absolute error divided by the largest expected magnitude, so one tolerance serves all
// sizes.
double relativeError (const std::vector<double>& actual, const std::vector<double>& expected)
{
    double largest = 0.0, error = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        largest = std::max (largest, std::abs (expected[i]));
        error = std::max (error, std::abs (actual[i] - expected[i]));
    }
    return error / largest;
}

/** Work areas sized for n, with ip[0] cleared as a caller must. */
struct Tables
{
    // ip gets 2 + sqrt(n) + 2 entries and w gets n/2 + 2. Both start zeroed, and the reuse test
    // reads ip[0] and ip[1] after a large transform.
    explicit Tables (int n) : ip (static_cast<size_t> (2 + std::sqrt (n) + 2), 0), w (static_cast<size_t> (n / 2 + 2)) {}
    std::vector<int> ip;
    std::vector<double> w;
};

// Doubles n from from up to to, inclusive; from must be positive, or the loop never ends.
std::vector<int> powersOfTwo (int from, int to)
{
    std::vector<int> sizes;
    for (int n = from; n <= to; n *= 2)
        sizes.push_back (n);
    return sizes;
}

// Relative bound used for every comparison against direct sums and for the round trips.
constexpr double tolerance = 1e-12;
} // namespace

TEST (Fft, RealTransformMatchesNaiveDftForEverySize)
{
    for (const int n : powersOfTwo (4, 4096))
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        const auto x = randomSignal (n, static_cast<unsigned> (n));
        // Fresh work areas per size, so each transform builds its own tables here.
        Tables tables (n);

        auto forward = x;
        realFft (n, 1, forward.data(), tables.ip.data(), tables.w.data());
        EXPECT_LT (relativeError (forward, naiveRealDft (x)), tolerance);

        auto inverse = x;
        realFft (n, -1, inverse.data(), tables.ip.data(), tables.w.data());
        EXPECT_LT (relativeError (inverse, naiveRealInverse (x)), tolerance);
    }
}

TEST (Fft, ComplexTransformMatchesNaiveDftForEverySize)
{
    for (const int n : powersOfTwo (4, 4096))
    {
        for (const int direction : { 1, -1 })
        {
            SCOPED_TRACE ("n = " + std::to_string (n) + ", direction " + std::to_string (direction));
            // The seed differs by direction, so the two directions see different inputs.
            const auto x = randomSignal (n, static_cast<unsigned> (n + direction));
            Tables tables (n);

            auto transformed = x;
            complexFft (n, direction, transformed.data(), tables.ip.data(), tables.w.data());
            EXPECT_LT (relativeError (transformed, naiveComplexDft (x, direction)), tolerance);
        }
    }
}

TEST (Fft, FirstSizePastThePermutationListsMatchesNaiveDft)
{
    // Up to 2048 complex values the bit reversal follows fixed lists; from 4096 on it runs in tiles
    // (the large transform below covers an odd number of index bits, this size an even number).
    constexpr int n = 8192;
    // One random input serves both complex directions and both real transforms.
    const auto x = randomSignal (n, 8203u);
    Tables tables (n);

    for (const int direction : { 1, -1 })
    {
        SCOPED_TRACE ("complex, direction " + std::to_string (direction));
        auto transformed = x;
        complexFft (n, direction, transformed.data(), tables.ip.data(), tables.w.data());
        EXPECT_LT (relativeError (transformed, naiveComplexDft (x, direction)), tolerance);
    }

    auto forward = x;
    realFft (n, 1, forward.data(), tables.ip.data(), tables.w.data());
    EXPECT_LT (relativeError (forward, naiveRealDft (x)), tolerance);

    auto inverse = x;
    realFft (n, -1, inverse.data(), tables.ip.data(), tables.w.data());
    EXPECT_LT (relativeError (inverse, naiveRealInverse (x)), tolerance);
}

TEST (Fft, RoundTripsScaleByHalfTheDoubles)
{
    for (const int n : powersOfTwo (2, 4096))
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        const auto x = randomSignal (n, 7u + static_cast<unsigned> (n));
        Tables tables (n);
        // Neither transform scales, so forward followed by inverse returns n/2 times the input.
        // For n = 8, each value comes back times 4.
        const double scale = n / 2;

        auto real = x;
        realFft (n, 1, real.data(), tables.ip.data(), tables.w.data());
        realFft (n, -1, real.data(), tables.ip.data(), tables.w.data());

        auto complex = x;
        // The complex round trip runs -1 then +1, the reverse order of the real one; either order
        // must scale the same way.
        complexFft (n, -1, complex.data(), tables.ip.data(), tables.w.data());
        complexFft (n, 1, complex.data(), tables.ip.data(), tables.w.data());

        for (size_t i = 0; i < x.size(); ++i)
        {
            EXPECT_NEAR (real[i], x[i] * scale, tolerance * scale);
            EXPECT_NEAR (complex[i], x[i] * scale, tolerance * scale);
        }
    }
}

TEST (Fft, ImpulseGivesOneInEveryBin)
{
    // An impulse has R[k] = 1 and I[k] = 0 in every bin. With a[0] = R[0], a[1] = R[4] and then
    // pairs for k = 1..3, the result is 1, 1, 1, 0, 1, 0, 1, 0.
    std::vector<double> a { 1, 0, 0, 0, 0, 0, 0, 0 };
    Tables tables (8);
    realFft (8, 1, a.data(), tables.ip.data(), tables.w.data());
    EXPECT_EQ (a, (std::vector<double> { 1, 1, 1, 0, 1, 0, 1, 0 }));
}

TEST (Fft, SineLandsOnPlusHalfNInImaginaryPartOfBinOne)
{
    for (const int n : { 8, 64, 1024 })
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        std::vector<double> a (static_cast<size_t> (n));
        // For sin(2πj/n), R[1] = 0 and I[1] = Σ sin² = n/2 under the Σ x sin convention; I[1] sits
        // at index 3, and every other slot is zero.
        for (int j = 0; j < n; ++j)
            a[static_cast<size_t> (j)] = std::sin (2.0 * 3.14159265358979323846 * j / n);
        Tables tables (n);
        realFft (n, 1, a.data(), tables.ip.data(), tables.w.data());

        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (a[static_cast<size_t> (i)], i == 3 ? n / 2.0 : 0.0, 1e-12 * n) << "index " << i;
    }
}

TEST (Fft, LargeComplexTransformMatchesDirectSumsAndRoundTrips)
{
    // 262144 doubles are 131072 complex points. Only a few bins are summed directly, because a
    // full naive DFT would need n²/4 terms.
    constexpr int n = 262144;
    const auto x = randomSignal (n, 99u);
    // Work areas are sized here by hand, with w at n/4, rather than through Tables.
    std::vector<int> ip (2 + 512, 0);
    std::vector<double> w (n / 4);

    for (const int direction : { -1, 1 })
    {
        SCOPED_TRACE ("direction " + std::to_string (direction));
        auto transformed = x;
        complexFft (n, direction, transformed.data(), ip.data(), w.data());

        double largest = 0.0;
        for (const double v : transformed)
            largest = std::max (largest, std::abs (v));

        // The bins cover 0, the first ones, an arbitrary one, both sides of the midpoint 65536,
        // and the last one, 131071.
        for (const long long k : { 0LL, 1LL, 2LL, 12345LL, 65535LL, 65536LL, 131071LL })
        {
            Complex sum = 0;
            for (long long j = 0; j < n / 2; ++j)
                sum += Complex (x[static_cast<size_t> (2 * j)], x[static_cast<size_t> (2 * j + 1)]) * unitRoot (j * k, n / 2, direction);
            EXPECT_NEAR (transformed[static_cast<size_t> (2 * k)], static_cast<double> (sum.real()), tolerance * largest) << "bin " << k;
            EXPECT_NEAR (transformed[static_cast<size_t> (2 * k + 1)], static_cast<double> (sum.imag()), tolerance * largest) << "bin " << k;
        }

        // The opposite direction undoes the transform up to the factor n/2 divided out below.
        complexFft (n, -direction, transformed.data(), ip.data(), w.data());
        double error = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
            error = std::max (error, std::abs (transformed[i] / (n / 2) - x[i]));
        EXPECT_LT (error, tolerance);
    }
}

TEST (Fft, SmallSizesReuseTablesBuiltForLargerOnes)
{
    // Tables for the largest size first, then every smaller size with the same work areas.
    Tables complexTables (262144);
    std::vector<double> large (262144, 0.0);
    complexFft (262144, 1, large.data(), complexTables.ip.data(), complexTables.w.data());
    // ip[0] as left by the largest complex transform. Smaller sizes must leave it unchanged,
    // showing that they reuse the existing tables instead of rebuilding them.
    const int builtComplex = complexTables.ip[0];

    Tables realTables (4096);
    std::vector<double> realLarge (4096, 0.0);
    realFft (4096, 1, realLarge.data(), realTables.ip.data(), realTables.w.data());
    // realFft leaves its state in both ip[0] and ip[1], and each is checked separately below.
    const int builtTwiddles = realTables.ip[0];
    const int builtCosines = realTables.ip[1];

    for (const int n : powersOfTwo (4, 2048))
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        const auto x = randomSignal (n, 3u * static_cast<unsigned> (n));

        auto complex = x;
        complexFft (n, -1, complex.data(), complexTables.ip.data(), complexTables.w.data());
        EXPECT_LT (relativeError (complex, naiveComplexDft (x, -1)), tolerance);
        EXPECT_EQ (complexTables.ip[0], builtComplex);

        auto real = x;
        realFft (n, 1, real.data(), realTables.ip.data(), realTables.w.data());
        EXPECT_LT (relativeError (real, naiveRealDft (x)), tolerance);
        auto inverse = x;
        realFft (n, -1, inverse.data(), realTables.ip.data(), realTables.w.data());
        EXPECT_LT (relativeError (inverse, naiveRealInverse (x)), tolerance);
        EXPECT_EQ (realTables.ip[0], builtTwiddles);
        EXPECT_EQ (realTables.ip[1], builtCosines);
    }
}

// The same transforms built with plain-array lanes and with two-double vectors (FftPlainLanes.cpp,
// FftVectorPairLanes.cpp).
void plainLanesRealFft (int n, int direction, double* a, int* ip, double* w) noexcept;
void plainLanesComplexFft (int n, int direction, double* a, int* ip, double* w) noexcept;
void vectorPairRealFft (int n, int direction, double* a, int* ip, double* w) noexcept;
void vectorPairComplexFft (int n, int direction, double* a, int* ip, double* w) noexcept;

namespace
{
using Transform = void (*) (int, int, double*, int*, double*) noexcept;

/** Inputs whose zeros carry both signs, where a reordered sum or a folded negation would show. */
std::vector<std::vector<double>> signedZeroInputs (int n)
{
    // Every third element becomes +0.0 or -0.0 by the parity of its index: index 0 gives +0.0,
    // index 3 gives -0.0, index 6 gives +0.0.
    auto mixed = randomSignal (n, 11u * static_cast<unsigned> (n));
    for (size_t i = 0; i < mixed.size(); i += 3)
        mixed[i] = (i % 2 == 0) ? 0.0 : -0.0;
    std::vector<double> zeros (static_cast<size_t> (n));
    // Zeros alternate -0.0 and +0.0, starting with -0.0.
    for (size_t i = 0; i < zeros.size(); ++i)
        zeros[i] = (i % 2 == 0) ? -0.0 : 0.0;
    auto impulse = zeros;
    impulse[0] = 1.0;
    // Four inputs: plain random, random with signed zeros, all signed zeros, and a unit impulse
    // over signed zeros.
    return { randomSignal (n, static_cast<unsigned> (n)), mixed, zeros, impulse };
}

bool sameBits (const std::vector<double>& x, const std::vector<double>& y)
{
    // memcmp compares raw bits, so +0.0 and -0.0, which == treats as equal, count as different
    // here.
    return std::memcmp (x.data(), y.data(), x.size() * sizeof (double)) == 0;
}
} // namespace

TEST (Fft, EveryBuildOfTheLanesGivesTheSameBits)
{
    struct Case
    {
        const char* name;
        Transform engine, plain, vectorPair;
    };
    const Case cases[] = {
        { "real", realFft, plainLanesRealFft, vectorPairRealFft },
        { "complex", complexFft, plainLanesComplexFft, vectorPairComplexFft },
    };

    for (const auto& c : cases)
        for (const int n : powersOfTwo (4, 262144))
            for (const int direction : { 1, -1 })
            {
                SCOPED_TRACE (std::string (c.name) + ", n = " + std::to_string (n) + ", direction " + std::to_string (direction));
                // Each build gets its own work areas, so a difference in how the tables are built
                // would also show in the results.
                Tables engineTables (n), plainTables (n), pairTables (n);
                // Sizes up to 262144 in both directions, with all four inputs, so every code path
                // of each build is compared bit for bit.
                for (const auto& x : signedZeroInputs (n))
                {
                    auto viaEngine = x, viaPlain = x, viaPair = x;
                    c.engine (n, direction, viaEngine.data(), engineTables.ip.data(), engineTables.w.data());
                    c.plain (n, direction, viaPlain.data(), plainTables.ip.data(), plainTables.w.data());
                    c.vectorPair (n, direction, viaPair.data(), pairTables.ip.data(), pairTables.w.data());
                    EXPECT_TRUE (sameBits (viaEngine, viaPlain));
                    EXPECT_TRUE (sameBits (viaEngine, viaPair));
                }
            }
}

TEST (Fft, LargeSizesMatchDirectSumsAndRoundTrip)
{
    // From 32768 doubles on, the passes run block by block and the last ones in shared sweeps;
    // these sizes take every such arrangement, for both transforms.
    for (const int n : { 32768, 65536, 131072, 262144 })
    {
        SCOPED_TRACE ("n = " + std::to_string (n));
        const auto x = randomSignal (n, 5u + static_cast<unsigned> (n));
        Tables tables (n);
        // half is the Nyquist bin of the real transform and the number of complex points.
        const long long half = n / 2;

        auto real = x;
        realFft (n, 1, real.data(), tables.ip.data(), tables.w.data());
        double largest = 0.0;
        for (const double v : real)
            largest = std::max (largest, std::abs (v));
        // The bins include both ends and the three around half / 2, where the real transform's
        // pairing of bins k and n/2 - k meets itself.
        for (const long long k : { 0LL, 1LL, 3LL, 1000LL, half / 2 - 1, half / 2, half / 2 + 1, half - 1, half })
        {
            long double re = 0, im = 0;
            for (long long j = 0; j < n; ++j)
            {
                const Complex root = unitRoot (j * k, n, 1);
                re += x[static_cast<size_t> (j)] * root.real();
                im += x[static_cast<size_t> (j)] * root.imag();
            }
            // Bin n/2 keeps its real part at index 1. Bins 0 and n/2 have no imaginary slot, so
            // only their real parts are checked.
            const size_t reAt = k == half ? 1 : static_cast<size_t> (2 * k);
            EXPECT_NEAR (real[reAt], static_cast<double> (re), tolerance * largest) << "bin " << k;
            if (k != 0 && k != half)
            {
                EXPECT_NEAR (real[reAt + 1], static_cast<double> (im), tolerance * largest) << "bin " << k;
            }
        }
        // The inverse runs at once, so the round-trip error below covers the real transform as
        // well.
        realFft (n, -1, real.data(), tables.ip.data(), tables.w.data());

        auto complex = x;
        complexFft (n, -1, complex.data(), tables.ip.data(), tables.w.data());
        largest = 0.0;
        for (const double v : complex)
            largest = std::max (largest, std::abs (v));
        for (const long long k : { 0LL, 1LL, 777LL, half / 2, half - 1 })
        {
            Complex sum = 0;
            for (long long j = 0; j < half; ++j)
                sum += Complex (x[static_cast<size_t> (2 * j)], x[static_cast<size_t> (2 * j + 1)]) * unitRoot (j * k, half, -1);
            EXPECT_NEAR (complex[static_cast<size_t> (2 * k)], static_cast<double> (sum.real()), tolerance * largest) << "bin " << k;
            EXPECT_NEAR (complex[static_cast<size_t> (2 * k + 1)], static_cast<double> (sum.imag()), tolerance * largest) << "bin " << k;
        }
        complexFft (n, 1, complex.data(), tables.ip.data(), tables.w.data());

        // Both round trips scale by n/2, since neither direction normalises.
        const double scale = n / 2;
        double realError = 0.0, complexError = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            realError = std::max (realError, std::abs (real[i] / scale - x[i]));
            complexError = std::max (complexError, std::abs (complex[i] / scale - x[i]));
        }
        EXPECT_LT (realError, tolerance);
        EXPECT_LT (complexError, tolerance);
    }
}
