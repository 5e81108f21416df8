#pragma once

#include <atomic>

/** The cabinet: raw and prepared responses and the convolvers that run them. */
class CabinetModule
{
public:
    CabinetModule();

    /** Any thread; read once per chunk. */
    void setEnabled (bool on) noexcept { enabled.store (on); }
    bool isEnabled() const noexcept { return enabled.load(); }

    void setEngineRate (double sampleRate) noexcept;
    void setImpulseResponse (const float* left, const float* right, int numSamples, double sampleRate) noexcept;
    void prepareImpulseResponse() noexcept;

    /** The cabinet stage: in and out must not overlap. */
    void process (const double* in, double* out, int numSamples) noexcept;

private:
    std::atomic<bool> enabled { true };
};
