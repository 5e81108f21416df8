/*
 * Holds one cabinet response and runs it through the convolvers in 256-sample stages. Responses
 * reach the convolvers either by preparing the raw channels here or by copying a prepared response
 * in. Both paths end in loadTaps.
 */
#include "CabinetModule.h"

#include "CopySamples.h"

#include <algorithm>
#include <cstring>

namespace
{
// What every new engine runs: the impulse it starts from, prepared once per process.
const PreparedCabinet& startupResponse() noexcept
{
    // A function-local static is built once, on first use, even when several threads ask at the
    // same time.
    struct Startup
    {
        Startup() noexcept
        {
            response.setStartupImpulse();
            prepareWithProcessPreparer (response, CabinetModule::startupRate);
        }
        PreparedCabinet response;
    };
    static const Startup startup;
    return startup.response;
}
} // namespace

CabinetModule::CabinetModule() noexcept
{
    response.setStartupImpulse();
}

void CabinetModule::setImpulseResponse (const float* left, const float* right, int numSamples, double sampleRate) noexcept
{
    response.setRaw (left, right, numSamples, sampleRate);
    // From here on prepareImpulseResponse must prepare this raw response rather than copy the
    // startup one.
    holdsStartupImpulse = false;
    prepareImpulseResponse();
}

void CabinetModule::prepareImpulseResponse() noexcept
{
    // Only the untouched startup impulse at 48000 Hz can reuse the copy prepared once for the
    // process.
    if (holdsStartupImpulse && engineRate == startupRate)
        response.copyFrom (startupResponse());
    else
        prepareWithProcessPreparer (response, engineRate);
    loadPreparedTaps();
}

void CabinetModule::install (const PreparedCabinet& prepared) noexcept
{
    response.copyFrom (prepared);
    engineRate = prepared.engineRate;
    holdsStartupImpulse = false;
    loadPreparedTaps();
}

void CabinetModule::loadPreparedTaps() noexcept
{
    loadTaps (response.preparedLeft, response.preparedRight);
}

void CabinetModule::loadTaps (const double* left, const double* right) noexcept
{
    // The comparison is bytewise, so taps that differ only in the sign of a zero still load two
    // convolvers.
    convolveOnce = std::memcmp (left, right, convolverTaps * sizeof (double)) == 0;
    leftConvolver.loadImpulse (left, convolverTaps);
    if (! convolveOnce)
        rightConvolver.loadImpulse (right, convolverTaps);
}

void CabinetModule::process (const double* in, double* out, int numSamples) noexcept
{
    // Read once per call, so every stage of one block sees the same setting.
    const bool on = enabled.load();
    for (int start = 0; start < numSamples; start += stageBlock)
    {
        const int m = std::min (stageBlock, numSamples - start);
        // Equal taps: the average of the two outputs is the left one, exactly.
        if (convolveOnce)
        {
            // When off, the convolver still runs into scratch so its tail continues, and the input
            // is copied through.
            leftConvolver.process (in + start, on ? out + start : leftOut, m);
            if (! on)
                copySamples (out + start, in + start, m);
            continue;
        }

        leftConvolver.process (in + start, leftOut, m);
        rightConvolver.process (in + start, rightOut, m);
        if (on)
            for (int i = 0; i < m; ++i)
                out[start + i] = (leftOut[i] + rightOut[i]) * 0.5;
        else
            copySamples (out + start, in + start, m);
    }
}
