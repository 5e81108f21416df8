#pragma once

#include "BandlimitedResampler.h"
#include "MinimumPhase.h"
#include "PartitionedConvolver.h"

#include <atomic>
#include <cstdint>

/*  The cabinet: the raw response as handed over, its preparation for the engine's rate and the two
    convolvers that run it.

    Preparation (setImpulseResponse, and again for every engine rate): each channel is resampled to
    the engine rate, made minimum phase, shortened under a half Kaiser window that ends at the raw
    length (at most 2048 taps) and loaded into its convolver, which restarts from silence. It takes
    milliseconds and runs on the caller's thread, never during a block; it allocates nothing.

    The stage runs both convolvers on every chunk and averages them; with the cabinet off it passes
    its input instead, while the convolvers keep running so that switching on continues the tail. */
class CabinetModule
{
public:
    static constexpr int maxResponseSamples = 16384;
    static constexpr int convolverTaps = 2048;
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

    /** The cabinet stage: in and out must not overlap. */
    void process (const double* in, double* out, int numSamples) noexcept;

    int getLength() const noexcept { return length; }
    double getEngineRate() const noexcept { return engineRate; }
    double getResponseRate() const noexcept { return responseRate; }
    const double* getPreparedResponse (int channel) const noexcept { return channel == 0 ? preparedLeft : preparedRight; }
    PartitionedConvolver& getConvolver (int channel) noexcept { return channel == 0 ? leftConvolver : rightConvolver; }

private:
    void prepareChannel (const double* raw, double* prepared, double ratio) noexcept;
    void applyWindow (double* prepared) const noexcept;

    static constexpr int stageBlock = 256;

    std::atomic<bool> enabled { true };
    std::int32_t length = convolverTaps;
    double engineRate = startupRate;
    double rawLeft[maxResponseSamples];
    double rawRight[maxResponseSamples];
    double responseRate = startupRate;
    double preparedLeft[maxResponseSamples];
    double preparedRight[maxResponseSamples];
    PartitionedConvolver leftConvolver;
    PartitionedConvolver rightConvolver;
    MinimumPhaseScratch minimumPhase;
    BandlimitedResampler resampler;
    double leftOut[stageBlock];
    double rightOut[stageBlock];
};
