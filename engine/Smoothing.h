#pragma once

#include <cmath>

/** Adding and removing 1e-10 flushes values that would otherwise decay into subnormals. */
inline void denormalGuard (double& x) noexcept
{
    x += 1e-10;
    x -= 1e-10;
}

/** One-pole coefficient for a glide of timeSeconds applied once per chunk of `samples`. */
inline double chunkGlideCoefficient (int samples, double timeSeconds, double sampleRate) noexcept
{
    return 1.0 - std::exp (-samples / (timeSeconds * sampleRate));
}

/** A control target and the value that glides towards it once per chunk. */
struct SmoothedValue
{
    double target = 0.0;
    double current = 0.0;

    void glide (double coefficient) noexcept { current = (target - current) * coefficient + current; }

    void glideGuarded (double coefficient) noexcept
    {
        glide (coefficient);
        denormalGuard (current);
    }
};
