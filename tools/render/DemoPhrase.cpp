#include "DemoPhrase.h"

#include <cmath>
#include <cstdint>

namespace
{
struct Note
{
    double startSeconds;
    double frequencyHz;
    double velocity;
};

// E1, E1, G1, A1, then a slide up to D2 and back to E1 with a held last note.
constexpr Note phrase[] = {
    { 0.00, 41.203, 0.9 }, { 0.50, 41.203, 0.6 }, { 0.75, 48.999, 0.8 }, { 1.25, 55.000, 0.9 },
    { 1.75, 73.416, 0.8 }, { 2.25, 61.735, 0.7 }, { 2.50, 55.000, 0.7 }, { 3.00, 41.203, 1.0 },
};
constexpr double phraseSeconds = 4.2;

/** Deterministic white noise in -1..1 (a 32-bit LCG), so the demo is identical everywhere. */
struct NoiseSource
{
    std::uint32_t state = 0x4b454c56u;

    double next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double> (state) / 2147483648.0 - 1.0;
    }
};
} // namespace

std::vector<float> synthesiseDemoPhrase (double sampleRate)
{
    const auto total = static_cast<size_t> (phraseSeconds * sampleRate);
    std::vector<double> mix (total, 0.0);
    NoiseSource noise;

    const size_t numNotes = sizeof (phrase) / sizeof (phrase[0]);
    for (size_t n = 0; n < numNotes; ++n)
    {
        const auto& note = phrase[n];
        const auto start = static_cast<size_t> (note.startSeconds * sampleRate);
        const auto end = n + 1 < numNotes ? static_cast<size_t> (phrase[n + 1].startSeconds * sampleRate) : total;

        // Karplus-Strong: a delay line one period long, excited by low-passed noise (a finger
        // pluck, not a pick) and damped by a two-tap average in the loop.
        const double period = sampleRate / note.frequencyHz;
        const auto length = static_cast<size_t> (period);
        const double fraction = period - static_cast<double> (length);
        std::vector<double> line (length + 1, 0.0);
        double smoothed = 0.0;
        for (auto& sample : line)
        {
            smoothed += (noise.next() - smoothed) * 0.25;
            sample = smoothed * note.velocity;
        }

        size_t position = 0;
        double previous = 0.0;
        const double damping = 0.9985;
        for (size_t i = start; i < end; ++i)
        {
            const size_t next = (position + 1) % line.size();
            const double current = line[position] * (1.0 - fraction) + line[next] * fraction;
            const double fed = damping * 0.5 * (current + previous);
            previous = current;
            line[position] = fed;
            position = next;

            // A short release at the note's end avoids a click when the next note stops it.
            const double remaining = static_cast<double> (end - i) / sampleRate;
            const double release = remaining < 0.01 ? remaining / 0.01 : 1.0;
            mix[i] += current * release;
        }
    }

    std::vector<float> out (total);
    for (size_t i = 0; i < total; ++i)
        out[i] = static_cast<float> (0.5 * mix[i]);
    return out;
}
