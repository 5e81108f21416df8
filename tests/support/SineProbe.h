#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

/** Steady-state response of a chunk processor to one sine. The probe is amplitude * sin(theta n)
    with theta = 2 pi f / fs, a constant at 0 Hz and +-amplitude at fs / 2. Correlating a window of
    whole periods with sin and cos gives the complex response: real part in phase, imaginary part
    in quadrature (output = |H| sin(theta n + arg H)). */
namespace SineProbe
{
constexpr double pi = 3.14159265358979323846;

inline double probeSample (double frequency, double sampleRate, long n, double amplitude)
{
    if (frequency == 0.0)
        return amplitude;
    if (2.0 * frequency == sampleRate)
        return (n % 2 == 0) ? amplitude : -amplitude;
    return amplitude * std::sin (2.0 * pi * frequency * static_cast<double> (n) / sampleRate);
}

/** Runs `process (const double* in, double* out, int n)` on the probe in chunks of 16. */
template <typename Process>
std::vector<double> run (Process&& process, double frequency, double sampleRate, long numSamples, double amplitude)
{
    std::vector<double> in (static_cast<size_t> (numSamples));
    std::vector<double> out (in.size());
    for (long n = 0; n < numSamples; ++n)
        in[static_cast<size_t> (n)] = probeSample (frequency, sampleRate, n, amplitude);

    for (long start = 0; start < numSamples; start += 16)
    {
        const int m = static_cast<int> (std::min (16L, numSamples - start));
        process (in.data() + start, out.data() + start, m);
    }
    return out;
}

/** Complex response over out[start, start + length); length must hold whole periods. */
inline std::complex<double> correlate (const std::vector<double>& out, double frequency, double sampleRate,
                                       long start, long length, double amplitude)
{
    double inPhase = 0.0;
    double quadrature = 0.0;
    for (long n = start; n < start + length; ++n)
    {
        const double y = out[static_cast<size_t> (n)];
        if (frequency == 0.0 || 2.0 * frequency == sampleRate)
        {
            inPhase += y * probeSample (frequency, sampleRate, n, 1.0);
        }
        else
        {
            const double phase = 2.0 * pi * frequency * static_cast<double> (n) / sampleRate;
            inPhase += 2.0 * y * std::sin (phase);
            quadrature += 2.0 * y * std::cos (phase);
        }
    }
    const double scale = 1.0 / (static_cast<double> (length) * amplitude);
    return { inPhase * scale, quadrature * scale };
}

/** Settles for settleSeconds, then measures over one second (whole periods for integer Hz). */
template <typename Process>
std::complex<double> measure (Process&& process, double frequency, double sampleRate,
                              double settleSeconds = 2.0, double amplitude = 0.25)
{
    const long settle = std::lround (settleSeconds * sampleRate);
    const long window = std::lround (sampleRate);
    const auto out = run (process, frequency, sampleRate, settle + window, amplitude);
    return correlate (out, frequency, sampleRate, settle, window, amplitude);
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }
} // namespace SineProbe
