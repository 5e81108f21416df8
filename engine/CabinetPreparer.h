#pragma once

#include "BandlimitedResampler.h"
#include "MinimumPhase.h"
#include "PreparedCabinet.h"

/*  Turns a raw cabinet response into the taps the convolvers run at one engine rate: each channel
    is resampled to the engine rate, made minimum phase and shortened under a half Kaiser window
    that ends at the raw length (at most 2048 taps). The taps are scaled by response rate / engine
    rate, since resampling keeps the amplitude of a signal but changes how many taps an impulse
    response spreads over; so the cabinet sounds equally loud at every rate (at equal rates the
    factor is exactly 1).

    The scratch (resampler tables, minimum-phase transform) is about 4 MB and is allocated with
    the object. One preparation takes milliseconds: never on the audio thread. */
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
    void prepareChannel (const double* raw, double* prepared, double ratio) noexcept;

    double work[PreparedCabinet::maxResponseSamples];
    MinimumPhaseScratch minimumPhase;
    BandlimitedResampler resampler;
};
