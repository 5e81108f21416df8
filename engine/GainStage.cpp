#include "GainStage.h"

#include <algorithm>
#include <cmath>

void GainStage::setRate (double newSampleRate, int oversamplingFactor) noexcept
{
    for (int type = 1; type < 3; ++type)
        circuits[type].catchUp (history.now(), [this, type] { bringBack (type); });

    sampleRate = newSampleRate;
    factor = oversamplingFactor;
    circuits[0].neverStops = false; // the hard clipper has no memory to rebuild

    const double circuitRate = oversamplingFactor * newSampleRate;
    shaper.setRate (circuitRate);
    rcClipper.setRate (circuitRate);

    // The rings hold the longest replay at this rate and a chunk: far less than the array at the
    // common rates, whose remaining pages then stay untouched. The warm-ups follow with the updates.
    const int longest = std::max (replaySamples (Shaper::decayPerSampleAt (circuitRate), factor, historySize, maxChunk),
                                  replaySamples (RcClipper::decayPerSampleAt (circuitRate), factor, historySize, maxChunk));
    history.setLength (longest + maxChunk);
    highPassHistory.setLength (longest + maxChunk);
}

void GainStage::setWarmup (ReplayActivity& circuit, double decayPerSample) noexcept
{
    // Loud, driven input leaves HP2 with states near 1e4; the replay still lands within 1e-12.
    circuit.setWarmup (replaySamples (decayPerSample, factor, history.getLength(), maxChunk));
}

void GainStage::updateShaper() noexcept
{
    shaper.updateShaper();
    setWarmup (circuits[1], shaper.decayPerSample());
}

void GainStage::updateRcClipper() noexcept
{
    rcClipper.updateRcClipper();
    rcClipper.prepareTracking (factor);
    setWarmup (circuits[2], rcClipper.decayPerSample());
}

void GainStage::enableCircuits() noexcept
{
    hardClipper.enable.on = true;
    shaper.enable.on = true;
    rcClipper.enable.on = true;
}

void GainStage::reset() noexcept
{
    hardClipper.reset();
    shaper.reset();
    rcClipper.reset();
    history.clear();
    highPassHistory.clear();
    for (auto& circuit : circuits)
        circuit.reset (false);
}

