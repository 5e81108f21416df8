#include "GainStage.h"
#include "Kelvorn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int chunk = 16;

double glideCoefficient (int samples, double seconds, double rate) { return 1.0 - std::exp (-samples / (seconds * rate)); }

/** A gain stage at one rate with weights and level the test sets or glides as the frame would. */
struct Stage
{
    Stage (double rate, int factor) : fs (rate), oversampling (factor)
    {
        stage.setRate (fs, oversampling);
        stage.updateRcClipper();
        stage.updateShaper();
        stage.reset();
        level.target = level.current = 1.0;
    }

    /** Settles one weight at 1 and the rest at 0; type -1 is the bypass. */
    void select (int type)
    {
        for (auto* w : { &weights.bypass, &weights.type0, &weights.type1, &weights.type2 })
            w->target = w->current = 0.0;
        weight (type).target = weight (type).current = 1.0;
    }

    SmoothedValue& weight (int type)
    {
        switch (type)
        {
            case 0: return weights.type0;
            case 1: return weights.type1;
            case 2: return weights.type2;
            default: return weights.bypass;
        }
    }

    void run (const double* clean, double* out, int m, double drive)
    {
        stage.process (clean, out, m, drive, weights, level, glideCoefficient (m, 0.01, fs));
    }

    /** Enough silent chunks for the circuits' 30 ms enable fades to finish. */
    void settleEnableGains()
    {
        const double silence[chunk] {};
        double out[chunk];
        for (int i = 0; i < 4000; ++i)
            run (silence, out, chunk, 1.0);
    }

    double fs;
    int oversampling;
    GainStage stage;
    GainStageWeights weights;
    SmoothedValue level;
};

/** The three circuits on their own, fed the zero-stuffed driven chunk the test builds itself. */
struct ReferenceCircuits
{
    ReferenceCircuits (double rate, int factor) : fs (rate), oversampling (factor)
    {
        shaper.setRate (factor * rate);
        shaper.updateShaper();
        rcClipper.setRate (factor * rate);
        rcClipper.updateRcClipper();
    }

    void run (const double* clean, int m, double drive)
    {
        const int n = m * oversampling;
        std::vector<double> x (static_cast<size_t> (n), 0.0);
        for (int i = 0; i < m; ++i)
            x[static_cast<size_t> (i * oversampling)] = clean[i] * drive;

        const double a30 = glideCoefficient (n, 0.03, oversampling * fs);
        for (auto* r : { &r0, &r1, &r2 })
            r->resize (static_cast<size_t> (n));
        rcClipper.process (x.data(), r2.data(), n, a30);
        shaper.process (x.data(), r1.data(), n, a30);
        hardClipper.process (x.data(), r0.data(), n, a30);
    }

    const std::vector<double>& result (int type) const { return type == 0 ? r0 : type == 1 ? r1 : r2; }

    double fs;
    int oversampling;
    HardClipper hardClipper;
    Shaper shaper;
    RcClipper rcClipper;
    std::vector<double> r0, r1, r2;
};

std::vector<double> testSignal (size_t n, double rate, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> noise (-0.1, 0.1);
    std::vector<double> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = 0.3 * std::sin (2.0 * pi * 110.0 * static_cast<double> (i) / rate) + noise (random);
    return v;
}
} // namespace

// Type 0 at drive 0.5: 100 x 0.5 x 0.002 = 0.1 is where the hard limits start.
TEST (GainStage, HardClipperAtHalfDriveGivesOneTenthTimesLevel)
{
    for (const double levelGain : { 0.125, 1.0, 2.0 })
    {
        SCOPED_TRACE (levelGain);
        Stage s (48000.0, 8);
        s.select (0);
        s.level.target = s.level.current = levelGain;
        s.settleEnableGains();

        const double clean[chunk] = { 0.0021, -0.0021, 0.5, -1.0, 0.003, -0.9, 0.0019, -0.001,
                                      0.0, 0.002, 1e-5, 0.25, -0.25, 0.01, -0.0035, 4.0 };
        double out[chunk];
        s.run (clean, out, chunk, 0.5);
        for (int i = 0; i < chunk; ++i)
        {
            const double c = clean[i];
            const double expected = std::abs (c) > 0.002 ? std::copysign (0.1, c) * levelGain : 50.0 * c * levelGain;
            // The enable gain's unguarded glide stops a few ulps short of 1, leaking that much input.
            EXPECT_NEAR (out[i], expected, 1e-14 * (1.0 + std::abs (c)) * levelGain) << "clean " << c;
        }
    }
}

// Only the first of every F oversampled results reaches the output, and at F = 1 nothing is
// inserted. The reference circuits see the driven chunk with F - 1 zeros after each sample.
TEST (GainStage, KeepsTheFirstOfEveryFOversampledResults)
{
    struct Case
    {
        double fs;
        int factor;
    };
    for (const Case c : { Case { 48000.0, 8 }, Case { 96000.0, 4 }, Case { 192000.0, 2 }, Case { 272400.0, 1 } })
    {
        for (const int type : { 0, 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << c.fs << " Hz, F = " << c.factor << ", type " << type);
            Stage s (c.fs, c.factor);
            s.select (type);
            ReferenceCircuits reference (c.fs, c.factor);

            const double drive = 0.7;
            const auto clean = testSignal (3200, c.fs, 3);
            double out[chunk];
            int ringing = 0;
            for (size_t start = 0; start < clean.size(); start += chunk)
            {
                s.run (clean.data() + start, out, chunk, drive);
                reference.run (clean.data() + start, chunk, drive);
                const auto& r = reference.result (type);
                // The circuits with memory take their next states by shorter paths that round
                // differently (see processKept); the hard clipper computes exactly what the
                // reference does.
                const double tolerance = type == 0 ? 0.0 : 1e-12;
                for (int i = 0; i < chunk; ++i)
                    ASSERT_NEAR (out[i], r[static_cast<size_t> (i * c.factor)], tolerance) << "sample " << start + static_cast<size_t> (i);
                for (size_t j = 0; j < r.size(); ++j)
                    ringing += (j % static_cast<size_t> (c.factor) != 0 && r[j] != 0.0) ? 1 : 0;
            }

            // Between the kept samples the circuits with memory keep ringing on the inserted zeros.
            if (c.factor > 1 && type != 0)
            {
                EXPECT_GT (ringing, 1000);
            }
        }
    }
}

// BOOSTEN off: once the engine's weights have settled the stage passes its clean input, whatever
// the drive, the type and the level. The guarded weight glides stall within 5e-15 of 1 and 2e-25
// of 0, which bounds the difference.
TEST (GainStage, BoostOffPassesTheCleanSignal)
{
    struct Case
    {
        double boost, gain, gainType, boostLevel;
    };
    const Case cases[] = {
        { 0.0, 0.5, 2.0, 0.0 }, { 0.0, 1.0, 0.0, 1.0 }, { 0.0, 0.8, 1.0, 0.5 }, { 0.0, 0.0, 2.0, 0.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "GAIN " << c.gain << ", GAINT " << c.gainType << ", BOOSTL " << c.boostLevel);
        std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
        engine->setParameter (EngineInput::boostEnable, c.boost);
        engine->setParameter (EngineInput::gain, c.gain);
        engine->setParameter (EngineInput::gainType, c.gainType);
        engine->setParameter (EngineInput::boostLevel, c.boostLevel);

        // Two seconds of signal: the weights settle while all three circuits keep running.
        const auto signal = testSignal (96000, 48000.0, 5);
        std::vector<float> block (signal.begin(), signal.end());
        engine->process (block.data(), block.data(), static_cast<int> (block.size()));

        auto weights = engine->getGainStageWeights();
        auto level = engine->getGainStageLevel();
        const double drive = engine->getDrive().current;
        EXPECT_GT (drive, 0.0);

        const auto input = testSignal (chunk * 20, 48000.0, 9);
        for (size_t start = 0; start < input.size(); start += chunk)
        {
            double clean[chunk], out[chunk];
            engine->dcBlocker.updateCoefficients (48000.0);
            engine->dcBlocker.process (input.data() + start, clean, chunk);
            engine->gainStage.process (clean, out, chunk, drive, weights, level, glideCoefficient (chunk, 0.01, 48000.0));
            for (int i = 0; i < chunk; ++i)
                ASSERT_NEAR (out[i], clean[i], 1e-14 * std::abs (clean[i]) + 1e-23);
        }
    }
}

// A type change is a crossfade of the weights between circuits that never stopped running: the
// output at every chunk is the weighted sum of the circuits run on their own from the start.
// Type 1 inverts, so a switch to or from it turns the polarity over. Running every type, that holds
// to the last bits; by default the idle circuit is rebuilt from recent input when it comes back,
// which must land within a hair of it.
TEST (GainStage, TypeSwitchCrossfadesWithoutResetAndFlipsPolarityThroughTypeOne)
{
    // Type 2's polarity at the kept samples depends on the drive (HP2 undershoots and clips between
    // the inserted zeros), so only the switches between types 0 and 1 have a fixed polarity change.
    enum Polarity { flips, unchecked };
    struct Case
    {
        int from, to;
        Polarity polarity;
    };
    const Case cases[] = { { 0, 1, flips }, { 1, 0, flips }, { 1, 2, unchecked }, { 2, 1, unchecked }, { 0, 2, unchecked }, { 2, 0, unchecked } };

    const double fs = 48000.0;
    const double a10 = glideCoefficient (chunk, 0.01, fs);
    for (const bool everyType : { true, false })
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " -> " << c.to << (everyType ? ", every type running" : ", idle types stopped"));
        // The circuits' kept-sample paths round differently from the literal reference circuits.
        const double tolerance = 1e-12;
        Stage s (fs, 8);
        s.stage.setRunEveryType (everyType);
        s.select (c.from);
        ReferenceCircuits reference (fs, 8);

        const auto clean = testSignal (static_cast<size_t> (fs * 1.2), fs, 11);
        const size_t switchAt = static_cast<size_t> (fs) / chunk * chunk; // after one second
        const size_t window = 480;                                          // one 10 ms span
        double correlationBefore = 0.0, correlationAfter = 0.0, firstChunkDeviation = 0.0, circuitsApart = 0.0;

        for (size_t start = 0; start < clean.size(); start += chunk)
        {
            if (start == switchAt)
            {
                s.weight (c.from).target = 0.0;
                s.weight (c.to).target = 1.0;
            }
            if (start >= switchAt)
                for (auto* w : { &s.weights.type0, &s.weights.type1, &s.weights.type2 })
                    w->glideGuarded (a10);

            double out[chunk];
            s.run (clean.data() + start, out, chunk, 0.5);
            reference.run (clean.data() + start, chunk, 0.5);

            for (int i = 0; i < chunk; ++i)
            {
                const auto j = static_cast<size_t> (i * 8);
                const double expected = s.weights.type2.current * reference.r2[j] + s.weights.type1.current * reference.r1[j]
                                        + s.weights.type0.current * reference.r0[j];
                ASSERT_NEAR (out[i], expected, tolerance);

                const size_t n = start + static_cast<size_t> (i);
                if (n >= switchAt - window && n < switchAt)
                    correlationBefore += out[i] * clean[n];
                if (n >= clean.size() - window)
                    correlationAfter += out[i] * clean[n];
                if (start == switchAt)
                {
                    firstChunkDeviation += std::abs (out[i] - reference.result (c.from)[j]);
                    circuitsApart += std::abs (reference.result (c.to)[j] - reference.result (c.from)[j]);
                }
            }
        }

        // One chunk after the switch the old circuit still dominates (10 ms glide, 16 of 480 samples).
        EXPECT_LT (firstChunkDeviation, 0.05 * circuitsApart);
        EXPECT_NE (correlationBefore, 0.0);
        if (c.polarity == flips)
        {
            EXPECT_LT (correlationAfter * correlationBefore, 0.0);
        }
    }
}
