#pragma once

#include <cstdint>
#include <cstring>

/*  The natural logarithm and exponential in straight-line arithmetic, so that a loop over a chunk
    of them vectorises (the library's calls do not). Both stay within a few units in the last place
    of std::log and std::exp over the ranges stated. */
namespace VectorMath
{
inline std::uint64_t bitsOf (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline double fromBits (std::uint64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

constexpr double ln2High = 0.693147180369123816490;  // ln 2 to 32 bits, so that k ln2High is exact
constexpr double ln2Low = 1.90821492927058770002e-10; // the rest of ln 2

/** ln x for a positive normal x. x = m 2^k with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh f with
    f = (m - 1) / (m + 1), |f| < 0.172, as its odd series to f^23. */
inline double logPositive (double x) noexcept
{
    // Moving the exponent boundary from 1 to sqrt(1/2): adding 1 - sqrt(1/2) in the high word.
    const std::uint64_t shifted = bitsOf (x) + 0x00095f6200000000ull;
    const double k = fromBits ((shifted >> 52) | 0x4330000000000000ull) - 4503599627371519.0; // - (2^52 + 1023)
    const double m = fromBits ((shifted & 0x000fffffffffffffull) + 0x3fe6a09e00000000ull);

    const double f = (m - 1.0) / (m + 1.0);
    const double f2 = f * f;
    double series = 1.0 / 23.0;
    series = series * f2 + 1.0 / 21.0;
    series = series * f2 + 1.0 / 19.0;
    series = series * f2 + 1.0 / 17.0;
    series = series * f2 + 1.0 / 15.0;
    series = series * f2 + 1.0 / 13.0;
    series = series * f2 + 1.0 / 11.0;
    series = series * f2 + 1.0 / 9.0;
    series = series * f2 + 1.0 / 7.0;
    series = series * f2 + 1.0 / 5.0;
    series = series * f2 + 1.0 / 3.0;
    const double twoF = 2.0 * f;
    return k * ln2High + (twoF + (twoF * f2 * series + k * ln2Low));
}

/** e^y for -708 <= y <= 708. y = n ln 2 + r with |r| <= ln 2 / 2; e^r as its Taylor series to r^13. */
inline double expInRange (double y) noexcept
{
    constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to an integer
    const double shifted = y * 1.4426950408889634 + roundingShift;
    const double n = shifted - roundingShift;
    const double r = (y - n * ln2High) - n * ln2Low;

    double series = 1.0 / 6227020800.0; // 1 / 13!
    series = series * r + 1.0 / 479001600.0;
    series = series * r + 1.0 / 39916800.0;
    series = series * r + 1.0 / 3628800.0;
    series = series * r + 1.0 / 362880.0;
    series = series * r + 1.0 / 40320.0;
    series = series * r + 1.0 / 5040.0;
    series = series * r + 1.0 / 720.0;
    series = series * r + 1.0 / 120.0;
    series = series * r + 1.0 / 24.0;
    series = series * r + 1.0 / 6.0;
    series = series * r + 0.5;
    series = series * r + 1.0;
    series = series * r + 1.0;

    // The integer n sits in the low bits of `shifted`; 2^n is (n + 1023) in the exponent field.
    const double scale = fromBits ((bitsOf (shifted) - 0x4338000000000000ull + 1023u) << 52);
    return series * scale;
}
} // namespace VectorMath
