/*
 * Turns the four band inputs and the rate into target biquads for a low shelf, a swept peak and a
 * high shelf; reset clears only section states and the enable gain.
 */
#include "SweepEq.h"

#include "EqSectionDesign.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

constexpr double peakRangeDb = 18.0;
/** log10 (40 Hz): EQ2 = 0 puts the peak at 40 Hz, 1 at 4 kHz. */
constexpr double lowestPeakLog10Hz = 1.6020599913279623;
/** The peak narrows from Q 0.1 at 0 dB to Q 1.414 at +-18 dB. */
constexpr double peakQSpan = 1.414 - 0.1;
} // namespace

SweepEq::SweepEq() noexcept { updateSweepEq(); }

void SweepEq::setBands (double newBass, double newEq1, double newEq2, double newTreble) noexcept
{
    bass = newBass;
    eq1 = newEq1;
    eq2 = newEq2;
    treble = newTreble;
}

void SweepEq::updateSweepEq() noexcept
{
    using namespace EqSectionDesign;

    // EQ1 = 0 gives -18 dB, 0.5 gives 0 dB and 1 gives +18 dB; the Q below then runs from 0.1 at 0
    // dB to 1.414 at either end.
    const double peakDb = 36.0 * eq1 - peakRangeDb;
    // EQ2 = 0.5 gives 10^(1 + 1.602) ≈ 400 Hz, the geometric middle of the sweep.
    const double peakHz = std::pow (10.0, 2.0 * eq2 + lowestPeakLog10Hz);
    const double peakQ = 0.1 + peakQSpan * std::abs (peakDb / peakRangeDb);

    targets[0] = lowShelf (bassShelfK / sampleRate, shelfQ, bandGainDb (bass));
    targets[1] = peak (pi * peakHz / sampleRate, peakQ, peakDb);
    targets[2] = highShelf (trebleShelfK / sampleRate, shelfQ, bandGainDb (treble));
}

void SweepEq::reset() noexcept
{
    enableGain = 0.0;
    for (auto& section : sections)
        section.clearStates();
}

