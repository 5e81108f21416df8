/*
 * Tests the engine frame of Kelvorn through its getters and a few exposed members. It covers
 * parameter targets, how selectors round and saturate, splitting blocks into 16-sample chunks, the
 * 12-step task rotation in which task 0 applies inputs, the 30 ms fade-in, the 10 ms glides,
 * bypass, the oversampling factor per rate, processing without allocation, and how non-finite or
 * huge input is handled. The helpers build an engine, make seeded noise, run silent chunks and
 * repeat one glide step exactly, so most expectations can be checked bit for bit. Many tests run
 * two engines that differ in one input or call pattern and require identical output.
 */
#include "AllocationCounter.h"
#include "FadeRamp.h"
#include "Kelvorn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Casts the factory result to the concrete engine so tests can reach members such as ampModeFilter
// and dynamics; the unique_ptr then owns it.
std::unique_ptr<Kelvorn> makeEngine()
{
    return std::unique_ptr<Kelvorn> (static_cast<Kelvorn*> (createEngine()));
}

// The generator is seeded, so a given seed yields the same samples on every run, and engines being
// compared can be fed identical vectors.
std::vector<float> noise (size_t n, unsigned seed, float amplitude = 0.3f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (random);
    return v;
}

/** Runs whole 16-sample chunks of silence, enough to advance the task rotation. */
void runChunks (Kelvorn& engine, int chunks)
{
    // The block is both input and output, so after the first call later chunks are fed the
    // previous output rather than fresh zeros.
    std::vector<float> block (16, 0.0f);
    for (int i = 0; i < chunks; ++i)
        engine.process (block.data(), block.data(), 16);
}

// Repeats one glide step of a smoothed value: move the fraction `coefficient` of the way to the
// target, then add and subtract 1e-10. With current 0, target 1 and the 10 ms coefficient at 48
// kHz, 1 - exp(-1/30) ≈ 0.0328, one step gives about 0.0328.
double glided (double current, double target, double coefficient)
{
    double next = (target - current) * coefficient + current;
    // The add-then-subtract rounds away any part far below 1e-10. It keeps the same operation
    // order as the engine, so callers can compare with EXPECT_EQ instead of a tolerance.
    next += 1e-10;
    next -= 1e-10;
    return next;
}
} // namespace

// A new engine reports version 1.0.4, boost off, activity 1, 48 kHz with 8x oversampling, fade-in
// from gain 0, and task counter 0.
TEST (EngineFrame, FreshEngineState)
{
    auto engine = makeEngine();
    const auto version = engine->getDSPVersion();
    EXPECT_EQ (version.major, 1);
    EXPECT_EQ (version.minor, 0);
    EXPECT_EQ (version.revision, 4);
    EXPECT_EQ (engine->getBoostState(), 0);
    EXPECT_EQ (engine->getActivityState(), 1);
    EXPECT_EQ (engine->getSampleRate(), 48000.0);
    EXPECT_EQ (engine->getOversamplingFactor(), 8);
    EXPECT_EQ (engine->getFadeState(), Kelvorn::FadeState::FadingIn);
    EXPECT_EQ (engine->getFadeGain(), 0.0);
    EXPECT_EQ (engine->getTaskCounter(), 0);

    // Targets already reflect the default inputs; every glided value still starts at 0.
    EXPECT_EQ (engine->getEnable().target, 1.0);
    EXPECT_DOUBLE_EQ (engine->getDrive().target, 0.5);
    // Level 0.5 gives -12 dB, about 0.251; the gain-stage target equals what boostLevel 0 gives in
    // TargetFormulas.
    EXPECT_DOUBLE_EQ (engine->getOutputLevel().target, std::pow (10.0, -12.0 / 20.0));
    EXPECT_DOUBLE_EQ (engine->getGainStageLevel().target, std::pow (10.0, -18.0 / 20.0));
    EXPECT_EQ (engine->getBlend().target, 1.0);
    EXPECT_EQ (engine->getGainStageWeights().bypass.target, 1.0);
    EXPECT_EQ (engine->getDynamicsWeights().type2.target, 1.0);
    EXPECT_EQ (engine->getToneWeights().type2.target, 1.0);
    // Only targets are filled at construction; currents start at 0, so the first chunks glide up
    // from silence.
    for (const auto* value : { &engine->getEnable(), &engine->getDrive(), &engine->getOutputLevel(), &engine->getBlend() })
        EXPECT_EQ (value->current, 0.0);
}

// Each case sets one input on a fresh engine, runs the parameter task directly with
// updateParameters, and reads one smoothed value's target through a member-function pointer.
TEST (EngineFrame, TargetFormulas)
{
    struct Case
    {
        int index;
        double value;
        const SmoothedValue& (Kelvorn::*smoothed)() const noexcept;
        double expected;
    };
    // Drive maps 0.5 to 0.5 and 1 to 5, clamps above 1 and floors at 0.01 from 0 down. Boost level
    // spans -18 dB, 0 dB and +6 dB at 0, 0.5 and 1, then clamps. Level spans -24, -12 and +6 dB,
    // so its two halves cover 12 and 18 dB. Blend passes through unclamped, negative values
    // included.
    const Case cases[] = {
        { EngineInput::gain, 0.5, &Kelvorn::getDrive, 0.5 },
        { EngineInput::gain, 1.0, &Kelvorn::getDrive, 5.0 },
        { EngineInput::gain, 1.2, &Kelvorn::getDrive, 5.0 },
        { EngineInput::gain, -0.3, &Kelvorn::getDrive, 0.01 },
        { EngineInput::gain, 0.0, &Kelvorn::getDrive, 0.01 },
        { EngineInput::boostLevel, 0.0, &Kelvorn::getGainStageLevel, std::pow (10.0, -18.0 / 20.0) },
        { EngineInput::boostLevel, 0.5, &Kelvorn::getGainStageLevel, 1.0 },
        { EngineInput::boostLevel, 1.0, &Kelvorn::getGainStageLevel, std::pow (10.0, 6.0 / 20.0) },
        { EngineInput::boostLevel, 7.0, &Kelvorn::getGainStageLevel, std::pow (10.0, 6.0 / 20.0) },
        { EngineInput::level, 0.0, &Kelvorn::getOutputLevel, std::pow (10.0, -24.0 / 20.0) },
        { EngineInput::level, 0.5, &Kelvorn::getOutputLevel, std::pow (10.0, -12.0 / 20.0) },
        { EngineInput::level, 1.0, &Kelvorn::getOutputLevel, std::pow (10.0, 6.0 / 20.0) },
        { EngineInput::blendLevel, 1.3, &Kelvorn::getBlend, 1.3 },
        { EngineInput::blendLevel, -0.2, &Kelvorn::getBlend, -0.2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "index " << c.index << " value " << c.value);
        auto engine = makeEngine();
        engine->setParameter (c.index, c.value);
        engine->updateParameters();
        // The tolerance is relative, 1e-14 of the expected value, so small and large targets are
        // held to the same number of bits.
        EXPECT_NEAR (((*engine).*c.smoothed)().target, c.expected, 1e-14 * std::abs (c.expected));
    }
}

// Boost enable counts as on from exactly 0.5, and getBoostState then reports 2.
TEST (EngineFrame, FlagsAndSelectorsRound)
{
    auto engine = makeEngine();
    engine->setParameter (EngineInput::boostEnable, 0.5);
    EXPECT_EQ (engine->getBoostState(), 2);
    engine->setParameter (EngineInput::boostEnable, 0.4999);
    EXPECT_EQ (engine->getBoostState(), 0);

    struct Case
    {
        double sent;
        int stored;
    };
    // The stored values match floor(x + 0.5): ties go up, so 1.5 becomes 2 but -0.5 becomes 0, and
    // -0.51 becomes -1.
    for (const auto& c : { Case { 1.49, 1 }, Case { 1.5, 2 }, Case { 0.0, 0 }, Case { -0.5, 0 }, Case { -0.51, -1 }, Case { 3.7, 4 } })
    {
        SCOPED_TRACE (c.sent);
        for (int index : { EngineInput::gainType, EngineInput::dynamicsType, EngineInput::eqType, EngineInput::ampMode })
        {
            engine->setParameter (index, c.sent);
            EXPECT_EQ (engine->getStoredSelector (index), c.stored);
        }
    }
}

// Selector inputs beyond the int32 range, infinities included, clamp to the nearer end.
// 2147483647.5 would round to 2^31, so it stores the maximum.
TEST (EngineFrame, SelectorsBeyond32BitsSaturate)
{
    // What no 32-bit integer holds stays out of range on the same side; NaN counts as below.
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    struct Case
    {
        double sent;
        std::int32_t stored;
    };
    const Case cases[] = {
        { 2147483646.6, highest },  { 2147483647.49, highest }, { 2147483647.5, highest }, { 3.0e9, highest },
        { 1.0e300, highest },       { std::numeric_limits<double>::infinity(), highest },
        { -2147483648.5, lowest },  { -2147483649.0, lowest },  { -1.0e300, lowest },
        { -std::numeric_limits<double>::infinity(), lowest },  { std::numeric_limits<double>::quiet_NaN(), lowest },
    };

    auto engine = makeEngine();
    engine->setParameter (EngineInput::boostEnable, 1.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sent);
        for (int index : { EngineInput::gainType, EngineInput::dynamicsType, EngineInput::eqType, EngineInput::ampMode })
        {
            engine->setParameter (index, c.sent);
            EXPECT_EQ (engine->getStoredSelector (index), c.stored);
        }

        // Unknown selections fall back to the middle type, the plain amp path and activity 1.
        engine->updateParameters();
        engine->ampModeFilter.updateAmpModeFilters();
        // Every out-of-range selector, at either end and for NaN, gives type1 weight 1, amp-mode
        // filter weight 0 and activity 1.
        EXPECT_EQ (engine->getGainStageWeights().type1.target, 1.0);
        EXPECT_EQ (engine->getDynamicsWeights().type1.target, 1.0);
        EXPECT_EQ (engine->getToneWeights().type1.target, 1.0);
        EXPECT_EQ (engine->ampModeFilter.getWeightTarget (0), 1.0);
        EXPECT_EQ (engine->getActivityState(), 1);
    }
}

// With boost off the gain stage is bypassed whatever its selector. With boost on, 0 to 2 pick
// type0 to type2, and 3 and -1 fall back to type1.
TEST (EngineFrame, SelectorWeights)
{
    struct Case
    {
        bool boost;
        double selector;
        double bypass, type0, type1, type2;
    };
    const Case cases[] = {
        { false, 0.0, 1, 0, 0, 0 }, { false, 2.0, 1, 0, 0, 0 }, { true, 0.0, 0, 1, 0, 0 },
        { true, 1.0, 0, 0, 1, 0 },  { true, 2.0, 0, 0, 0, 1 },  { true, 3.0, 0, 0, 1, 0 },
        { true, -1.0, 0, 0, 1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "boost " << c.boost << " selector " << c.selector);
        auto engine = makeEngine();
        engine->setParameter (EngineInput::boostEnable, c.boost ? 1.0 : 0.0);
        for (int index : { EngineInput::gainType, EngineInput::dynamicsType, EngineInput::eqType })
            engine->setParameter (index, c.selector);
        engine->updateParameters();

        const auto& gain = engine->getGainStageWeights();
        EXPECT_EQ (gain.bypass.target, c.bypass);
        EXPECT_EQ (gain.type0.target, c.type0);
        EXPECT_EQ (gain.type1.target, c.type1);
        EXPECT_EQ (gain.type2.target, c.type2);

        // Dynamics and tone follow the same rule, without a bypass.
        const double any0 = c.selector == 0.0 ? 1 : 0, any2 = c.selector == 2.0 ? 1 : 0;
        for (const auto* group : { &engine->getDynamicsWeights().type0, &engine->getToneWeights().type0 })
            EXPECT_EQ (group->target, any0);
        EXPECT_EQ (engine->getDynamicsWeights().type1.target, 1 - any0 - any2);
        EXPECT_EQ (engine->getToneWeights().type1.target, 1 - any0 - any2);
        EXPECT_EQ (engine->getDynamicsWeights().type2.target, any2);
        EXPECT_EQ (engine->getToneWeights().type2.target, any2);
    }
}

// Indices 4, 15, 19, -1 and 1000 are not inputs. Setting them to any value must leave the output
// and every stored selector equal to an untouched engine's.
TEST (EngineFrame, IgnoredIndicesChangeNothing)
{
    auto reference = makeEngine();
    auto probed = makeEngine();
    for (int index : { 4, 15, 19, -1, 1000 })
        for (double value : { 0.0, 0.75, 1.0, 3.0 })
            probed->setParameter (index, value);

    const auto input = noise (4000, 1);
    std::vector<float> a (input.size()), b (input.size());
    reference->process (input.data(), a.data(), static_cast<int> (input.size()));
    probed->process (input.data(), b.data(), static_cast<int> (input.size()));
    EXPECT_EQ (a, b);
    for (int index : { EngineInput::gainType, EngineInput::dynamicsType, EngineInput::eqType, EngineInput::ampMode })
        EXPECT_EQ (probed->getStoredSelector (index), reference->getStoredSelector (index));
}

TEST (EngineFrame, ChunkingOfABlock)
{
    // Splitting 40 samples by hand into 16 + 16 + 8 must match one call with the whole block.
    auto whole = makeEngine();
    // Each 40-sample call is chunked inside the engine; matching output and task counters show
    // that its split advances state exactly as three separate calls of 16, 16 and 8 do.
    auto split = makeEngine();
    for (auto* engine : { whole.get(), split.get() })
    {
        engine->setParameter (EngineInput::boostEnable, 1.0);
        engine->setParameter (EngineInput::gain, 0.8);
    }

    // 50 blocks of 40 samples give each engine 150 chunks, so the rotation wraps several times
    // during the comparison.
    const auto input = noise (40 * 50, 2);
    std::vector<float> a (input.size()), b (input.size());
    for (size_t start = 0; start < input.size(); start += 40)
    {
        whole->process (input.data() + start, a.data() + start, 40);
        split->process (input.data() + start, b.data() + start, 16);
        split->process (input.data() + start + 16, b.data() + start + 16, 16);
        split->process (input.data() + start + 32, b.data() + start + 32, 8);
    }
    EXPECT_EQ (a, b);
    EXPECT_EQ (whole->getTaskCounter(), split->getTaskCounter());
}

TEST (EngineFrame, ProcessInPlaceAndInDoubleAgree)
{
    auto separate = makeEngine();
    auto inPlace = makeEngine();
    auto doubles = makeEngine();

    // One engine writes to a separate buffer, one works in place and one uses the double path.
    // Lengths 1, 17, 333 and 649 exercise chunk remainders.
    const auto input = noise (1000, 3);
    std::vector<float> a (input.size());
    std::vector<float> b = input;
    std::vector<double> din (input.begin(), input.end()), dout (input.size());

    for (const int n : { 1, 17, 333, 649 })
    {
        // Each start is the sum of the earlier lengths (0, 1, 18 = 1 + 17, 351 = 18 + 333), so the
        // four calls cover all 1000 samples without gaps.
        const int start = n == 1 ? 0 : n == 17 ? 1 : n == 333 ? 18 : 351;
        separate->process (input.data() + start, a.data() + start, n);
        inPlace->process (b.data() + start, b.data() + start, n);
        doubles->processDouble (din.data() + start, dout.data() + start, n);
    }
    EXPECT_EQ (a, b);
    // The double path must equal the float path once its output is rounded to float.
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], static_cast<float> (dout[i])) << "sample " << i;

    // Zero or negative counts do nothing.
    const int counter = separate->getTaskCounter();
    separate->process (input.data(), a.data(), 0);
    separate->process (input.data(), a.data(), -5);
    EXPECT_EQ (separate->getTaskCounter(), counter);
}

TEST (EngineFrame, FadeRampRisesOver30Milliseconds)
{
    // 30 ms is 1440 samples here; rounding in the summed steps puts unity one sample later.
    FadeRamp ramp;
    // silence then start begins the ramp from gain 0.
    ramp.silence();
    ramp.start();
    std::vector<double> ones (1600, 1.0);
    // The rate is passed on every call, so the step 1 / (0.03 fs) comes from the rate given at
    // that moment.
    for (size_t start = 0; start < ones.size(); start += 16)
        ramp.apply (ones.data() + start, 16, 48000.0);

    const double step = 1.0 / 1440.0;
    double expected = 0.0;
    size_t firstUnity = 0;
    // The step is added before the sample is scaled, as the ramp does, so sample 0 already carries
    // 1/1440. Adding 1/1440 in double leaves the sum just under 1 after 1440 steps, and it reaches
    // 1 on the 1441st sample.
    for (size_t i = 0; i < ones.size(); ++i)
    {
        if (expected < 1.0)
        {
            expected += step;
            if (expected >= 1.0)
            {
                expected = 1.0;
                firstUnity = i;
            }
        }
        ASSERT_EQ (ones[i], expected) << "sample " << i;
    }
    EXPECT_EQ (firstUnity, 1440u);
    EXPECT_NEAR (ones[0], 1.0 / 1440.0, 1e-18);
    EXPECT_LT (ones[1439], 1.0);
    EXPECT_EQ (ramp.getState(), FadeRamp::State::Steady);
}

TEST (EngineFrame, EngineFadeStateFollowsProcessedSamples)
{
    auto engine = makeEngine();
    // 90 chunks of 16 are 1440 samples, one short of unity, so the gain is within 1e-9 of 1 but
    // the state is still FadingIn.
    runChunks (*engine, 90); // 1440 samples
    EXPECT_EQ (engine->getFadeState(), Kelvorn::FadeState::FadingIn);
    EXPECT_LT (engine->getFadeGain(), 1.0);
    EXPECT_GT (engine->getFadeGain(), 1.0 - 1e-9);

    std::vector<float> one (1, 0.0f);
    // One more sample brings the gain to exactly 1 and the state to Steady.
    engine->process (one.data(), one.data(), 1);
    EXPECT_EQ (engine->getFadeState(), Kelvorn::FadeState::Steady);
    EXPECT_EQ (engine->getFadeGain(), 1.0);

    // At other rates the ramp still lasts 30 ms: the step follows the rate.
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        int samplesToUnity = 0;
        // Counts the samples the same summed ramp needs. At 44100, 96000 and 192000 Hz that is
        // about 1323, 2880 and 5760 samples, give or take one for rounding.
        for (double gain = 0.0; gain < 1.0; gain += 1.0 / (0.03 * rate))
            ++samplesToUnity;

        auto other = makeEngine();
        // The rate is set before any processing, so the whole fade runs with the new step.
        other->setSampleRate (rate);
        std::vector<float> block (static_cast<size_t> (samplesToUnity - 1), 0.0f);
        other->process (block.data(), block.data(), samplesToUnity - 1);
        EXPECT_EQ (other->getFadeState(), Kelvorn::FadeState::FadingIn);
        other->process (one.data(), one.data(), 1);
        EXPECT_EQ (other->getFadeState(), Kelvorn::FadeState::Steady);
        EXPECT_NEAR (samplesToUnity, 0.03 * rate, 1.0);
    }
}

TEST (EngineFrame, TaskRotationAndParameterTask)
{
    // The counter cycles through 12 tasks, one per chunk. Task 0 copies inputs to targets, and the
    // counter starts at 0.
    auto engine = makeEngine();
    // The rotation starts at the parameter task, so the very first chunk picks up new inputs.
    engine->setParameter (EngineInput::gain, 1.0);
    EXPECT_DOUBLE_EQ (engine->getDrive().target, 0.5);
    runChunks (*engine, 1);
    EXPECT_EQ (engine->getDrive().target, 5.0);
    EXPECT_EQ (engine->getTaskCounter(), 1);

    std::vector<int> visited;
    for (int i = 0; i < 13; ++i)
    {
        visited.push_back (engine->getTaskCounter());
        runChunks (*engine, 1);
    }
    // One chunk per step advances the counter 1 to 11, then wraps to 0.
    EXPECT_EQ (visited, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1 }));

    // Nothing reaches the targets between two parameter tasks.
    ASSERT_EQ (engine->getTaskCounter(), 2);
    engine->setParameter (EngineInput::gain, 0.0);
    runChunks (*engine, 9); // counters 2..10
    EXPECT_EQ (engine->getDrive().target, 5.0);
    runChunks (*engine, 1); // counter 11
    EXPECT_EQ (engine->getDrive().target, 5.0);
    runChunks (*engine, 1); // counter 0
    // Gain 0 reaches the drive target as its 0.01 floor once task 0 runs.
    EXPECT_EQ (engine->getDrive().target, 0.01);
}

TEST (EngineFrame, LevelChangeArrivesAtTaskZeroThenGlides)
{
    auto engine = makeEngine();
    // 2400 chunks is a multiple of 12, so the counter is back at 0, and the level has settled at
    // 10^(-12/20) ≈ 0.2512.
    runChunks (*engine, 12 * 200); // settle at the default level
    ASSERT_EQ (engine->getTaskCounter(), 0);
    const double settled = std::pow (10.0, -12.0 / 20.0);
    EXPECT_NEAR (engine->getOutputLevel().current, settled, 1e-12);

    // Five chunks run tasks 0 to 4, so the level change arrives just after a parameter task has
    // passed.
    runChunks (*engine, 5);
    engine->setParameter (EngineInput::level, 1.0);
    double current = engine->getOutputLevel().current;
    // One 10 ms glide step per 16-sample chunk: 1 - exp(-16/480) ≈ 0.0328.
    const double a10 = 1.0 - std::exp (16.0 / (-0.01 * 48000.0));

    // Chunks until the next task 0 still glide towards the old target.
    for (int chunk = 5; chunk < 12; ++chunk)
    {
        runChunks (*engine, 1);
        current = glided (current, settled, a10);
        EXPECT_EQ (engine->getOutputLevel().current, current);
    }
    // The glide precedes the task within a chunk, so the new target shows one chunk later.
    const double target = std::pow (10.0, 6.0 / 20.0);
    // This chunk runs task 0. The glide still moves toward the old target first, and the task then
    // sets the new target, 10^(6/20) ≈ 1.995.
    runChunks (*engine, 1);
    current = glided (current, settled, a10);
    EXPECT_EQ (engine->getOutputLevel().current, current);
    EXPECT_NEAR (engine->getOutputLevel().target, target, 1e-15);
    for (int chunk = 0; chunk < 30; ++chunk)
    {
        runChunks (*engine, 1);
        current = glided (current, engine->getOutputLevel().target, a10);
        ASSERT_EQ (engine->getOutputLevel().current, current) << "chunk " << chunk;
    }
    // About 10 ms: after 30 chunks of 16 samples (10 ms), 1 - 1/e of the way.
    const double progress = (current - settled) / (target - settled);
    EXPECT_NEAR (progress, 1.0 - std::exp (-1.0), 1e-9);
}

TEST (EngineFrame, DisabledEnginePassesInputExactly)
{
    auto engine = makeEngine();
    engine->setParameter (EngineInput::boostEnable, 1.0);
    engine->setParameter (EngineInput::gain, 1.0);
    const auto input = noise (48000, 4);
    std::vector<float> out (input.size());
    // The first 4800 samples run with boost and full gain, so the processed path differs clearly
    // from the input.
    engine->process (input.data(), out.data(), 4800);

    engine->setParameter (EngineInput::enable, 0.0);
    // Activity drops to 0 as soon as the flag is set, without waiting for the parameter task.
    EXPECT_EQ (engine->getActivityState(), 0);

    // The bypass fade steps once per chunk and only starts after the parameter task has seen the flag.
    double e = engine->getEnable().current;
    const double a10 = 1.0 - std::exp (-16.0 / (0.01 * 48000.0));
    int chunk = 0;
    // Until the counter wraps to 0, each chunk keeps gliding the enable value toward 1, as the
    // test's own model reproduces.
    while (engine->getTaskCounter() != 0)
    {
        engine->process (input.data(), out.data(), 16);
        e = glided (e, 1.0, a10);
        ++chunk;
    }
    EXPECT_EQ (engine->getEnable().current, e);
    // From then on each chunk moves the enable value a10 of the way to 0; after these 30 chunks
    // about exp(-1) of it remains.
    for (int i = 0; i < 30; ++i)
    {
        engine->process (input.data(), out.data(), 16);
        e = glided (e, 0.0, a10);
        ASSERT_EQ (engine->getEnable().current, e);
    }

    // The guard quantises the decaying value to steps of 1e-10's last bit, so it settles a few
    // steps above 0; against any audible input sample that is nothing, and the input comes out bit for bit.
    engine->process (input.data(), out.data(), static_cast<int> (input.size()));
    engine->process (input.data(), out.data(), static_cast<int> (input.size()));
    ASSERT_LT (engine->getEnable().current, 1e-24);
    engine->process (input.data(), out.data(), static_cast<int> (input.size()));
    EXPECT_EQ (out, input);
}

TEST (EngineFrame, ActivityStateGatedByEnableAndSelector)
{
    auto engine = makeEngine();
    EXPECT_EQ (engine->getActivityState(), 1);
    // Dynamics type 3 is out of range and falls back, so activity stays 1; only the enable flag
    // pulls it to 0.
    engine->setParameter (EngineInput::dynamicsType, 3.0);
    EXPECT_EQ (engine->getActivityState(), 1);
    // Enable, like boost enable, counts as on from exactly 0.5.
    engine->setParameter (EngineInput::enable, 0.4999);
    EXPECT_EQ (engine->getActivityState(), 0);
    engine->setParameter (EngineInput::enable, 0.5);
    EXPECT_EQ (engine->getActivityState(), 1);
}

TEST (EngineFrame, OversamplingThresholds)
{
    struct Case
    {
        double rate;
        int factor;
    };
    // The factor is 8 below 68100 Hz, 4 below 136200, 2 below 272400 and 1 from there up, with
    // each boundary rate taking the lower factor.
    const Case cases[] = { { 44100, 8 },  { 48000, 8 },  { 68099.9, 8 }, { 68100, 4 },  { 88200, 4 },
                           { 96000, 4 },  { 136199.9, 4 }, { 136200, 2 }, { 176400, 2 }, { 192000, 2 },
                           { 272399.9, 2 }, { 272400, 1 }, { 384000, 1 }, { 22050, 8 } };
    auto engine = makeEngine();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        engine->setSampleRate (c.rate);
        EXPECT_EQ (engine->getOversamplingFactor(), c.factor);
        // The rate is stored as given, without rounding to a standard rate.
        EXPECT_EQ (engine->getSampleRate(), c.rate);
    }
}

TEST (EngineFrame, SampleRateChangeKeepsFrameState)
{
    auto engine = makeEngine();
    runChunks (*engine, 37);
    const int counter = engine->getTaskCounter();
    const double fadeGain = engine->getFadeGain();
    const double drive = engine->getDrive().current;
    // Changing the rate keeps the task counter, the fade gain and the glided currents, so a rate
    // change mid-stream restarts neither the rotation nor the fade.
    engine->setSampleRate (96000.0);
    EXPECT_EQ (engine->getTaskCounter(), counter);
    EXPECT_EQ (engine->getFadeGain(), fadeGain);
    EXPECT_EQ (engine->getDrive().current, drive);
}

TEST (EngineFrame, ResetClearsCurrentsOnly)
{
    auto engine = makeEngine();
    engine->setParameter (EngineInput::level, 1.0);
    runChunks (*engine, 200);
    const double levelTarget = engine->getOutputLevel().target;
    const int counter = engine->getTaskCounter();
    // Reset zeroes the currents but keeps targets and the counter, and leaves the fade Steady
    // rather than starting a new fade-in.
    engine->reset();
    EXPECT_EQ (engine->getOutputLevel().current, 0.0);
    EXPECT_EQ (engine->getEnable().current, 0.0);
    EXPECT_EQ (engine->getOutputLevel().target, levelTarget);
    EXPECT_EQ (engine->getTaskCounter(), counter);
    EXPECT_EQ (engine->getFadeState(), Kelvorn::FadeState::Steady);
}

TEST (EngineFrame, NothingIsAllocatedAfterCreation)
{
    auto engine = makeEngine();
    const auto input = noise (4096, 5);
    std::vector<float> out (input.size());
    std::vector<float> response (3000, 0.0f);
    response[0] = 1.0f;
    response[10] = -0.5f;

    // Everything from here on must leave counter.count() at 0. That covers every index from -1 to
    // 19, two rate changes, loading a 3000-sample response tagged 48000 Hz while running at 44100,
    // and both processing calls.
    AllocationCounter counter;
    for (int index = -1; index <= 19; ++index)
        engine->setParameter (index, 0.7);
    engine->setParameter (EngineInput::boostEnable, 1.0);
    engine->setSampleRate (44100.0);
    engine->setImpulseResponse (response.data(), nullptr, static_cast<int> (response.size()), 48000.0);
    engine->process (input.data(), out.data(), static_cast<int> (input.size()));
    engine->setSampleRate (192000.0);
    engine->process (out.data(), out.data(), 333);
    (void) engine->getActivityState();
    (void) engine->getBoostState();
    EXPECT_EQ (counter.count(), 0u);
}

TEST (EngineFrame, UnclampedInputsFarOutOfRangeStayFiniteAndRecover)
{
    // Tone bands, blend and the dynamics controls are used unclamped (BASS 1.2 is +21 dB), but a
    // damaged preset can send anything: the sound must stay finite and come back afterwards.
    constexpr double pi = 3.14159265358979323846;
    // Seven inputs times six extreme values, each on a fresh boosted engine.
    for (const int index : { EngineInput::bass, EngineInput::eq1, EngineInput::eq2, EngineInput::treble,
                             EngineInput::blendLevel, EngineInput::dynamics1, EngineInput::dynamics2 })
        for (const double extreme : { 100.0, -100.0, 1e12, -1e12, 1e300, -1e300 })
        {
            SCOPED_TRACE (testing::Message() << "index " << index << " value " << extreme);
            auto engine = makeEngine();
            engine->setParameter (EngineInput::boostEnable, 1.0);
            // eqType is set to 0, 1 and 2 before any processing, so only the last value, 2,
            // reaches the parameter task.
            for (const double eqType : { 0.0, 1.0, 2.0 })
                engine->setParameter (EngineInput::eqType, eqType);
            std::vector<float> block (480);
            auto run = [&] (int blocks) {
                bool finite = true;
                for (int b = 0; b < blocks; ++b)
                {
                    for (size_t i = 0; i < block.size(); ++i)
                        block[i] = static_cast<float> (0.5 * std::sin (2.0 * pi * 110.0 * static_cast<double> (i) / 48000.0));
                    engine->process (block.data(), block.data(), static_cast<int> (block.size()));
                    for (const float x : block)
                        finite = finite && std::isfinite (x);
                }
                return finite;
            };

            engine->setParameter (index, extreme);
            // Ten blocks of 480 samples with the extreme value must stay finite throughout.
            EXPECT_TRUE (run (10));
            engine->setParameter (index, 0.5);
            // 200 blocks, 2 s at 48 kHz, let the glides and filters return toward normal before
            // the final block is judged.
            run (200);
            EXPECT_TRUE (run (1));
            float peak = 0.0f;
            for (const float x : block)
                peak = std::max (peak, std::abs (x));
            // The recovered peak must be audible yet bounded, between 1e-3 and 10.
            EXPECT_GT (peak, 1e-3f);
            EXPECT_LT (peak, 10.0f);
        }
}

TEST (EngineFrame, InputSamplesThatAreNoNumbersCountAsSilence)
{
    // The engine fed NaN or an infinity must sound exactly like one fed 0 there, processed or
    // bypassed, and from the very next sample on.
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float bad;
        bool enabled;
        bool inDouble;
    };
    // Cases cover NaN and both infinities, processed and bypassed, on both the float and the
    // double path.
    const Case cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), true, false }, { inf, true, false }, { -inf, true, false },
        { std::numeric_limits<float>::quiet_NaN(), false, false }, { inf, false, false },
        { std::numeric_limits<float>::quiet_NaN(), true, true },  { -inf, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bad << (c.enabled ? " processed" : " bypassed") << (c.inDouble ? " in double" : ""));
        auto faulty = makeEngine();
        auto clean = makeEngine();
        for (auto* engine : { faulty.get(), clean.get() })
        {
            engine->setParameter (EngineInput::enable, c.enabled ? 1.0 : 0.0);
            engine->setParameter (EngineInput::boostEnable, 1.0);
        }

        const auto signal = noise (48000, 7);
        std::vector<float> outFaulty (signal.size()), outClean (signal.size());
        for (size_t start = 0; start < signal.size(); start += 480)
        {
            std::vector<float> inFaulty (signal.begin() + static_cast<std::ptrdiff_t> (start), signal.begin() + static_cast<std::ptrdiff_t> (start + 480));
            auto inClean = inFaulty;
            // In the block starting at 4800, bad samples go at 0, at 17 and 18 inside the second
            // 16-sample chunk, and at 479, the last sample.
            if (start == 4800)
                for (const size_t at : { size_t { 0 }, size_t { 17 }, size_t { 18 }, size_t { 479 } })
                {
                    inFaulty[at] = c.bad;
                    // The clean engine gets 0 at the same positions, so equal output means a
                    // non-finite sample acts exactly as 0 would.
                    inClean[at] = 0.0f;
                }

            if (c.inDouble)
            {
                std::vector<double> a (inFaulty.begin(), inFaulty.end()), b (inClean.begin(), inClean.end()), outA (480), outB (480);
                faulty->processDouble (a.data(), outA.data(), 480);
                clean->processDouble (b.data(), outB.data(), 480);
                std::copy (outA.begin(), outA.end(), outFaulty.begin() + static_cast<std::ptrdiff_t> (start));
                std::copy (outB.begin(), outB.end(), outClean.begin() + static_cast<std::ptrdiff_t> (start));
            }
            else
            {
                faulty->process (inFaulty.data(), outFaulty.data() + start, 480);
                clean->process (inClean.data(), outClean.data() + start, 480);
            }
        }

        // memcmp compares bits, so even a zero of a different sign would fail.
        ASSERT_EQ (std::memcmp (outFaulty.data(), outClean.data(), outFaulty.size() * sizeof (float)), 0);
    }
}

TEST (EngineFrame, AStateGoneNonFiniteIsClearedWithinTheChunk)
{
    // Samples no float holds overflow the chain; what leaves the engine stays finite, and the next
    // block of ordinary input sounds again.
    for (const double huge : { 1e300, -1e300, 1e200 })
    {
        SCOPED_TRACE (huge);
        auto engine = makeEngine();
        engine->setParameter (EngineInput::boostEnable, 1.0);
        engine->setParameter (EngineInput::gain, 1.0);

        std::vector<double> in (480), out (480);
        const auto signal = noise (in.size(), 3);
        auto runBlock = [&] (double scale) {
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = static_cast<double> (signal[i]) * scale;
            engine->processDouble (in.data(), out.data(), static_cast<int> (in.size()));
            double peak = 0.0;
            for (const double x : out)
            {
                // Every output sample must fit in a float; a non-finite one fails here, and the
                // next line also records it as an infinite peak.
                EXPECT_TRUE (std::abs (x) <= std::numeric_limits<float>::max()) << x;
                peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : std::numeric_limits<double>::infinity();
            }
            return peak;
        };

        // 20 normal blocks, 9600 samples, fill the state before the overflow.
        for (int b = 0; b < 20; ++b)
            runBlock (1.0);
        // The noise peaks near 0.3, so dividing by 0.3 lifts the peaks to about `huge`, far beyond
        // the float range.
        runBlock (huge / 0.3);
        const double peakAfter = runBlock (1.0);
        EXPECT_GT (peakAfter, 1e-3);
        EXPECT_LT (peakAfter, 10.0);
    }
}

TEST (EngineFrame, AHugeFiniteInputSampleIsHeldAtTheLimit)
{
    // One sample near the float range amid a bass line: the output stays finite and bounded, and
    // half a second later it is the same as without the spike. Samples up to the limit
    // pass as they are.
    struct Case
    {
        float spike;
        std::vector<std::pair<int, double>> inputs;
    };
    const Case cases[] = {
        { 3.4e38f, {} },
        { -3.4e38f, {} },
        { 3.4e38f, { { EngineInput::boostEnable, 1.0 }, { EngineInput::gain, 1.0 }, { EngineInput::ampMode, 4.0 } } },
        { 3.4e38f, { { EngineInput::dynamicsType, 0.0 } } },
        { 3.4e38f, { { EngineInput::dynamicsType, 1.0 }, { EngineInput::eqType, 0.0 } } },
        { 3.4e38f, { { EngineInput::enable, 0.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.spike << ", case " << (&c - cases));
        auto spiked = makeEngine();
        auto plain = makeEngine();
        for (auto* engine : { spiked.get(), plain.get() })
            for (const auto& [index, value] : c.inputs)
                engine->setParameter (index, value);

        // The spike lands 0.5 s in plus 5 samples. That is 69 samples into a 128-sample block, so
        // not on a block edge.
        constexpr size_t spikeAt = 24000 + 5;
        // 570 blocks of 128 give 72960 samples, enough to cover 0.5 s after the spike.
        std::vector<float> in (128 * 570);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<float> (0.4 * std::sin (2.0 * 3.14159265358979323846 * 55.0 * static_cast<double> (i) / 48000.0));
        auto inSpiked = in;
        inSpiked[spikeAt] = c.spike;

        std::vector<float> outSpiked (in.size()), outPlain (in.size());
        for (size_t start = 0; start < in.size(); start += 128)
        {
            spiked->process (inSpiked.data() + start, outSpiked.data() + start, 128);
            plain->process (in.data() + start, outPlain.data() + start, 128);
        }

        float peak = 0.0f, differenceLater = 0.0f;
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (outSpiked[i])) << i;
            peak = std::max (peak, std::abs (outSpiked[i]));
            // The difference counts only from 24000 samples, 0.5 s, after the spike, and by then
            // it must be below 1e-6.
            if (i >= spikeAt + 24000)
                differenceLater = std::max (differenceLater, std::abs (outSpiked[i] - outPlain[i]));
        }
        // The largest output sample may not exceed Kelvorn::inputLimit.
        EXPECT_LE (peak, Kelvorn::inputLimit);
        EXPECT_LT (differenceLater, 1e-6f);
    }

    // Beyond the limit a sample sounds as the limit does; just inside it, as itself.
    auto render = [] (double sample) {
        auto engine = makeEngine();
        std::vector<double> in (480, 0.0), out (480);
        in[100] = sample;
        engine->processDouble (in.data(), out.data(), 480);
        return out;
    };
    // Samples beyond the limit on either side must give the same output as the limit itself.
    EXPECT_EQ (render (1e30), render (Kelvorn::inputLimit));
    EXPECT_EQ (render (-1e30), render (-Kelvorn::inputLimit));
    // The next double below the limit must sound different, so values inside it are not moved to
    // the limit.
    EXPECT_NE (render (std::nextafter (Kelvorn::inputLimit, 0.0)), render (Kelvorn::inputLimit));
}
