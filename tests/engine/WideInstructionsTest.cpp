// The chunk chain is built twice, portable and for processors with AVX2 and FMA, and the engine
// runs the second where it can. Fused multiply-adds round differently, so the two may differ in the
// last bits, never audibly: each case renders both and compares them sample by sample.
#include "EngineInputs.h"
#include "Kelvorn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
// The largest sample difference allowed between the portable and wide renders.
constexpr double tolerance = 1e-9;

// One render setting: a sample rate plus (parameter index, value) pairs, applied after
// setSampleRate.
struct Case
{
    const char* name;
    double rate;
    std::vector<std::pair<int, double>> inputs;
};

/** Loud plucked bass with a little noise, one second. */
std::vector<double> bassInput (double rate)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<double> noise (-0.01, 0.01);
    std::vector<double> x (static_cast<size_t> (rate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate;
        // This is the time since the last pluck, with plucks every 0.25 s; at t = 0.6, floor(2.4)
        // = 2, so since = 0.1.
        const double since = t - std::floor (t * 4.0) * 0.25;
        const double phase = 2.0 * pi * 49.0 * since;
        // A decaying 49 Hz tone with its third harmonic, scaled by 0.9, plus noise within ±0.01.
        x[i] = 0.9 * std::exp (-4.0 * since) * (0.7 * std::sin (phase) + 0.3 * std::sin (3.0 * phase)) + noise (random);
    }
    return x;
}

std::vector<double> render (const Case& c, bool wide, const std::vector<double>& input)
{
    // Each render builds its own engine, so no state carries from the portable run into the wide
    // one; the unique_ptr owns what createEngine returns.
    std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
    engine->setWideInstructions (wide);
    // The switch must take effect both ways, which holds here because the caller skips processors
    // without the wide instructions.
    EXPECT_EQ (engine->usesWideInstructions(), wide);
    engine->setSampleRate (c.rate);
    for (const auto& [index, value] : c.inputs)
        engine->setParameter (index, value);

    std::vector<double> out (input.size());
    // Blocks of 100 samples, with min keeping the last block inside the input.
    for (size_t start = 0; start < input.size(); start += 100)
    {
        const int n = static_cast<int> (std::min<size_t> (100, input.size() - start));
        engine->processDouble (input.data() + start, out.data() + start, n);
    }
    return out;
}
} // namespace

TEST (WideInstructions, PortableAndWideChainsSoundTheSame)
{
    // Without the wide chain, both renders would run the same code and the comparison would prove
    // nothing.
    if (! Kelvorn::processorHasWideInstructions())
        GTEST_SKIP() << "this processor runs only the portable chain";

    using namespace EngineInput;
    // Full gain and boost, so the cases built on this list drive the gain stages hard.
    const std::vector<std::pair<int, double>> loud { { gain, 1.0 }, { boostLevel, 1.0 }, { boostEnable, 1.0 } };
    // with copies the base list and appends the extra pairs; since pairs are applied in order, a
    // later pair overrides an earlier one for the same parameter.
    auto with = [] (std::vector<std::pair<int, double>> inputs, std::vector<std::pair<int, double>> more) {
        inputs.insert (inputs.end(), more.begin(), more.end());
        return inputs;
    };
    const Case cases[] = {
        { "defaults", 48000.0, {} },
        { "gain type 0", 48000.0, with (loud, { { gainType, 0.0 } }) },
        { "gain type 1", 48000.0, with (loud, { { gainType, 1.0 } }) },
        { "gain type 2", 48000.0, with (loud, { { gainType, 2.0 } }) },
        { "dynamics type 0", 48000.0, with (loud, { { dynamicsType, 0.0 }, { dynamics1, 0.8 } }) },
        { "dynamics type 1", 48000.0, { { dynamicsType, 1.0 }, { dynamics1, 0.7 }, { dynamics2, 0.2 } } },
        { "dynamics type 2", 48000.0, { { dynamics1, 0.9 }, { dynamics2, 1.0 } } },
        { "tone type 0", 48000.0, { { eqType, 0.0 }, { bass, 0.9 }, { eq1, 0.2 }, { eq2, 1.0 }, { treble, 0.7 } } },
        { "tone type 1", 48000.0, { { eqType, 1.0 }, { bass, 0.1 }, { eq1, 1.0 }, { eq2, 0.3 }, { treble, 0.8 } } },
        { "tone type 2", 48000.0, { { bass, 1.0 }, { eq1, 0.0 }, { eq2, 0.8 }, { treble, 0.3 } } },
        { "amp mode 1", 48000.0, { { ampMode, 1.0 } } },
        { "amp mode 3", 48000.0, { { ampMode, 3.0 } } },
        { "amp mode 4", 48000.0, { { ampMode, 4.0 }, { blendLevel, 0.5 } } },
        { "44.1 kHz", 44100.0, with (loud, { { gainType, 1.0 } }) },
        { "96 kHz", 96000.0, with (loud, { { gainType, 2.0 }, { ampMode, 4.0 } }) },
        { "192 kHz", 192000.0, with (loud, { { gainType, 1.0 }, { dynamicsType, 0.0 } }) },
    };

    bool anyBitDiffers = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = bassInput (c.rate);
        const auto portable = render (c, false, input);
        const auto wide = render (c, true, input);
        double largest = 0.0, loudest = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
        {
            largest = std::max (largest, std::abs (portable[i] - wide[i]));
            // loudest guards against two silent renders passing trivially.
            loudest = std::max (loudest, std::abs (portable[i]));
        }
        EXPECT_LE (largest, tolerance);
        EXPECT_GT (loudest, 0.01);
        // A bitwise difference in any case shows the fused path actually ran.
        anyBitDiffers = anyBitDiffers || portable != wide;
    }
    // Else the wide chain never ran, or was built without fused multiply-adds.
    EXPECT_TRUE (anyBitDiffers);
}

TEST (WideInstructions, AProcessorWithoutThemKeepsThePortableChain)
{
    std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
    EXPECT_EQ (engine->usesWideInstructions(), Kelvorn::processorHasWideInstructions());
    engine->setWideInstructions (true);
    EXPECT_EQ (engine->usesWideInstructions(), Kelvorn::processorHasWideInstructions());
    engine->setWideInstructions (false);
    EXPECT_FALSE (engine->usesWideInstructions());
}
