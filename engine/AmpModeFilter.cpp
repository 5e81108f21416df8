#include "AmpModeFilter.h"

#include <algorithm>
#include <cmath>

namespace
{

// K numerators (pi times the corner frequency) and Q of the four sections.
constexpr double lowPass1K = 14433.756730217327; // about 4594 Hz
constexpr double lowPass1Q = 1.57;
constexpr double lowPass2K = 19219.40016801003;  // about 6118 Hz
constexpr double lowPass2Q = 0.985;
constexpr double bumpK = 188.49555921538757;     // 60 Hz
constexpr double bumpQ = 0.7071;
constexpr double shelfK = 6283.185307179586;     // 2000 Hz
constexpr double plus6dB = 1.9952623149688797;

void setLowPass (BiquadSection& section, double K, double Q) noexcept
{
    const double KK = K * K;
    const double D = 1.0 + K / Q + KK;
    section.setCoefficients (-2.0 * (KK - 1.0) / D, -(1.0 - K / Q + KK) / D, KK / D, 2.0 * KK / D, KK / D);
}

void setPeak (BiquadSection& section, double K, double Q, double A) noexcept
{
    const double KK = K * K;
    const double D = 1.0 + K / Q + KK;
    section.setCoefficients (-2.0 * (KK - 1.0) / D, -(1.0 - K / Q + KK) / D,
                             (1.0 + A * K / Q + KK) / D, 2.0 * (KK - 1.0) / D, (1.0 - A * K / Q + KK) / D);
}

/** First order, gain 1 at 0 Hz and A at half the sample rate. */
void setFirstOrderHighShelf (BiquadSection& section, double K, double A) noexcept
{
    section.setCoefficients ((1.0 - K) / (1.0 + K), 0.0, (K + A) / (1.0 + K), (K - A) / (1.0 + K), 0.0);
}

/** The four sections' coefficients at a rate; their states are left as they are. */
void designSections (BiquadSection* sections, double rate) noexcept
{
    setLowPass (sections[0], lowPass1K / rate, lowPass1Q);
    setLowPass (sections[1], lowPass2K / rate, lowPass2Q);
    setPeak (sections[2], bumpK / rate, bumpQ, plus6dB);
    setFirstOrderHighShelf (sections[3], shelfK / rate, plus6dB);
}
} // namespace

double AmpModeFilter::decayPerSample (const BiquadSection* designed, int path) noexcept
{
    if (path == 1)
        return std::max (slowerPole (designed[0].c1, designed[0].c2), slowerPole (designed[1].c1, designed[1].c2));
    if (path == 3)
        return std::max (slowerPole (designed[2].c1, designed[2].c2), std::abs (designed[3].c1));
    return scoopDecayPerSample;
}

AmpModeFilter::AmpModeFilter() noexcept { updateAmpModeFilters(); }

void AmpModeFilter::setSampleRate (double newRate) noexcept
{
    for (const int path : { 1, 3, 4 })
        activity[path].catchUp (history.now(), [this, path] { bringBack (path); });
    sampleRate = newRate;

    // The ring holds the longest replay at this rate and a chunk (see GainStage::setRate); the
    // warm-ups follow with the update.
    BiquadSection designed[numSections];
    designSections (designed, newRate);
    int longest = 0;
    for (const int path : { 1, 3, 4 })
        longest = std::max (longest, replaySamples (decayPerSample (designed, path), 1, historySize, maxChunk));
    history.setLength (longest + maxChunk);
}

void AmpModeFilter::updateAmpModeFilters() noexcept
{
    designSections (sections, sampleRate);
    for (const int path : { 1, 3, 4 })
        activity[path].setWarmup (replaySamples (decayPerSample (sections, path), 1, history.getLength(), maxChunk));

    // Each mode carries its own level: x1 for "none" up to x5 for mode 4.
    for (auto& target : weightTargets)
        target = 0.0;

    const std::int32_t m = mode.load();
    if (m >= 1 && m <= 4)
        weightTargets[m] = static_cast<double> (m + 1);
    else
        weightTargets[0] = 1.0;
}

void AmpModeFilter::reset() noexcept
{
    for (auto& weight : weights)
        weight = 0.0;
    for (auto& section : sections)
        section.clearStates();
    x1 = x2 = x3 = x4 = 0.0;
    y1 = y2 = y3 = y4 = 0.0;
    history.clear();
    for (auto& path : activity)
        path.reset (true);
}

