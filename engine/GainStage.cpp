#include "GainStage.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int maxChunk = 16;
} // namespace

void GainStage::setRate (double newSampleRate, int oversamplingFactor) noexcept
{
    for (int type = 1; type < 3; ++type)
    {
        if (! circuits[type].running)
        {
            bringBack (type);
            circuits[type].stoppedAt = history.now();
        }
    }
    history.restart();
    highPassHistory.restart();

    sampleRate = newSampleRate;
    factor = oversamplingFactor;
    circuits[0].neverStops = false; // the hard clipper has no memory to rebuild

    const double circuitRate = oversamplingFactor * newSampleRate;
    shaper.setRate (circuitRate);
    rcClipper.setRate (circuitRate);
}

void GainStage::setWarmup (CircuitActivity& circuit, double decayPerSample) noexcept
{
    // Loud, driven input leaves HP2 with states near 1e4; the replay still lands within 1e-12.
    circuit.warmupSamples = replaySamples (decayPerSample, factor, historySize, maxChunk);
    circuit.neverStops = circuit.warmupSamples == 0;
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
    {
        circuit.running = false;
        circuit.stoppedAt = 0;
    }
}

void GainStage::bringBack (int type) noexcept
{
    auto& circuit = circuits[type];
    const std::int64_t now = history.now();
    if (type == 0 || now == circuit.stoppedAt)
        return;

    const std::int64_t start = history.replayStart (circuit.stoppedAt, circuit.warmupSamples);
    if (type == 1)
    {
        if (start != circuit.stoppedAt)
            shaper.clearLoopState();
        for (auto index = start; index < now; ++index)
            shaper.advance (history[index], factor);
    }
    else
    {
        if (start != circuit.stoppedAt)
            rcClipper.clearLoopState();
        const double current = rcClipper.getHighPassState();
        rcClipper.setHighPassState (highPassHistory[start]);
        for (auto index = start; index < now; ++index)
            rcClipper.advance (history[index], factor);
        rcClipper.setHighPassState (current);
    }
}

void GainStage::process (const double* clean, double* out, int m, double drive,
                         const GainStageWeights& weights, SmoothedValue& level, double a10) noexcept
{
    // The driven samples the circuits see at the base-rate positions; the F - 1 between are zeros.
    double driven[maxChunk];
    for (int i = 0; i < m; ++i)
        driven[i] = clean[i] * drive;

    const SmoothedValue* typeWeights[3] = { &weights.type0, &weights.type1, &weights.type2 };
    for (int type = 0; type < 3; ++type)
    {
        auto& circuit = circuits[type];
        const bool wanted = runEveryType || circuit.neverStops || isInUse (*typeWeights[type]);
        if (wanted && ! circuit.running)
            bringBack (type);
        else if (! wanted && circuit.running)
            circuit.stoppedAt = history.now();
        circuit.running = wanted;
    }

    // The circuits fade at their own sample count and rate, which gives the base-rate 30 ms value.
    const double a30 = circuitGlide.get (factor * m, enableGlideSeconds, factor * sampleRate);
    // A stopped circuit adds nothing to the mix.
    double type0Out[maxChunk], type1Out[maxChunk], type2Out[maxChunk];
    double highPassBefore[maxChunk];

    if (circuits[2].running)
        rcClipper.processKept (driven, type2Out, m, factor, a30, highPassBefore);
    else
    {
        rcClipper.enable.glide (a30);
        rcClipper.trackHighPass (driven, m, highPassBefore);
        std::fill (type2Out, type2Out + m, 0.0);
    }

    if (circuits[1].running)
        shaper.processKept (driven, type1Out, m, factor, a30);
    else
    {
        shaper.enable.glide (a30);
        std::fill (type1Out, type1Out + m, 0.0);
    }

    // No memory: only the kept positions need computing.
    if (circuits[0].running)
        hardClipper.process (driven, type0Out, m, a30);
    else
    {
        hardClipper.enable.glide (a30);
        std::fill (type0Out, type0Out + m, 0.0);
    }

    history.push (driven, m);
    highPassHistory.push (highPassBefore, m);

    const double w0 = weights.type0.current;
    const double w1 = weights.type1.current;
    const double w2 = weights.type2.current;
    level.glide (a10);
    const double bypass = weights.bypass.current;
    for (int i = 0; i < m; ++i)
    {
        const double mixed = w2 * type2Out[i] + w1 * type1Out[i] + w0 * type0Out[i];
        out[i] = mixed * level.current + clean[i] * bypass;
    }
}
