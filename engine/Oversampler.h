#pragma once

/** Runs the gain stage at F times the base rate without any filtering: up-sampling inserts F - 1
    zeros after each sample (no gain correction), down-sampling keeps the first of every F results.
    Holds no state between chunks; its one array carries the driven chunk to the circuits. */
class Oversampler
{
public:
    static constexpr int maxFactor = 8;
    static constexpr int maxChunk = 16;
    static constexpr int maxSamples = maxFactor * maxChunk;

    void setFactor (int newFactor) noexcept { factor = newFactor; }
    int getFactor() const noexcept { return factor; }

    /** Writes clean[i] x drive at i x F and zeros between; returns the oversampled length F x m. */
    int upsample (const double* clean, int numSamples, double drive) noexcept;
    const double* getSamples() const noexcept { return samples; }

    /** out[i] = oversampled[i x F]; nothing else of `oversampled` is read. */
    void downsample (const double* oversampled, double* out, int numSamples) const noexcept;

    void reset() noexcept;

private:
    int factor = maxFactor;
    double samples[maxSamples] {};
};
