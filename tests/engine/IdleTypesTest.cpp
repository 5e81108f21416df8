// Sections stop running a type whose weight has faded out and rebuild it when it is selected again.
// Each case renders the same input and the same timed changes through two engines, one as it runs
// and one running every type of every section on every chunk, and compares them sample by sample.
#include "EngineInputs.h"
#include "Kelvorn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int blockSize = 128;
// Far inside the bound the sound must keep (1e-6); what the rebuilt types reach is near 1e-12, and
// the feedback limiter at its steepest (DYNA1 and DYNA2 at 1) magnifies that some thousand times.
constexpr double tolerance = 1e-8;
constexpr int setRate = -1; // a change that calls setSampleRate instead of setParameter

struct Change
{
    double seconds;
    int index;
    double value;
};

struct Case
{
    const char* name;
    double rate;
    double seconds;
    double amplitude;
    std::vector<Change> changes;
    double silentFrom = 1e9; // seconds
};

/** Plucked bass notes with harmonics, a little noise and, from 1.5 s, a loud held stretch; nothing
    from silentFrom on. */
std::vector<double> bassInput (double rate, double seconds, double amplitude, double silentFrom)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> noise (-0.01, 0.01);
    const auto n = static_cast<size_t> (rate * seconds);
    std::vector<double> x (n);
    const double notes[] = { 41.2, 55.0, 73.4, 61.7, 98.0 };
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const int note = static_cast<int> (t * 5.0);
        const double since = t - note * 0.2;
        const double phase = 2.0 * pi * notes[note % 5] * since;
        const double envelope = t >= 1.5 ? 1.0 : std::exp (-5.0 * since);
        x[i] = amplitude * envelope * (0.6 * std::sin (phase) + 0.3 * std::sin (2.0 * phase) + 0.1 * std::sin (5.0 * phase))
               + noise (random);
        if (t >= silentFrom)
            x[i] = 0.0;
    }
    return x;
}

std::unique_ptr<Kelvorn> makeEngine (double rate, bool everyType, bool wide)
{
    std::unique_ptr<Kelvorn> engine (static_cast<Kelvorn*> (createEngine()));
    engine->setWideInstructions (wide);
    engine->setRunEveryType (everyType);
    engine->setSampleRate (rate);
    return engine;
}

void apply (Kelvorn& engine, const Change& change)
{
    if (change.index == setRate)
        engine.setSampleRate (change.value);
    else
        engine.setParameter (change.index, change.value);
}

struct Comparison
{
    double largestDifference = 0.0;
    double loudest = 0.0;
    int activityMismatches = 0;
    int chunksWithStoppedCircuit = 0;
    int chunksWithEveryCircuitStopped = 0;
    int chunksWithStoppedAmpPath = 0;
    int chunksWithBandSplitStopped = 0;
};

/** Both engines over the input in blocks of 128, cut wherever a change falls. */
Comparison render (const Case& c, bool wide)
{
    auto fast = makeEngine (c.rate, false, wide);
    auto reference = makeEngine (c.rate, true, wide);
    const auto input = bassInput (c.rate, c.seconds, c.amplitude, c.silentFrom);
    std::vector<double> fastOut (input.size()), referenceOut (input.size());

    Comparison result;
    size_t nextChange = 0;
    size_t start = 0;
    while (start < input.size())
    {
        while (nextChange < c.changes.size() && static_cast<size_t> (c.changes[nextChange].seconds * c.rate) <= start)
        {
            apply (*fast, c.changes[nextChange]);
            apply (*reference, c.changes[nextChange]);
            ++nextChange;
        }

        size_t end = std::min (input.size(), start + blockSize);
        if (nextChange < c.changes.size())
            end = std::min (end, std::max (start + 1, static_cast<size_t> (c.changes[nextChange].seconds * c.rate)));

        const int n = static_cast<int> (end - start);
        fast->processDouble (input.data() + start, fastOut.data() + start, n);
        reference->processDouble (input.data() + start, referenceOut.data() + start, n);

        if (fast->getActivityState() != reference->getActivityState())
            ++result.activityMismatches;
        const int running = fast->gainStage.isRunning (0) + fast->gainStage.isRunning (1) + fast->gainStage.isRunning (2);
        result.chunksWithStoppedCircuit += running < 3 ? 1 : 0;
        result.chunksWithEveryCircuitStopped += running == 0 ? 1 : 0;
        const bool ampPathStopped = ! (fast->ampModeFilter.isRunning (1) && fast->ampModeFilter.isRunning (3) && fast->ampModeFilter.isRunning (4));
        result.chunksWithStoppedAmpPath += ampPathStopped ? 1 : 0;
        result.chunksWithBandSplitStopped += fast->eqStage.isBandSplitRunning() ? 0 : 1;
        start = end;
    }

    for (size_t i = 0; i < input.size(); ++i)
    {
        result.largestDifference = std::max (result.largestDifference, std::abs (fastOut[i] - referenceOut[i]));
        result.loudest = std::max (result.loudest, std::abs (referenceOut[i]));
    }
    return result;
}

/** In the portable chain and, where the processor runs it, the one built for AVX2 and FMA. */
Comparison expectSameSound (const Case& c)
{
    SCOPED_TRACE (c.name);
    Comparison result;
    for (const bool wide : { false, true })
    {
        if (wide && ! Kelvorn::processorHasWideInstructions())
            continue;
        SCOPED_TRACE (wide ? "wide" : "portable");
        result = render (c, wide);
        EXPECT_LE (result.largestDifference, tolerance) << "loudest output " << result.loudest;
        EXPECT_GT (result.loudest, 0.01); // the cases must make sound, or they compare nothing
        EXPECT_EQ (result.activityMismatches, 0);
        EXPECT_GT (result.chunksWithStoppedCircuit, 0);
    }
    return result;
}

using namespace EngineInput;

/** Boost and every gain control at full, then the boost on: the cases that drive hardest. */
std::vector<Change> loudBoostAfter (double seconds, int type)
{
    return { { 0.0, gain, 1.0 }, { 0.0, boostLevel, 1.0 }, { 0.0, gainType, static_cast<double> (type) },
             { seconds, boostEnable, 1.0 } };
}
} // namespace

// Each circuit idle for far longer than the input ring holds, then switched in under loud,
// fully driven input; and the same from the boost's default level and drive.
TEST (IdleTypes, CircuitSwitchedInAfterLongIdleUnderLoudInput)
{
    for (int type = 0; type < 3; ++type)
    {
        SCOPED_TRACE (type);
        expectSameSound ({ "full drive", 48000.0, 2.5, 1.0, loudBoostAfter (1.7, type) });
        // With the boost off no circuit needs to run at all.
        const auto defaults = expectSameSound ({ "default drive", 48000.0, 2.5, 0.5,
                                                 { { 0.0, gainType, static_cast<double> (type) }, { 1.6, boostEnable, 1.0 } } });
        EXPECT_GT (defaults.chunksWithEveryCircuitStopped, 0);
    }
}

// Every rate the engine meets, 44.1 to 192 kHz: the replay length and the tracked high-pass follow
// the oversampling factor.
TEST (IdleTypes, EveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        for (int type = 1; type < 3; ++type)
        {
            SCOPED_TRACE (type);
            expectSameSound ({ "rate", rate, 2.0, 1.0, loudBoostAfter (1.6, type) });
        }
    }
}

// Selections changed faster than the weights settle, and changed back just after a type stopped, so
// that it comes back both by an exact replay and by a rebuild; every section and the boost.
TEST (IdleTypes, RapidSwitching)
{
    std::vector<Change> gainTypes { { 0.0, gain, 0.9 }, { 0.0, boostEnable, 1.0 } };
    std::vector<Change> sections;
    for (int step = 0; step < 40; ++step)
    {
        const double at = 0.05 + 0.037 * step;
        gainTypes.push_back ({ at, gainType, static_cast<double> ((step * 2) % 3) });
        if (step % 7 == 3)
            gainTypes.push_back ({ at + 0.011, boostEnable, (step / 7) % 2 == 0 ? 0.0 : 1.0 });
        sections.push_back ({ at, dynamicsType, static_cast<double> (step % 3) });
        sections.push_back ({ at + 0.013, eqType, static_cast<double> ((step + 1) % 3) });
        sections.push_back ({ at + 0.021, ampMode, static_cast<double> (step % 5) });
        if (step % 10 == 5)
            sections.push_back ({ at + 0.03, bass, step % 20 == 5 ? 0.9 : 0.5 }); // away from flat and back
    }
    expectSameSound ({ "gain types and boost", 48000.0, 2.0, 1.0, gainTypes });

    // Deselected, stopped some 0.35 s later, then selected again a little after that.
    std::vector<Change> backAfterStop { { 0.0, boostEnable, 1.0 }, { 0.0, gain, 1.0 } };
    for (int step = 0; step < 4; ++step)
    {
        const double at = 0.1 + 0.5 * step;
        backAfterStop.push_back ({ at, gainType, 1.0 });
        backAfterStop.push_back ({ at + 0.37 + 0.005 * step, gainType, step % 2 == 0 ? 2.0 : 0.0 });
    }
    expectSameSound ({ "back right after stopping", 48000.0, 2.3, 1.0, backAfterStop });

    sections.insert (sections.begin(), { 0.0, boostEnable, 1.0 });
    expectSameSound ({ "dynamics, tone and amp types", 48000.0, 2.0, 1.0, sections });
}

// Controls at the ends of their ranges, with each dynamics type and the boost in and out.
TEST (IdleTypes, ExtremeControls)
{
    for (const double end : { 0.0, 1.0 })
    {
        SCOPED_TRACE (end);
        for (int dynamics = 0; dynamics < 3; ++dynamics)
        {
            SCOPED_TRACE (dynamics);
            std::vector<Change> changes;
            for (const int index : { gain, dynamics1, dynamics2, level, bass, eq1, eq2, treble, boostLevel, blendLevel })
                changes.push_back ({ 0.0, index, end });
            changes.push_back ({ 0.0, dynamicsType, static_cast<double> (dynamics) });
            changes.push_back ({ 0.0, ampMode, 4.0 });
            changes.push_back ({ 0.8, boostEnable, 1.0 });
            changes.push_back ({ 1.1, gainType, 1.0 });
            changes.push_back ({ 1.3, boostEnable, 0.0 });
            changes.push_back ({ 1.9, boostEnable, 1.0 });
            expectSameSound ({ "extremes", 48000.0, 2.4, 1.0, changes });
        }
    }
}

// A new rate while circuits are idle: what they missed was driven at the old rate, so they are
// brought up to date before the rate changes; the input rings then take the new rate's length,
// shorter from 192 kHz down to 48 kHz.
TEST (IdleTypes, RateChangeWhileIdle)
{
    const std::pair<double, double> changes[] = { { 48000.0, 96000.0 }, { 48000.0, 44100.0 }, { 192000.0, 48000.0 } };
    for (const auto& [oldRate, newRate] : changes)
    {
        SCOPED_TRACE (oldRate);
        SCOPED_TRACE (newRate);
        // Selected again within the replay length of the change, and long after it.
        for (const double back : { 0.005, 0.5 })
        {
            SCOPED_TRACE (back);
            expectSameSound ({ "rate change", oldRate, 2.0, 1.0,
                               { { 0.0, gain, 1.0 }, { 0.3, boostEnable, 1.0 }, { 0.4, boostEnable, 0.0 },
                                 { 0.9, setRate, newRate }, { 0.9 + back, boostEnable, 1.0 }, { 1.7, gainType, 1.0 } } });
        }
    }
}

// The activity a dynamics type reports right after it is selected depends on whether it acted while
// idle: loud input, then silence, and the type selected while its hold from the loud part still
// runs and the input no longer reaches it.
TEST (IdleTypes, ActivityOfATypeSelectedAfterItsIdleStretch)
{
    // The clip limiter stops acting with the input; the compressor's detector takes some 160 ms to
    // fall below its knee.
    const struct
    {
        int from, to;
        double selectedAfterSilence;
    } cases[] = { { 2, 1, 0.05 }, { 1, 2, 0.25 }, { 0, 1, 0.05 }, { 0, 2, 0.25 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " -> " << c.to);
        Case render { "activity", 48000.0, 2.0, 1.0,
                      { { 0.0, dynamicsType, static_cast<double> (c.from) }, { 1.6 + c.selectedAfterSilence, dynamicsType, static_cast<double> (c.to) } } };
        render.silentFrom = 1.6;
        expectSameSound (render);
    }
}

// The amp mode's filtered paths stop once their weights have faded (about a second after a change)
// and come back by an exact replay or a rebuild, at every rate; modes 0 and 2 run none of them.
TEST (IdleTypes, AmpModePathsComeBack)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        // Back shortly after the path stopped (a replay from where it stopped) and long after.
        for (const double back : { 1.02, 1.08, 1.6 })
        {
            SCOPED_TRACE (back);
            const auto result = expectSameSound ({ "amp modes", rate, 1.3 + back, 1.0,
                                                   { { 0.0, ampMode, 4.0 }, { 0.1, ampMode, 3.0 }, { 0.2, ampMode, 1.0 },
                                                     { 0.3, ampMode, 2.0 }, { 0.3 + back - 0.05, ampMode, 3.0 },
                                                     { 0.3 + back, ampMode, 4.0 }, { 0.3 + back + 0.02, ampMode, 1.0 } } });
            EXPECT_GT (result.chunksWithStoppedAmpPath, 0);
        }
    }
}

// The band-split filter stops once its weight has faded and its glides have settled, and comes back
// by an exact replay or a rebuild when selected again or when its controls move while it is idle.
TEST (IdleTypes, BandSplitFilterComesBack)
{
    // Its coefficients take about a second to settle after the controls are set.
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        for (const double back : { 0.35, 0.9 })
        {
            SCOPED_TRACE (back);
            const auto result = expectSameSound ({ "tone types", rate, 2.5 + back, 1.0,
                                                   { { 0.0, eqType, 0.0 }, { 0.0, eq1, 0.1 }, { 0.0, eq2, 0.9 }, { 0.0, bass, 0.8 },
                                                     { 1.3, eqType, 2.0 }, { 1.3 + back, eqType, 0.0 }, { 1.35 + back, eqType, 1.0 },
                                                     // moved while idle: it comes back to glide
                                                     { 2.0 + back, eq1, 0.7 }, { 2.4 + back, eqType, 0.0 } } });
            EXPECT_GT (result.chunksWithBandSplitStopped, 0);
        }
    }
}
