#pragma once

#include <atomic>

/** Five voicing paths summed by gliding weights; the mode only sets the weights. */
class AmpModeFilter
{
public:
    void setSampleRate (double sampleRate) noexcept;
    /** Any thread; takes effect at the next updateAmpModeFilters. */
    void setMode (int newMode) noexcept { mode.store (newMode); }
    int getMode() const noexcept { return mode.load(); }
    void updateAmpModeFilters() noexcept;
    void reset() noexcept;
    void process (const double* in, double* out, int numSamples) noexcept;

private:
    std::atomic<int> mode { 0 };
};
