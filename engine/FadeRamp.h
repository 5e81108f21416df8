#pragma once

#include <cstdint>

/** A new engine's output rises linearly from silence over 30 ms, then stays at unity. */
class FadeRamp
{
public:
    static constexpr double fadeSeconds = 0.03;

    enum class State : std::int32_t
    {
        Silent = 0,   // processed output is zero
        FadingIn = 1, // linear ramp up
        Steady = 3
    };

    void silence() noexcept
    {
        state = State::Silent;
        gain = 0.0;
    }

    void start() noexcept { state = State::FadingIn; }

    State getState() const noexcept { return state; }
    double getGain() const noexcept { return gain; }

    /** Multiplies the chunk by the ramp; the sample that reaches unity already uses exactly 1. */
    void apply (double* samples, int numSamples, double sampleRate) noexcept
    {
        const double step = 1.0 / (fadeSeconds * sampleRate);
        for (int i = 0; i < numSamples; ++i)
        {
            if (state == State::FadingIn)
            {
                gain += step;
                if (gain >= 1.0)
                {
                    gain = 1.0;
                    state = State::Steady;
                }
            }
            samples[i] *= gain;
        }
    }

private:
    State state = State::Silent;
    double gain = 0.0;
};
