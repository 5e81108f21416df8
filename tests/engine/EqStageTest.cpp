/*
 * Checks EqStage, which mixes three tone filters (band split, sweep, four band) by per-type
 * weights, both on its own and inside the Kelvorn engine. The direct tests set four band values,
 * call each update method, then run chunks through process. They compare the output with
 * stand-alone filters, the coefficient and enable-gain paths with a closed-form one-pole glide,
 * and the state after reset with what reset must keep and clear. The engine tests run two engines
 * side by side on one sine probe. They check at which task counter value a treble change first
 * becomes audible, and that a new sample rate recomputes targets while leaving the running
 * sections alone.
 */
#include "EngineInputs.h"
#include "EqStage.h"
#include "Kelvorn.h"
#include "SineProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Seeded Mersenne Twister noise, uniform in [-0.5, 0.5), so each test sees the same input on every
// run and a failing chunk can be reproduced.
std::vector<double> noise (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> dist (-0.5, 0.5);
    std::vector<double> v (n);
    for (auto& x : v)
        x = dist (random);
    return v;
}

// Only the current field of each type's weight is set; the first test expects the stage to
// multiply by exactly these values, with no gliding.
ToneWeights makeWeights (double w0, double w1, double w2)
{
    ToneWeights weights;
    weights.type0.current = w0;
    weights.type1.current = w1;
    weights.type2.current = w2;
    return weights;
}
} // namespace

TEST (EqStage, SumsTheThreeTypesByTheirWeights)
{
    EqStage stage;
    // All three update methods are called after setBands. The stand-alone filters below get the
    // same four values and their own update call, so their coefficients match the stage's from the
    // first chunk.
    stage.setBands (0.9, 0.2, 0.7, 0.1);
    stage.updateFourBandEq();
    stage.updateSweepEq();
    stage.updateBandSplitFilter();

    BandSplitFilter bandSplit;
    SweepEq sweep;
    FourBandEq fourBand;
    bandSplit.setBands (0.9, 0.2, 0.7, 0.1);
    sweep.setBands (0.9, 0.2, 0.7, 0.1);
    fourBand.setBands (0.9, 0.2, 0.7, 0.1);
    bandSplit.updateBandSplitFilter();
    sweep.updateSweepEq();
    fourBand.updateFourBandEq();

    // Every type runs on every chunk, whatever the weights; the types are 0 band split, 1 sweep, 2 four band.
    const ToneWeights weights[] = { makeWeights (1.0, 0.0, 0.0), makeWeights (0.0, 1.0, 0.0),
                                    makeWeights (0.0, 0.0, 1.0), makeWeights (0.2, 0.5, 0.3) };
    // 6400 samples make 400 chunks of 16. The chunk index divided by 100 picks the weight set, so
    // each of the four sets is held for 100 chunks. For example, start = 1600 is chunk 100, which
    // uses set 1.
    const auto in = noise (16 * 400, 1);
    double out[16], t0[16], t1[16], t2[16];
    for (size_t start = 0; start < in.size(); start += 16)
    {
        const auto& w = weights[(start / 16 / 100) % 4];
        // Exact equality holds only if the stage runs each filter with the same arithmetic as the
        // lone filters and adds the three weighted products in the order type0, type1, type2.
        stage.process (in.data() + start, out, 16, w);
        // The reference filters also run on every chunk, so their states stay in step with the
        // stage's even while that type's weight is zero.
        bandSplit.process (in.data() + start, t0, 16);
        sweep.process (in.data() + start, t1, 16);
        fourBand.process (in.data() + start, t2, 16);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ (out[i], t0[i] * w.type0.current + t1[i] * w.type1.current + t2[i] * w.type2.current);
    }
}

TEST (EqStage, CoefficientsAndEnableGainsGlideWithTheChunk30msCoefficient)
{
    // Each case reads one coefficient of one section, its target and the filter's enable gain, so
    // the same glide check runs for all three types.
    struct Case
    {
        const char* type;
        std::function<double (const EqStage&)> coefficient; // one current coefficient
        std::function<double (const EqStage&)> target;
        std::function<double (const EqStage&)> enableGain;
    };
    const Case cases[] = {
        { "band split", [] (const EqStage& s) { return s.bandSplitFilter.getCurrentSection (1).b0; },
          [] (const EqStage& s) { return s.bandSplitFilter.getTargetSection (1).b0; },
          [] (const EqStage& s) { return s.bandSplitFilter.getEnableGain(); } },
        { "sweep", [] (const EqStage& s) { return s.sweepEq.getCurrentSection (1).c1; },
          [] (const EqStage& s) { return s.sweepEq.getTargetSection (1).c1; },
          [] (const EqStage& s) { return s.sweepEq.getEnableGain(); } },
        { "four band", [] (const EqStage& s) { return s.fourBandEq.getCurrentSection (3).b1; },
          [] (const EqStage& s) { return s.fourBandEq.getTargetSection (3).b1; },
          [] (const EqStage& s) { return s.fourBandEq.getEnableGain(); } },
    };

    // Two rates and two chunk lengths, one of them odd, show that the glide rate follows both fs
    // and chunk length rather than a fixed per-chunk step.
    for (const double sampleRate : { 48000.0, 96000.0 })
        for (const int chunkLength : { 16, 7 })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (::testing::Message() << c.type << " fs " << sampleRate << " chunk " << chunkLength);
                EqStage stage;
                stage.setSampleRate (sampleRate);
                stage.setBands (0.8, 0.9, 0.3, 0.95);
                stage.updateFourBandEq();
                stage.updateSweepEq();
                stage.updateBandSplitFilter();

                // The glide closes a fraction a30 of the remaining gap on each chunk. For 16
                // samples at 48000 Hz, a30 = 1 - exp(-16 / 1440), about 0.01105, so after k chunks
                // a fraction (1 - a30)^k of the gap remains.
                const double a30 = 1.0 - std::exp (-chunkLength / (0.03 * sampleRate));
                const double start = c.coefficient (stage);
                const double target = c.target (stage);
                // A fresh stage must not already sit at its target, or the glide would be
                // invisible.
                ASSERT_NE (start, target);

                // The same short noise chunk is fed every time; the coefficient path must not
                // depend on the signal.
                const auto in = noise (static_cast<size_t> (chunkLength), 2);
                double out[16];
                for (int chunk = 1; chunk <= 200; ++chunk)
                {
                    stage.process (in.data(), out, chunkLength, makeWeights (0.3, 0.3, 0.4));
                    const double decay = std::pow (1.0 - a30, chunk);
                    // The tolerance scales with the initial gap, so the check stays relative
                    // whatever the coefficient's size.
                    ASSERT_NEAR (c.coefficient (stage), target + (start - target) * decay, 1e-12 * std::abs (start - target)) << chunk;
                    // The enable gain starts at 0 and heads for 1 at the same rate, so after k
                    // chunks it equals 1 - (1 - a30)^k.
                    ASSERT_NEAR (c.enableGain (stage), 1.0 - decay, 1e-12) << chunk;
                }
            }
}

TEST (EqStage, ResetClearsSignalStateAndKeepsCoefficients)
{
    EqStage stage;
    stage.setBands (1.0, 0.2, 0.7, 1.0);
    stage.updateFourBandEq();
    stage.updateSweepEq();
    stage.updateBandSplitFilter();
    const auto in = noise (16 * 300, 3);
    double out[16];
    for (size_t start = 0; start < in.size(); start += 16)
        stage.process (in.data() + start, out, 16, makeWeights (0.3, 0.3, 0.4));

    // These values are read after 300 chunks of gliding, so a reset that restored or recomputed
    // coefficients would show up as a difference.
    const double fourBandC1 = stage.fourBandEq.getCurrentSection (0).c1;
    const double sweepB0 = stage.sweepEq.getCurrentSection (1).b0;
    const double bandSplitC2 = stage.bandSplitFilter.getCurrentSection (2).c2;
    stage.reset();

    // Reset sets the band split's bass and treble gains to 1 and every enable gain to 0, so output
    // comes back in through the enable glide.
    EXPECT_EQ (stage.bandSplitFilter.getBassGain(), 1.0);
    EXPECT_EQ (stage.bandSplitFilter.getTrebleGain(), 1.0);
    EXPECT_EQ (stage.bandSplitFilter.getEnableGain(), 0.0);
    EXPECT_EQ (stage.sweepEq.getEnableGain(), 0.0);
    EXPECT_EQ (stage.fourBandEq.getEnableGain(), 0.0);
    // Band split and sweep each have three sections and four band has four; each section's s1 and
    // s2 must be zero after reset.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (stage.bandSplitFilter.getCurrentSection (i).s1, 0.0);
        EXPECT_EQ (stage.bandSplitFilter.getCurrentSection (i).s2, 0.0);
        EXPECT_EQ (stage.sweepEq.getCurrentSection (i).s1, 0.0);
        EXPECT_EQ (stage.sweepEq.getCurrentSection (i).s2, 0.0);
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (stage.fourBandEq.getCurrentSection (i).s1, 0.0);
        EXPECT_EQ (stage.fourBandEq.getCurrentSection (i).s2, 0.0);
    }
    EXPECT_EQ (stage.fourBandEq.getCurrentSection (0).c1, fourBandC1);
    EXPECT_EQ (stage.sweepEq.getCurrentSection (1).b0, sweepB0);
    EXPECT_EQ (stage.bandSplitFilter.getCurrentSection (2).c2, bandSplitC2);
}

// Through the whole engine, with the gain stage and the cabinet neutral.
namespace
{
// Boost and cabinet are switched off so that only the chosen EQ type shapes the output. The
// factory result is cast to Kelvorn and owned by the unique_ptr.
std::unique_ptr<Kelvorn> makeNeutralEngine (int eqType)
{
    std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
    engine->setParameter (EngineInput::boostEnable, 0.0);
    engine->setParameter (EngineInput::cabinetEnable, 0.0);
    engine->setParameter (EngineInput::eqType, eqType);
    return engine;
}

// Fills one 16-sample chunk of the probe starting at absolute sample index start, so consecutive
// chunks continue one waveform with no phase jump.
void sineChunk (double* chunk, long start)
{
    for (int i = 0; i < 16; ++i)
        chunk[i] = SineProbe::probeSample (5000.0, 48000.0, start + i, 0.1);
}
} // namespace

TEST (EqStageInEngine, KnobReachesTheSoundAfterTheParameterTaskAndTheTypesTask)
{
    struct Case
    {
        int eqType, task;
    };
    // Each EQ type is paired with the task counter value whose chunk must have run after a
    // parameter task (counter 0) before the treble change may be heard.
    for (const auto& c : { Case { 0, 6 }, Case { 1, 5 }, Case { 2, 4 } })
        for (const int changeAt : { 0, 3, 5, 11 })
        {
            SCOPED_TRACE (::testing::Message() << "EQT " << c.eqType << " change at counter " << changeAt);
            // Two identical engines get the same input and only one of them receives the change,
            // so any difference in output comes from that change alone.
            auto reference = makeNeutralEngine (c.eqType);
            auto changed = makeNeutralEngine (c.eqType);

            double in[16], outReference[16], outChanged[16];
            long sample = 0;
            const auto step = [&] {
                sineChunk (in, sample);
                sample += 16;
                reference->processDouble (in, outReference, 16);
                changed->processDouble (in, outChanged, 16);
            };

            // Long enough for the unselected weights, which the factory's default EQT 2 moved for
            // one chunk, to be flushed to exactly 0.
            for (int chunk = 0; chunk < 2000 || changed->getTaskCounter() != changeAt; ++chunk)
                step();
            changed->setParameter (EngineInput::treble, 1.0);

            // Silent until the chunk that runs the type's task after a parameter task has passed.
            bool parameterTaskRan = false;
            bool typeTaskRan = false;
            // The counter is read before each step, so the chunk that runs the type's task is
            // itself still required to match the reference. Only chunks after it may differ.
            while (! typeTaskRan)
            {
                const int task = changed->getTaskCounter();
                parameterTaskRan = parameterTaskRan || task == 0;
                typeTaskRan = parameterTaskRan && task == c.task;
                step();
                for (int i = 0; i < 16; ++i)
                    ASSERT_EQ (outChanged[i], outReference[i]) << "task " << task << " sample " << i;
            }

            // This is the first chunk after the type's task, and the new treble setting must
            // already have reached the sound here.
            step();
            bool differs = false;
            for (int i = 0; i < 16; ++i)
                differs = differs || outChanged[i] != outReference[i];
            EXPECT_TRUE (differs);
        }
}

TEST (EqStageInEngine, NewSampleRateRecomputesTargetsAtOnceAndKeepsStates)
{
    auto engine = makeNeutralEngine (2);
    // These four knob values reappear, in the same order, in the fresh stage's setBands call
    // below.
    engine->setParameter (EngineInput::bass, 0.9);
    engine->setParameter (EngineInput::eq1, 0.1);
    engine->setParameter (EngineInput::eq2, 0.8);
    engine->setParameter (EngineInput::treble, 0.3);
    const auto in = noise (16 * 1000, 4);
    std::vector<double> out (in.size());
    // One long call leaves the sections with nonzero state, which is needed to tell whether the
    // rate change clears it.
    engine->processDouble (in.data(), out.data(), static_cast<int> (in.size()));

    // The engine's stage is read directly, so the targets it holds can be compared field by field.
    const EqStage& stage = engine->eqStage;
    const BiquadSection sweepBefore = stage.sweepEq.getCurrentSection (0);
    const BiquadSection fourBandBefore = stage.fourBandEq.getCurrentSection (2);
    const BiquadSection bandSplitBefore = stage.bandSplitFilter.getCurrentSection (0);
    ASSERT_NE (sweepBefore.s1, 0.0);

    // Only the rate changes here; no audio runs between this call and the checks.
    engine->setSampleRate (96000.0);

    EqStage fresh;
    fresh.setSampleRate (96000.0);
    fresh.setBands (0.9, 0.1, 0.8, 0.3);
    fresh.updateFourBandEq();
    fresh.updateSweepEq();
    fresh.updateBandSplitFilter();
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (stage.sweepEq.getTargetSection (i).c1, fresh.sweepEq.getTargetSection (i).c1);
        EXPECT_EQ (stage.sweepEq.getTargetSection (i).b0, fresh.sweepEq.getTargetSection (i).b0);
        EXPECT_EQ (stage.bandSplitFilter.getTargetSection (i).c2, fresh.bandSplitFilter.getTargetSection (i).c2);
        EXPECT_EQ (stage.bandSplitFilter.getTargetSection (i).b0, fresh.bandSplitFilter.getTargetSection (i).b0);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (stage.fourBandEq.getTargetSection (i).b2, fresh.fourBandEq.getTargetSection (i).b2);
    EXPECT_EQ (stage.bandSplitFilter.getBassGainTarget(), fresh.bandSplitFilter.getBassGainTarget());

    // The running sections keep their coefficients and states and glide from there.
    const auto same = [] (const BiquadSection& a, const BiquadSection& b) {
        return a.c1 == b.c1 && a.c2 == b.c2 && a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.s1 == b.s1 && a.s2 == b.s2;
    };
    EXPECT_TRUE (same (stage.sweepEq.getCurrentSection (0), sweepBefore));
    EXPECT_TRUE (same (stage.fourBandEq.getCurrentSection (2), fourBandBefore));
    EXPECT_TRUE (same (stage.bandSplitFilter.getCurrentSection (0), bandSplitBefore));
    EXPECT_EQ (stage.sweepEq.getSampleRate(), 96000.0);
    EXPECT_EQ (stage.fourBandEq.getSampleRate(), 96000.0);
    EXPECT_EQ (stage.bandSplitFilter.getSampleRate(), 96000.0);
    // The amp mode filter must also take the new rate in the same call.
    EXPECT_EQ (engine->ampModeFilter.getSampleRate(), 96000.0);

    engine->processDouble (in.data(), out.data(), 16);
    // One 16-sample call at 96000 Hz is a single glide step: 1 - exp(-16 / 2880) is about 0.00554
    // of the way from the old coefficient to the new target.
    const double a30 = 1.0 - std::exp (-16.0 / (0.03 * 96000.0));
    const double target = stage.fourBandEq.getTargetSection (2).c1;
    EXPECT_NEAR (stage.fourBandEq.getCurrentSection (2).c1, fourBandBefore.c1 + (target - fourBandBefore.c1) * a30, 1e-15);
}
