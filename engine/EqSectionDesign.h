#pragma once

#include "BiquadSection.h"

#include <cmath>

/** Shelf and peak sections of the two equalisers. K stands for tan(pi f0 / fs); callers pass
    it unwarped (pi f0 / fs). Every section shares the denominator 1 + K/Q + K^2, so a gain of
    0 dB gives an exact identity response. */
namespace EqSectionDesign
{
// The shelves both equalisers share: K numerators pi x 80 Hz and pi x 850 Hz, Q 0.7071; the
// four-band gain law 30 v - 15 dB (-15..+15, flat at 0.5) serves their shelves and the four-band peaks.
constexpr double bassShelfK = 251.32741228718345;
constexpr double trebleShelfK = 2670.353755551324;
constexpr double shelfQ = 0.7071;

inline double bandGainDb (double input) noexcept { return 30.0 * input - 15.0; }

inline double amplitudeFromDb (double gainDb) noexcept { return std::pow (10.0, 0.05 * gainDb); }

/** The shelves take the square root of A in single precision. */
inline double shelfRoot (double amplitude) noexcept
{
    return static_cast<double> (std::sqrt (static_cast<float> (amplitude)));
}

/** Gain A at 0 Hz, 1 at half the sample rate. */
inline BiquadSection lowShelf (double K, double Q, double gainDb) noexcept
{
    const double A = amplitudeFromDb (gainDb);
    const double sA = shelfRoot (A);
    const double KK = K * K;
    const double D = 1.0 + K / Q + KK;

    BiquadSection section;
    section.setCoefficients (-2.0 * (KK - 1.0) / D,
                             -(1.0 - K / Q + KK) / D,
                             (1.0 + sA * K / Q + A * KK) / D,
                             2.0 * (A * KK - 1.0) / D,
                             (1.0 - sA * K / Q + A * KK) / D);
    return section;
}

/** Gain 1 at 0 Hz, A at half the sample rate. */
inline BiquadSection highShelf (double K, double Q, double gainDb) noexcept
{
    const double A = amplitudeFromDb (gainDb);
    const double sA = shelfRoot (A);
    const double KK = K * K;
    const double D = 1.0 + K / Q + KK;

    BiquadSection section;
    section.setCoefficients (-2.0 * (KK - 1.0) / D,
                             -(1.0 - K / Q + KK) / D,
                             (A + sA * K / Q + KK) / D,
                             2.0 * (KK - A) / D,
                             (A - sA * K / Q + KK) / D);
    return section;
}

/** Gain A at the centre, 1 far from it; the denominator keeps 1/Q whatever the gain. */
inline BiquadSection peak (double K, double Q, double gainDb) noexcept
{
    const double A = amplitudeFromDb (gainDb);
    const double KK = K * K;
    const double D = 1.0 + K / Q + KK;

    BiquadSection section;
    section.setCoefficients (-2.0 * (KK - 1.0) / D,
                             -(1.0 - K / Q + KK) / D,
                             (1.0 + A * K / Q + KK) / D,
                             2.0 * (KK - 1.0) / D,
                             (1.0 - A * K / Q + KK) / D);
    return section;
}
} // namespace EqSectionDesign
