#pragma once

#include <cstdint>
#include <limits>

/** A whole-numbered double as a 32-bit integer. A plain conversion of a value no 32-bit integer
    holds is undefined; here such values saturate on their own side and NaN counts as below the
    range, so whatever arrives keeps an out-of-range meaning. */
inline std::int32_t toInt32Saturated (double wholeValue) noexcept
{
    if (! (wholeValue >= -2147483648.0)) // also NaN
        return std::numeric_limits<std::int32_t>::min();
    if (wholeValue >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t> (wholeValue);
}
