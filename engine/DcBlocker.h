#pragma once

/** 10 Hz high-pass at the head of the chain; its output is the chunk's clean signal. */
class DcBlocker
{
public:
    void updateCoefficients (double sampleRate) noexcept;
    void process (const double* in, double* out, int numSamples) noexcept;
    void reset() noexcept;
};
