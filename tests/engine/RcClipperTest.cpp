/*
 * Checks the RC clipper three ways: softClip's piecewise curve against exact and limiting values,
 * the small-signal gain and phase against a bilinear model of the analogue network, and the
 * denormal guard that zeroes vanishing states. makeSettledClipper prepares every clipper the same
 * way: set the rate, update the coefficients, then run silence until the enable gain has faded in.
 */
#include "RcClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
using Complex = std::complex<double>;

/** The network's small-signal response at f: 0.5 LP2 (0.25 (HP2 + 1) HP1 20), each analogue
    section evaluated at the bilinear image s = K (z - 1) / (z + 1), K = 2 x rate. */
Complex smallSignalResponse (double f, double rate)
{
    // z lies on the unit circle at f, and s is its bilinear image with K = 2 x rate; for example f
    // = rate / 4 gives z = j and s = 2 rate j.
    const Complex z = std::polar (1.0, 2.0 * pi * f / rate);
    const Complex s = 2.0 * rate * (z - 1.0) / (z + 1.0);
    const Complex hp1 = s / (s + 1.0 / 0.0102);
    const Complex hp2 = 117.23404255319149 * s / (s + 4526.935264825714);
    const Complex lp2 = (6197.488907769281 * s + 8581996.687349278) / (s * s + 7124.044180118946 * s + 9440196.356084207);
    return 0.5 * lp2 * 0.25 * (hp2 + 1.0) * hp1 * 20.0;
}

RcClipper makeSettledClipper (double rate)
{
    RcClipper clipper;
    clipper.setRate (rate);
    clipper.updateRcClipper();
    // Let the enable gain finish its fade-in on silence.
    const double a30 = 1.0 - std::exp (-128.0 / (0.03 * rate));
    std::vector<double> silence (128, 0.0), out (128);
    // a30 is 1 - exp(-128 / (0.03 rate)), the per-chunk step of a 30 ms exponential, about 0.011
    // at 384 kHz; 6000 chunks of 128 samples is 768000 samples, two seconds at that rate.
    for (int chunk = 0; chunk < 6000; ++chunk)
        clipper.process (silence.data(), out.data(), 128, a30);
    return clipper;
}
} // namespace

TEST (RcClipper, SoftClipValues)
{
    struct Case
    {
        double u, expected;
    };
    // Inside ±0.595 softClip must return its input bit for bit, hence EXPECT_EQ and no tolerance.
    const Case exact[] = { { 0.0, 0.0 }, { 0.3, 0.3 }, { -0.41, -0.41 }, { 0.595, 0.595 }, { -0.595, -0.595 } };
    for (const auto& c : exact)
        EXPECT_EQ (RcClipper::softClip (c.u), c.expected) << c.u;

    // Beyond the join the curve is (0.7 u - 0.595²) / (u - (2·0.595 - 0.7)); at u = 10 that is
    // 6.645975 / 9.51 ≈ 0.6988, just under the 0.7 ceiling.
    EXPECT_DOUBLE_EQ (RcClipper::softClip (10.0), (0.7 * 10.0 - 0.595 * 0.595) / (10.0 - (2.0 * 0.595 - 0.7)));
    EXPECT_GT (RcClipper::softClip (10.0), 0.69);
    EXPECT_LT (RcClipper::softClip (10.0), 0.7);
    EXPECT_LT (RcClipper::softClip (-10.0), -0.69);
    EXPECT_GT (RcClipper::softClip (-10.0), -0.7);
    EXPECT_LT (RcClipper::softClip (1e9), 0.7);
    EXPECT_GT (RcClipper::softClip (-1e9), -0.7);

    // Continuous with slope 1 where the curve leaves the line.
    for (const double join : { 0.595, -0.595 })
    {
        const double h = 1e-7;
        // A central difference over ±1e-7 equals 2h only if the slope is 1 on both sides of the
        // join.
        EXPECT_NEAR (RcClipper::softClip (join + h) - RcClipper::softClip (join - h), 2.0 * h, 1e-12) << join;
    }
}

// Below the clipper's threshold the network is linear; its measured gain and phase must match the
// bilinear transform of the analogue sections at each rate.
TEST (RcClipper, SmallSignalResponseMatchesTheAnalogueNetwork)
{
    // Periods of 7680, 384 and 64 samples give, for example, 50, 1000 and 6000 Hz at 384 kHz.
    for (const double rate : { 384000.0, 352800.0, 272400.0 })
    {
        for (const int periodSamples : { 7680, 384, 64 })
        {
            const double f = rate / periodSamples;
            SCOPED_TRACE (testing::Message() << rate << " Hz rate, " << f << " Hz");

            RcClipper clipper = makeSettledClipper (rate);
            const double a30 = 1.0 - std::exp (-128.0 / (0.03 * rate));
            const double amplitude = 1e-4; // keeps HP2's output far below 0.595
            // The settling time is 0.4 s rounded down to whole 128-sample chunks, e.g. 153600
            // samples at 384 kHz and 108928 at 272.4 kHz. The measurement spans whole periods: 40
            // for the short periods and 4 for 7680.
            const int settle = static_cast<int> (0.4 * rate) / 128 * 128;
            const int measure = periodSamples * (periodSamples < 1000 ? 40 : 4);

            std::vector<double> x (static_cast<size_t> (settle + measure)), y (x.size());
            for (size_t n = 0; n < x.size(); ++n)
                x[n] = amplitude * std::sin (2.0 * pi * static_cast<double> (n % static_cast<size_t> (periodSamples)) / periodSamples);
            for (size_t start = 0; start < x.size(); start += 128)
                clipper.process (x.data() + start, y.data() + start, static_cast<int> (std::min<size_t> (128, x.size() - start)), a30);

            Complex bin;
            // This is one DFT bin at f over whole periods. For y = A |H| sin(θ + φ) it sums to
            // (measure / 2) A |H| e^{jφ} (-j), so multiplying by j and 2 / measure and dividing by
            // A leaves H.
            for (int n = settle; n < settle + measure; ++n)
                bin += y[static_cast<size_t> (n)] * std::polar (1.0, -2.0 * pi * (n % periodSamples) / periodSamples);
            const Complex measured = Complex (0.0, 1.0) * bin * (2.0 / measure) / amplitude; // sin -> -j phasor

            const Complex expected = smallSignalResponse (f, rate);
            // The tolerance is relative to |H|, so gain and phase together must agree with the
            // model to about nine digits.
            EXPECT_NEAR (std::abs (measured - expected), 0.0, 1e-9 * std::abs (expected))
                << "measured " << measured << ", expected " << expected;
        }
    }
}

TEST (RcClipper, DenormalGuardFlushesTinyStates)
{
    RcClipper clipper = makeSettledClipper (384000.0);
    const double a30 = 1.0 - std::exp (-128.0 / (0.03 * 384000.0));
    // Only x[0] is 1e-200 and the rest is zero-initialised, so the input is a tiny impulse.
    double x[128] { 1e-200 }, out[128];
    clipper.process (x, out, 128, a30);
    // A nonzero out[1] shows the impulse still passes through the network within its own chunk.
    EXPECT_NE (out[1], 0.0);

    // On the following chunk of pure silence, the states left by the impulse must be flushed so
    // that every output is exactly zero.
    x[0] = 0.0;
    clipper.process (x, out, 128, a30);
    for (const double y : out)
        ASSERT_EQ (y, 0.0);
}
