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
} // namespace

AmpModeFilter::AmpModeFilter() noexcept { updateAmpModeFilters(); }

void AmpModeFilter::setSampleRate (double newRate) noexcept
{
    for (const int path : { 1, 3, 4 })
        activity[path].catchUp (history.now(), [this, path] { bringBack (path); });
    history.restart();
    sampleRate = newRate;
}

void AmpModeFilter::setWarmup (int path, double decayPerSample) noexcept
{
    activity[path].setWarmup (replaySamples (decayPerSample, 1, historySize, maxChunk));
}

void AmpModeFilter::updateAmpModeFilters() noexcept
{
    setLowPass (sections[0], lowPass1K / sampleRate, lowPass1Q);
    setLowPass (sections[1], lowPass2K / sampleRate, lowPass2Q);
    setPeak (sections[2], bumpK / sampleRate, bumpQ, plus6dB);
    setFirstOrderHighShelf (sections[3], shelfK / sampleRate, plus6dB);

    setWarmup (1, std::max (slowerPole (sections[0].c1, sections[0].c2), slowerPole (sections[1].c1, sections[1].c2)));
    setWarmup (3, std::max (slowerPole (sections[2].c1, sections[2].c2), std::abs (sections[3].c1)));
    setWarmup (4, scoopDecayPerSample);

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

