#include "DynamicsSection.h"
#include "Kelvorn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** A dynamics section with DYNA1 and DYNA2 applied and one type's weight settled at 1. */
struct Section
{
    Section (double rate, int type, double dynamics1, double dynamics2) : fs (rate)
    {
        section.setSampleRate (fs);
        section.setControls (dynamics1, dynamics2);
        section.updateFeedbackLimiter();
        section.updateClipLimiter();
        section.updateKneeCompressor();
        section.reset();
        for (auto* w : { &weights.type0, &weights.type1, &weights.type2 })
            w->target = w->current = 0.0;
        auto& selected = type == 0 ? weights.type0 : type == 1 ? weights.type1 : weights.type2;
        selected.target = selected.current = 1.0;
    }

    /** Processes `in` in chunks; after each chunk `afterChunk` sees the section. */
    template <typename Check>
    std::vector<double> run (const std::vector<double>& in, int chunk, Check afterChunk)
    {
        std::vector<double> out (in);
        for (size_t start = 0; start < out.size(); start += static_cast<size_t> (chunk))
        {
            const int m = static_cast<int> (std::min (out.size() - start, static_cast<size_t> (chunk)));
            section.process (out.data() + start, m, weights);
            afterChunk (section);
        }
        return out;
    }

    std::vector<double> run (const std::vector<double>& in, int chunk = 16)
    {
        return run (in, chunk, [] (const DynamicsSection&) {});
    }

    double fs;
    DynamicsSection section;
    DynamicsWeights weights;
};

/** Alternating +-amplitude: a constant level for a peak detector. */
std::vector<double> alternating (double amplitude, size_t n)
{
    std::vector<double> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (i % 2 == 0) ? amplitude : -amplitude;
    return v;
}

double toDb (double gain) { return 20.0 * std::log10 (gain); }
double fromDb (double db) { return std::pow (10.0, db / 20.0); }
} // namespace

// DYNA1 0.5 and DYNA2 0.5: threshold -40 x 0.5 = -20 dB, ratio 4 x 0.5 + 1 = 3, knee 12 dB.
TEST (KneeCompressor, StaticCurveAndReloads)
{
    const double threshold = -40.0 * 0.5;
    const double ratio = 4.0 * 0.5 + 1.0;
    const double halfKnee = 6.0;
    auto expectedGainDb = [&] (double levelDb)
    {
        const double over = levelDb - threshold;
        if (over <= -halfKnee)
            return 0.0;
        if (over >= halfKnee)
            return (1.0 / ratio - 1.0) * over;
        return (1.0 / ratio - 1.0) * (over + halfKnee) * (over + halfKnee) * (0.25 / halfKnee);
    };

    struct Case
    {
        double levelDb, gainDb;
        bool reloads;
    };
    const Case cases[] = {
        { -10.0, -20.0 / 3.0, true }, // 10 dB over: 10 x (1/3 - 1)
        { -20.0, -1.0, true },        // at the threshold: 36 x (1/3 - 1) x 0.25 / 6
        { -26.0, 0.0, false },        // bottom of the knee
        { -40.0, 0.0, false },
        { -14.0, -4.0, true },        // top of the knee
        { -17.0, -2.25, true },
        { -25.5, -0.25 * 0.25 * (2.0 / 3.0) / 6.0, true },
        { 0.0, -40.0 / 3.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.levelDb);
        ASSERT_NEAR (expectedGainDb (c.levelDb), c.gainDb, 1e-12);

        Section s (48000.0, 2, 0.5, 0.5);
        const double amplitude = fromDb (c.levelDb);
        bool everReloaded = false;
        const auto out = s.run (alternating (amplitude, 48000), 16,
                                [&] (const DynamicsSection& d) { everReloaded = everReloaded || d.holdCounter (2) > 0; });

        EXPECT_NEAR (toDb (std::abs (out.back()) / amplitude), c.gainDb, 1e-9);
        EXPECT_EQ (everReloaded, c.reloads);
        if (c.reloads)
        {
            EXPECT_EQ (s.section.holdCounter (2), 7200);
        }
    }
}

TEST (KneeCompressor, KneeIsTheSlopeTimesTheSquaredDistance)
{
    // Inside the knee the reduction is (1/R - 1) x (L + W)^2 x (0.25 / W): the square first, to
    // the last bit, across ratios and the whole knee.
    const double halfKnee = 6.0;
    for (const double dynamics2 : { 0.0, 0.125, 0.5, 0.8, 1.0 })
    {
        const double ratio = 4.0 * dynamics2 + 1.0;
        SCOPED_TRACE (ratio);
        KneeCompressor compressor;
        compressor.setTargets (-20.0, ratio);
        compressor.updateKneeCompressor();

        for (int step = 1; step < 1200; ++step)
        {
            const double over = -halfKnee + 0.01 * step;
            if (over >= halfKnee)
                break;
            const double square = (over + halfKnee) * (over + halfKnee);
            ASSERT_EQ (compressor.reductionDb (over), (1.0 / ratio - 1.0) * square * (0.25 / halfKnee)) << "L " << over;
        }
    }
}

TEST (KneeCompressor, FadesInFromSilenceAndRatioBelowOneIsOne)
{
    Section s (48000.0, 2, 0.5, 0.5);
    const auto out = s.run (std::vector<double> (16, 0.01));
    // First chunk: wet has made one 10 ms step from 0, dry stays 0.
    const double a10 = 1.0 - std::exp (-16.0 / (0.01 * 48000.0));
    EXPECT_NEAR (out[0], 0.01 * a10, 1e-15);

    Section low (48000.0, 2, 0.5, -0.5); // ratio 4 x -0.5 + 1 = -1
    EXPECT_EQ (low.section.kneeCompressor.getRatio(), 1.0);
    const auto passed = low.run (alternating (0.9, 48000));
    EXPECT_NEAR (passed.back(), -0.9, 1e-12);
}

// DYNA1 -> ceiling -30 x DYNA1 dB; DYNA2 -> knee p = 0.98 x DYNA2 + 0.01 of the ceiling.
TEST (ClipLimiter, OutputStaysBelowTheCeiling)
{
    for (const double dynamics1 : { 0.0, 0.5, 1.0 })
    {
        SCOPED_TRACE (dynamics1);
        const double ceiling = fromDb (-30.0 * dynamics1);
        const double p = 0.98 * 0.5 + 0.01;
        Section s (48000.0, 1, dynamics1, 0.5);
        s.run (alternating (1.0, 48000)); // the ceiling glides there from 1 in 30 ms steps

        for (const double x : { 1.0, -1.0, 2.0, 10.0, 0.5 * ceiling, -0.3 * ceiling })
        {
            SCOPED_TRACE (x);
            const auto out = s.run (std::vector<double> (16, x));
            const double u = x / ceiling;
            const double expected = std::abs (u) <= p ? x
                                    : u > 0     ? (u - p * p) / (u + 1.0 - 2.0 * p) * ceiling
                                                : (p * p + u) / (1.0 - 2.0 * p - u) * ceiling;
            EXPECT_NEAR (out.back(), expected, 1e-13);
            EXPECT_LT (std::abs (out.back()), ceiling);
        }
    }

    // Full scale at DYNA1 1 stays under -30 dB.
    Section s (48000.0, 1, 1.0, 0.5);
    const auto out = s.run (alternating (1.0, 48000));
    EXPECT_LT (std::abs (out.back()), std::pow (10.0, -1.5));
}

TEST (ClipLimiter, AnySampleOutsideTheKneeReloads)
{
    struct Case
    {
        double sample;
        bool reloads;
    };
    // DYNA2 0: p = 0.01, with the ceiling at 1 (DYNA1 0).
    for (const Case c : { Case { 0.0099, false }, Case { 0.01, false }, Case { 0.0101, true }, Case { -0.0101, true },
                          Case { -0.01, false }, Case { 0.5, true } })
    {
        SCOPED_TRACE (c.sample);
        Section s (48000.0, 1, 0.0, 0.0);
        std::vector<double> chunk (16, 0.0);
        chunk[9] = c.sample;
        s.run (chunk);
        EXPECT_EQ (s.section.holdCounter (1), c.reloads ? 7200 : 0);
    }
}

// Steady state of the loop at threshold t = 0.5: the gain curve is 4e(1 - e), and e = gs x Gd, so
// gs = (1 - 1 / (4 x Gd)) / (x Gd) with Gd = 10^(2 x DYNA1).
TEST (FeedbackLimiter, SettlesOnTheGainCurve)
{
    struct Case
    {
        double dynamics1, x;
    };
    double previousOut = 1.0;
    for (const Case c : { Case { 0.25, 0.5 }, Case { 0.5, 0.5 }, Case { 0.75, 0.5 }, Case { 0.5, 0.2 }, Case { 0.5, 1.0 } })
    {
        SCOPED_TRACE (testing::Message() << "DYNA1 " << c.dynamics1 << ", x " << c.x);
        const double xGd = c.x * std::pow (10.0, 2.0 * c.dynamics1);
        const double gain = (1.0 - 1.0 / (4.0 * xGd)) / xGd;

        Section s (48000.0, 0, c.dynamics1, 0.5);
        const auto out = s.run (std::vector<double> (96000, c.x));
        EXPECT_NEAR (out.back() / c.x, gain, 1e-9);
        EXPECT_EQ (s.section.holdCounter (0), 7200);

        // More detector gain pulls the output down.
        if (c.x == 0.5)
        {
            EXPECT_LT (out.back(), previousOut);
            previousOut = out.back();
        }
    }
}

TEST (FeedbackLimiter, PassesSignalsBelowTheThreshold)
{
    // Gd = 10 and t = 0.5: a peak of 0.05 brings the detector exactly to t.
    Section s (48000.0, 0, 0.5, 0.5);
    std::vector<double> in (48000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (i % 3 == 0) ? 0.05 * ((i % 2 == 0) ? 1.0 : -1.0) : 0.04 * std::sin (2.0 * pi * 50.0 * static_cast<double> (i) / 48000.0);

    const auto out = s.run (in, 16, [] (const DynamicsSection& d) { ASSERT_EQ (d.holdCounter (0), 0); });
    EXPECT_EQ (s.section.feedbackLimiter.getGainState(), 1.0);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out[i], in[i], 1e-16);
}

// After the last chunk that acted the counter falls by the chunk length to 0, whichever type is
// selected; the reload is floor(0.15 x fs).
TEST (DynamicsSection, HoldCounterCountsDownFromTheReload)
{
    struct Case
    {
        double fs;
        int chunk;
        int reload;
    };
    for (const Case c : { Case { 48000.0, 16, 7200 }, Case { 48000.0, 7, 7200 }, Case { 44100.0, 16, 6615 },
                          Case { 22050.0, 16, 3307 }, Case { 96000.0, 5, 14400 } })
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, chunks of " << c.chunk);
        ASSERT_EQ (c.reload, static_cast<int> (std::floor (0.15 * c.fs)));

        Section s (c.fs, 0, 0.0, 0.5); // type 0 selected; type 1 (p = 0.5, ceiling 1) acts
        std::vector<double> burst (static_cast<size_t> (c.chunk), 0.0);
        burst[0] = 0.9;
        s.run (burst, c.chunk);
        ASSERT_EQ (s.section.holdCounter (1), c.reload);

        const std::vector<double> silence (static_cast<size_t> (c.chunk), 0.0);
        for (int k = 1; k * c.chunk < c.reload + 3 * c.chunk; ++k)
        {
            s.run (silence, c.chunk);
            ASSERT_EQ (s.section.holdCounter (1), std::max (c.reload - k * c.chunk, 0)) << "chunk " << k;
        }
    }
}

TEST (DynamicsSection, ReloadOfRatesBeyond32BitsSaturates)
{
    // Any positive rate is accepted; from about 14.3 GHz floor(0.15 x fs) no longer fits 32 bits.
    struct Case
    {
        double fs;
        std::int32_t reload;
    };
    for (const Case c : { Case { 48000.0, 7200 }, Case { 14316557651.0, 2147483647 }, Case { 1.0e11, 2147483647 },
                          Case { 1.0e300, 2147483647 } })
    {
        SCOPED_TRACE (c.fs);
        DynamicsSection section;
        section.setSampleRate (c.fs);
        section.updateFeedbackLimiter();
        section.updateClipLimiter();
        section.updateKneeCompressor();
        EXPECT_EQ (section.feedbackLimiter.hold.getReloadValue(), c.reload);
        EXPECT_EQ (section.clipLimiter.hold.getReloadValue(), c.reload);
        EXPECT_EQ (section.kneeCompressor.hold.getReloadValue(), c.reload);
    }
}

TEST (DynamicsSection, MixesAllThreeTypesByWeight)
{
    std::vector<double> in (4800);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.8 * std::sin (2.0 * pi * 80.0 * static_cast<double> (i) / 48000.0);

    std::vector<double> single[3];
    for (int type = 0; type < 3; ++type)
        single[type] = Section (48000.0, type, 0.5, 0.5).run (in);

    Section mixed (48000.0, 0, 0.5, 0.5);
    mixed.weights.type0.current = 0.2;
    mixed.weights.type1.current = 0.3;
    mixed.weights.type2.current = 0.5;
    const auto out = mixed.run (in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out[i], 0.2 * single[0][i] + 0.3 * single[1][i] + 0.5 * single[2][i], 1e-15);
}

// Through the engine: DYNAT 1 shows type 1's counter, 7200 samples of 2 after its last acting
// chunk at 48000 Hz; type 0's counter runs on unseen until DYNAT selects it.
TEST (DynamicsSection, ActivityStateFollowsTheSelectedCounter)
{
    std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
    engine->setParameter (EngineInput::dynamicsType, 1.0);
    engine->setParameter (EngineInput::dynamics1, 0.0); // type 1 ceiling 1, type 0 detector gain 1
    engine->setParameter (EngineInput::dynamics2, 0.5); // type 1 knee 0.5, type 0 threshold 0.5

    std::vector<float> block (16, 0.0f);
    for (int i = 0; i < 3000; ++i)
        engine->process (block.data(), block.data(), 16);
    ASSERT_EQ (engine->getActivityState(), 1);

    std::fill (block.begin(), block.end(), 0.9f);
    engine->process (block.data(), block.data(), 16);
    EXPECT_EQ (engine->getActivityState(), 2);

    for (int k = 1; k <= 450; ++k)
    {
        std::fill (block.begin(), block.end(), 0.0f);
        engine->process (block.data(), block.data(), 16);
        ASSERT_EQ (engine->getActivityState(), k < 450 ? 2 : 1) << "after " << 16 * k << " samples";
    }

    // Type 0 last acted one chunk later, on the first silent sample (its detector holds the
    // previous sample's level), so 16 samples of its hold are left.
    EXPECT_EQ (engine->dynamics.holdCounter (0), 16);
    engine->setParameter (EngineInput::dynamicsType, 0.0);
    EXPECT_EQ (engine->getActivityState(), 2);
    engine->process (block.data(), block.data(), 16);
    EXPECT_EQ (engine->getActivityState(), 1);
}

TEST (DynamicsSection, ExtremeControlsNeverLeaveNaNBehind)
{
    // DYNA1 is used unclamped; far outside 0..1 the limiters saturate, but the output stays
    // finite and a normal value afterwards brings the sound back.
    for (const double extreme : { 1000.0, 200.0, -200.0, -1000.0 })
    {
        SCOPED_TRACE (extreme);
        std::unique_ptr<KelvornInterface> engine (createEngine());
        engine->setParameter (EngineInput::boostEnable, 1.0);
        std::vector<float> block (480);
        auto run = [&] (int blocks) {
            bool finite = true;
            for (int b = 0; b < blocks; ++b)
            {
                for (size_t i = 0; i < block.size(); ++i)
                    block[i] = static_cast<float> (0.5 * std::sin (2.0 * pi * 110.0 * static_cast<double> (i) / 48000.0));
                engine->process (block.data(), block.data(), static_cast<int> (block.size()));
                finite = finite && std::all_of (block.begin(), block.end(), [] (float x) { return std::isfinite (x); });
            }
            return finite;
        };

        for (const double type : { 0.0, 1.0, 2.0 })
        {
            engine->setParameter (EngineInput::dynamicsType, type);
            engine->setParameter (EngineInput::dynamics1, extreme);
            EXPECT_TRUE (run (20));
        }
        engine->setParameter (EngineInput::dynamics1, 0.5);
        EXPECT_TRUE (run (40));
        EXPECT_GT (*std::max_element (block.begin(), block.end()), 1e-4f);
    }
}

// The detector is fed gs |x Gd| rather than |gs x| Gd, which rounds differently: the loop as
// written, on loud plucks, stays with it.
TEST (FeedbackLimiter, MatchesTheLoopAsWritten)
{
    const struct
    {
        double detectorDb, threshold;
    } cases[] = { { -20.0, 0.5 }, { -40.0, 0.3 }, { 0.0, 0.9 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.detectorDb << " dB, t " << c.threshold);
        FeedbackLimiter limiter;
        limiter.setSampleRate (48000.0);
        limiter.setTargets (c.detectorDb, c.threshold);
        limiter.updateFeedbackLimiter();

        const double attack = 1.0 - std::exp (-1.0 / (0.004 * 48000.0)), release = 1.0 - std::exp (-1.0 / (0.2 * 48000.0));
        const double gd = std::pow (10.0, -c.detectorDb / 20.0), t = c.threshold;
        double e = 0.0, gs = 1.0, largest = 0.0;
        double in[16], out[16];
        for (int chunk = 0; chunk < 3000; ++chunk)
        {
            for (int i = 0; i < 16; ++i)
            {
                const double time = (chunk * 16 + i) / 48000.0;
                in[i] = 0.8 * std::exp (-3.0 * std::fmod (time, 0.5)) * std::sin (2.0 * pi * 55.0 * time);
            }
            limiter.process (in, out, 16, 1.0);
            for (int i = 0; i < 16; ++i)
            {
                const double target = e >= 1.0 ? 0.0 : e <= t ? 1.0 : (e - 1.0) * e / ((2.0 * t - 1.0) * e - t * t);
                gs += (target - gs) * (target < gs ? attack : release);
                const double y = gs * in[i];
                e = std::abs (y * gd);
                largest = std::max (largest, std::abs (out[i] - y));
            }
        }
        EXPECT_LE (largest, 1e-12);
    }
}
