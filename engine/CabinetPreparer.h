#pragma once

#include "BandlimitedResampler.h"
#include "MinimumPhase.h"
#include "PreparedCabinet.h"

/*  Makes the convolvers' taps from a raw cabinet response for one engine rate. Per channel: move
    it to the engine rate (BandlimitedResampler), give it minimum phase (makeMinimumPhase), then
    taper it with the falling half of a Kaiser window that reaches its end at the raw sample count,
    2048 taps at most, and zero the rest. Resampling keeps a signal's amplitude, but an impulse
    response spread over twice the taps sums to twice the gain: the taps are therefore multiplied
    by response rate / engine rate, which keeps the cabinet equally loud at every rate and is
    exactly 1 when the rates agree.

    The scratch (resampled channel, resampler input, minimum-phase transform) is about 1.7 MB and
    is allocated with the object; the resampler's kernel is the process's (ResamplerKernel). One preparation takes
    milliseconds: never on the audio thread. */
class CabinetPreparer
{
public:
    CabinetPreparer() noexcept = default;
    CabinetPreparer (const CabinetPreparer&) = delete;
    CabinetPreparer& operator= (const CabinetPreparer&) = delete;

    /** Prepares `response` from its raw channels for `engineRate`. A rate the resampler cannot
        serve (ratio outside 1/12 .. 12) prepares silence; the raw channels stay. */
    void prepare (PreparedCabinet& response, double engineRate) noexcept;

private:
    void prepareChannel (const double* raw, int rawLength, double* prepared, double ratio) noexcept;

    double work[PreparedCabinet::maxResponseSamples];
    MinimumPhaseScratch minimumPhase;
    BandlimitedResampler resampler;
};

/** CabinetPreparer::prepare with the process's own preparer, for engines that prepare their
    responses themselves: one caller at a time, the others wait. Its scratch lives in static
    storage, so a process whose engines are handed prepared responses never touches it. */
void prepareWithProcessPreparer (PreparedCabinet& response, double engineRate) noexcept;
