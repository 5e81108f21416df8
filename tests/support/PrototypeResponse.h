#pragma once

#include <cmath>
#include <complex>

/** Closed-form magnitudes of the filters' analog prototypes, seen through the bilinear transform.
    A section designed with K (standing for tan(pi f0 / fs)) has, at frequency f, exactly the
    response of its normalised prototype at W = tan(pi f / fs) / K. */
namespace PrototypeResponse
{
constexpr double pi = 3.14159265358979323846;

inline double warped (double frequency, double sampleRate, double K)
{
    return std::tan (pi * frequency / sampleRate) / K;
}

/** |(n2 p^2 + n1 p + n0) / (p^2 + p / Q + 1)| at p = jW. */
inline double secondOrder (double n2, double n1, double n0, double Q, double W)
{
    const double re = n0 - n2 * W * W;
    const double im = n1 * W;
    const double dre = 1.0 - W * W;
    const double dim = W / Q;
    return std::sqrt ((re * re + im * im) / (dre * dre + dim * dim));
}

inline double amplitude (double gainDb) { return std::pow (10.0, gainDb / 20.0); }

/** The shelves use sqrt(A) rounded to single precision. */
inline double singleRoot (double A) { return static_cast<double> (std::sqrt (static_cast<float> (A))); }

inline double lowShelf (double W, double Q, double gainDb)
{
    const double A = amplitude (gainDb);
    return secondOrder (1.0, singleRoot (A) / Q, A, Q, W);
}

inline double highShelf (double W, double Q, double gainDb)
{
    const double A = amplitude (gainDb);
    return secondOrder (A, singleRoot (A) / Q, 1.0, Q, W);
}

inline double peak (double W, double Q, double gainDb)
{
    return secondOrder (1.0, amplitude (gainDb) / Q, 1.0, Q, W);
}

inline double lowPass (double W, double Q) { return secondOrder (0.0, 0.0, 1.0, Q, W); }

/** |(1 + A p) / (1 + p)| at p = jW. */
inline double firstOrderHighShelf (double W, double A)
{
    return std::sqrt ((1.0 + A * A * W * W) / (1.0 + W * W));
}
} // namespace PrototypeResponse
