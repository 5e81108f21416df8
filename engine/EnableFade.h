#pragma once

/** A module's on/off flag and the gain that fades its processed signal in and out against its
    input. The flag is always set on; the gain starts at 0, so every module fades in once. */
struct EnableFade
{
    bool on = true;
    double gain = 0.0;

    /** Once per chunk with the module's 30 ms coefficient; no denormal guard, the gain tends to 0 or 1. */
    void glide (double coefficient) noexcept { gain = ((on ? 1.0 : 0.0) - gain) * coefficient + gain; }

    /** processed where the module is on, its input where it is off. */
    double mix (double processed, double input) const noexcept { return processed * gain + input * (1.0 - gain); }
};
