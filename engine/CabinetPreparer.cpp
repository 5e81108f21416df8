#include "CabinetPreparer.h"

#include "KaiserBessel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <mutex>

namespace
{
constexpr int taps = PreparedCabinet::convolverTaps;

// Half Kaiser window (beta 6) from tap 0 (weight 1) to tap length - 1 (weight 1 / I0(6)), times
// the level correction; the length is the raw sample count, whatever the resampling made of it.
void applyWindow (double* prepared, int windowLength, double gain) noexcept
{
    if (windowLength == 1)
    {
        prepared[0] *= gain;
        std::fill (prepared + 1, prepared + taps, 0.0);
        return;
    }

    for (int i = 0; i < windowLength; ++i)
    {
        const double position = static_cast<double> (i) / (windowLength - 1);
        prepared[i] *= besselI0 (kaiserBeta * std::sqrt (1.0 - position * position)) / kaiserPeak;
        if (gain != 1.0)
            prepared[i] *= gain;
    }
    std::fill (prepared + windowLength, prepared + taps, 0.0);
}
} // namespace

void CabinetPreparer::prepare (PreparedCabinet& response, double engineRate) noexcept
{
    const double ratio = engineRate / response.responseRate;
    const bool servable = ratio >= BandlimitedResampler::lowestRatio && ratio <= BandlimitedResampler::highestRatio;
    const double gain = servable ? response.responseRate / engineRate : 1.0;

    response.length = std::max (0, std::min (response.length, static_cast<std::int32_t> (taps)));
    const int windowLength = response.length;

    prepareChannel (response.rawLeft, response.rawLength, response.preparedLeft, ratio);
    applyWindow (response.preparedLeft, windowLength, gain);

    // The processor hands over one channel twice; identical input prepares identically.
    if (response.rawChannelsEqual)
    {
        std::copy (std::begin (response.preparedLeft), std::end (response.preparedLeft), response.preparedRight);
    }
    else
    {
        prepareChannel (response.rawRight, response.rawLength, response.preparedRight, ratio);
        applyWindow (response.preparedRight, windowLength, gain);
    }
    response.engineRate = engineRate;
}

void CabinetPreparer::prepareChannel (const double* raw, int rawLength, double* prepared, double ratio) noexcept
{
    // Past the kept samples a response's arrays hold leftovers: the resampler reads zeros there.
    resampler.resetStream();
    int used = 0;
    const int produced = resampleImpulseResponse (resampler, raw, &used, work, ratio, rawLength);
    std::fill (work + std::max (produced, 0), work + PreparedCabinet::maxResponseSamples, 0.0);
    makeMinimumPhase (minimumPhase, work);
    std::copy (work, work + taps, prepared);
}

void prepareWithProcessPreparer (PreparedCabinet& response, double engineRate) noexcept
{
    static std::mutex busy;
    static CabinetPreparer preparer;

    const std::lock_guard<std::mutex> lock (busy);
    preparer.prepare (response, engineRate);
}
