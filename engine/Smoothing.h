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

/** chunkGlideCoefficient remembered for the last arguments, so that steady chunks skip the exp. */
class ChunkGlide
{
public:
    double get (int samples, double timeSeconds, double sampleRate) noexcept
    {
        if (samples != lastSamples || timeSeconds != lastSeconds || sampleRate != lastRate)
        {
            lastSamples = samples;
            lastSeconds = timeSeconds;
            lastRate = sampleRate;
            value = chunkGlideCoefficient (samples, timeSeconds, sampleRate);
        }
        return value;
    }

private:
    int lastSamples = 0;
    double lastSeconds = 0.0;
    double lastRate = 0.0;
    double value = 0.0;
};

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

/** A mix weight this small keeps whatever it weighs at least 1e13 times below full scale, so its
    section may skip the type it weighs. */
constexpr double idleWeight = 1e-13;

inline bool isInUse (double target, double current) noexcept
{
    return target != 0.0 || std::abs (current) > idleWeight;
}

inline bool isInUse (const SmoothedValue& weight) noexcept { return isInUse (weight.target, weight.current); }
