#include "FourBandEq.h"

#include "EqSectionDesign.h"

#include <cmath>

namespace
{
// K numerators of the peaks: pi times 150 Hz and 400 Hz.
constexpr double lowMidK = 471.23889803846896;
constexpr double highMidK = 1256.6370614359173;

constexpr double bandRangeDb = 15.0;

/** The peaks narrow as they move away from flat: Q 0.1 at 0 dB up to 0.7071 at +-15 dB. */
double peakQ (double gainDb) noexcept { return 0.1 + 0.6071 * std::abs (gainDb / bandRangeDb); }
} // namespace

FourBandEq::FourBandEq() noexcept { updateFourBandEq(); }

void FourBandEq::setBands (double newBass, double newEq1, double newEq2, double newTreble) noexcept
{
    bass = newBass;
    eq1 = newEq1;
    eq2 = newEq2;
    treble = newTreble;
}

void FourBandEq::updateFourBandEq() noexcept
{
    using namespace EqSectionDesign;

    const double lowMidDb = bandGainDb (eq1);
    const double highMidDb = bandGainDb (eq2);

    targets[0] = lowShelf (bassShelfK / sampleRate, shelfQ, bandGainDb (bass));
    targets[1] = peak (lowMidK / sampleRate, peakQ (lowMidDb), lowMidDb);
    targets[2] = peak (highMidK / sampleRate, peakQ (highMidDb), highMidDb);
    targets[3] = highShelf (trebleShelfK / sampleRate, shelfQ, bandGainDb (treble));
}

void FourBandEq::reset() noexcept
{
    enableGain = 0.0;
    for (auto& section : sections)
        section.clearStates();
}

