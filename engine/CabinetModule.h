#pragma once

#include "CabinetPreparer.h"
#include "PartitionedConvolver.h"
#include "PreparedCabinet.h"

#include <atomic>
#include <cstdint>

/*  The cabinet: the response it holds (raw and prepared, PreparedCabinet) and the two convolvers
    that run it.

    A response arrives either raw (setImpulseResponse, and again for every engine rate), and is
    then prepared on the caller's thread with the process's preparer, which takes milliseconds; or
    prepared elsewhere (install), which only copies it in. A module that is only ever handed
    prepared responses thus carries no preparation scratch, and every module starts from the same
    impulse, prepared once per process. Either way the convolvers are loaded and restart from
    silence, never during a block, and nothing is allocated.

    The stage averages the left and the right convolver. When both hold the same taps, as they do
    for every response the processor hands over, one convolver runs and its output is averaged
    with itself, which is the same number. With the cabinet off the stage passes its input, while
    the convolvers keep running so that switching on continues the tail. */
class CabinetModule
{
public:
    static constexpr int maxResponseSamples = PreparedCabinet::maxResponseSamples;
    static constexpr int convolverTaps = PreparedCabinet::convolverTaps;
    static constexpr double startupRate = 48000.0;

    /** Holds a unit impulse at 48000 Hz, 2048 samples long; the owner prepares it with its rate. */
    CabinetModule() noexcept;
    CabinetModule (const CabinetModule&) = delete;
    CabinetModule& operator= (const CabinetModule&) = delete;

    /** Any thread; read once per chunk. */
    void setEnabled (bool on) noexcept { enabled.store (on); }
    bool isEnabled() const noexcept { return enabled.load(); }

    void setEngineRate (double sampleRate) noexcept { engineRate = sampleRate; }
    /** right may be null (then left serves both); numSamples <= 0 gives silence, more than 16384
        are cut, samples that are not finite count as 0. Prepares at once. */
    void setImpulseResponse (const float* left, const float* right, int numSamples, double sampleRate) noexcept;
    /** Prepares both channels from the raw response for the engine rate and loads the convolvers. */
    void prepareImpulseResponse() noexcept;
    /** Takes a response prepared elsewhere, with its rate as the engine rate, and loads the
        convolvers: what setImpulseResponse would leave, without the preparation. */
    void install (const PreparedCabinet& prepared) noexcept;
    /** Loads the convolvers with 2048 taps each (restarting from silence). */
    void loadTaps (const double* left, const double* right) noexcept;

    /** The cabinet stage: in and out must not overlap. */
    void process (const double* in, double* out, int numSamples) noexcept;
    /** Asks for what the convolvers will use over the next numSamples (PartitionedConvolver::prefetchBlock). */
    void prefetchBlock (int numSamples) const noexcept
    {
        leftConvolver.prefetchBlock (numSamples);
        if (! convolveOnce)
            rightConvolver.prefetchBlock (numSamples);
    }

    int getLength() const noexcept { return response.length; }
    double getEngineRate() const noexcept { return engineRate; }
    double getResponseRate() const noexcept { return response.responseRate; }
    const PreparedCabinet& getResponse() const noexcept { return response; }
    const double* getPreparedResponse (int channel) const noexcept { return channel == 0 ? response.preparedLeft : response.preparedRight; }
    bool runsOneConvolver() const noexcept { return convolveOnce; }

private:
    void loadPreparedTaps() noexcept;

    static constexpr int stageBlock = 256;

    std::atomic<bool> enabled { true };
    double engineRate = startupRate;
    bool holdsStartupImpulse = true;
    bool convolveOnce = true;
    PreparedCabinet response;
    PartitionedConvolver leftConvolver;
    PartitionedConvolver rightConvolver;
    double leftOut[stageBlock];
    double rightOut[stageBlock];
};
