#pragma once

#include <cmath>

/** The Kaiser window's beta = 6 normalisation: kaiserPeak is besselI0 (6) as computed below. */
constexpr double kaiserBeta = 6.0;
constexpr double kaiserPeak = 67.23440723646354;
constexpr double kaiserPeakReciprocal = 0.014873337047250199;

/** Modified Bessel function I0 by the polynomial approximations of Abramowitz and Stegun:
    9.8.1 below 3.75, 9.8.2 from 3.75 on (relative error below 2e-7, which the window tolerates). */
inline double besselI0 (double x) noexcept
{
    if (x < 3.75)
    {
        const double u = x / 3.75;
        const double y = u * u;
        return 1.0 + y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813)))));
    }

    const double y = 3.75 / x;
    const double series = 0.39894228 + y * (0.01328592 + y * (0.00225319 + y * (-0.00157565 + y * (0.00916281
                            + y * (-0.02057706 + y * (0.02635537 + y * (-0.01647633 + y * 0.00392377)))))));
    return std::exp (x) / std::sqrt (x) * series;
}
