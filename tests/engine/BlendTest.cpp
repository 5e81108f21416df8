/*
 * Tests applyBlend, which mixes a tone path and a clean path by a SmoothedValue that glides once
 * per chunk, and then the same blend inside a Kelvorn engine made by createEngine. The unit tests
 * drive applyBlend in 16-sample chunks and check the settled mix, the exact clean pass at zero and
 * the per-chunk glide. The engine tests compare rendered outputs of engines that differ only in
 * their settings.
 */
#include "Blend.h"
#include "EngineInputs.h"
#include "Kelvorn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
std::vector<double> noise (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> dist (-0.5, 0.5);
    std::vector<double> v (n);
    for (auto& x : v)
        x = dist (random);
    return v;
}
} // namespace

TEST (Blend, SettlesOnTheMixOfToneAndClean)
{
    struct Case
    {
        double target, toneShare;
    };
    const auto tone = noise (16, 1);
    const auto clean = noise (16, 2);
    // Per-chunk glide coefficient for a 10 ms time constant at 48000 Hz: 1 - exp(-16 / 480), about
    // 0.0328.
    const double a10 = 1.0 - std::exp (-16.0 / (0.01 * 48000.0));

    // Targets outside 0..1 are not clamped: 1.3 gives 1.3 tone - 0.3 clean, and -0.5 gives -0.5
    // tone + 1.5 clean.
    for (const auto& c : { Case { 0.0, 0.0 }, Case { 1.0, 1.0 }, Case { 0.4, 0.4 }, Case { 1.3, 1.3 }, Case { -0.5, -0.5 } })
    {
        SCOPED_TRACE (c.target);
        SmoothedValue blend;
        blend.target = c.target;
        double out[16];
        // After 1000 chunks the remaining distance is (1 - a10)^1000, about exp(-33.3), far below
        // the 1e-14 tolerance.
        for (int chunk = 0; chunk < 1000; ++chunk)
            applyBlend (tone.data(), clean.data(), out, 16, blend, a10);

        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR (out[i], c.toneShare * tone[i] + (1.0 - c.toneShare) * clean[i], 1e-14);
    }
}

TEST (Blend, AtZeroTheCleanSignalPassesExactly)
{
    const auto tone = noise (16, 3);
    const auto clean = noise (16, 4);
    SmoothedValue blend; // target and current 0, as after reset with BLENDL 0
    double out[16];
    // The glide coefficient does not matter here, since current already equals target.
    applyBlend (tone.data(), clean.data(), out, 16, blend, 0.03);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (out[i], clean[i]);
}

TEST (Blend, GlidesOncePerChunkWithTheDenormalGuard)
{
    const double a10 = 1.0 - std::exp (-16.0 / (0.01 * 48000.0));
    const auto tone = noise (16, 5);
    const auto clean = noise (16, 6);
    double out[16];

    SmoothedValue blend;
    blend.target = 1.0;
    for (int chunk = 1; chunk <= 50; ++chunk)
    {
        applyBlend (tone.data(), clean.data(), out, 16, blend, a10);
        // current moves before the chunk is mixed, so after chunk k it is 1 - (1 - a10)^k; chunk 1
        // already mixes in about 0.0328 of tone.
        const double expected = 1.0 - std::pow (1.0 - a10, chunk);
        ASSERT_NEAR (blend.current, expected, 1e-12) << chunk;
        // Constant over the chunk.
        EXPECT_NEAR (out[15], tone[15] * expected + clean[15] * (1.0 - expected), 1e-12);
    }

    // A value decaying towards 0 is flushed instead of turning subnormal.
    blend.target = 0.0;
    // 1e-300 is still a normal double, so the guard zeroes values before they come near the
    // subnormal range.
    blend.current = 1e-300;
    applyBlend (tone.data(), clean.data(), out, 16, blend, a10);
    EXPECT_EQ (blend.current, 0.0);
}

// Through the whole engine, with the gain stage and the cabinet neutral.
namespace
{
std::unique_ptr<Kelvorn> makeEngine (double blendLevel, double bass, double treble, int eqType, int dynamicsType)
{
    // createEngine returns the interface type; the cast reaches Kelvorn's processDouble and
    // setParameter with EngineInput indices.
    std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
    engine->setParameter (EngineInput::boostEnable, 0.0);
    engine->setParameter (EngineInput::cabinetEnable, 0.0);
    engine->setParameter (EngineInput::blendLevel, blendLevel);
    engine->setParameter (EngineInput::bass, bass);
    engine->setParameter (EngineInput::treble, treble);
    engine->setParameter (EngineInput::eqType, eqType);
    engine->setParameter (EngineInput::dynamicsType, dynamicsType);
    return engine;
}

std::vector<double> render (Kelvorn& engine, const std::vector<double>& in)
{
    std::vector<double> out (in.size());
    engine.processDouble (in.data(), out.data(), static_cast<int> (in.size()));
    return out;
}
} // namespace

TEST (BlendInEngine, ZeroPlaysTheCleanSignalWhateverToneAndDynamicsDo)
{
    // The factory's default blend of 1 rules the first chunk; from there the blend decays to
    // exactly 0 (the denormal guard flushes it) within about 1700 chunks.
    const auto in = noise (48000, 7);
    // Samples from 32000 on start after 2000 chunks of 16, past the roughly 27200 samples the
    // blend takes to reach 0.
    const auto tail = [] (std::vector<double> v) { return std::vector<double> (v.begin() + 32000, v.end()); };
    // Settings a and b differ in bass, treble, eqType and dynamicsType but share blend 0.
    const auto a = makeEngine (0.0, 0.0, 1.0, 2, 2);
    const auto b = makeEngine (0.0, 1.0, 0.0, 0, 0);
    EXPECT_EQ (tail (render (*a, in)), tail (render (*b, in)));

    // With the tone in, the same two settings sound different.
    const auto c = makeEngine (1.0, 0.0, 1.0, 2, 2);
    const auto d = makeEngine (1.0, 1.0, 0.0, 0, 0);
    EXPECT_NE (tail (render (*c, in)), tail (render (*d, in)));
}

TEST (BlendInEngine, BeyondOneExtrapolatesAwayFromTheCleanSignal)
{
    // Everything after the blend is linear, so out(1.3) = 1.3 out(1) - 0.3 out(0) once settled.
    const auto in = noise (48000, 8);
    const auto atZero = render (*makeEngine (0.0, 0.9, 0.2, 1, 2), in);
    const auto atOne = render (*makeEngine (1.0, 0.9, 0.2, 1, 2), in);
    const auto beyond = render (*makeEngine (1.3, 0.9, 0.2, 1, 2), in);

    // From sample 24000 on (1500 chunks) the blend has settled at each engine's target.
    for (size_t i = 24000; i < in.size(); ++i)
        ASSERT_NEAR (beyond[i], 1.3 * atOne[i] - 0.3 * atZero[i], 1e-12) << i;
}
