/*
 * Checks PartitionedConvolver, and PlainLanesConvolver beside it, against a long-double direct
 * convolution for responses of 1 to 65536 taps. Input is fed in calls of random length, so the
 * output must not depend on how the input is cut. Other tests pin down the head and partition
 * sizes chosen for each length, the reset on loading, the silence of an empty response and the
 * absence of allocation in process. Convolvers that load the same response share spectra slots
 * without changing a single bit of output, on one thread or several.
 */
#include "AllocationCounter.h"
#include "PartitionedConvolver.h"
#include "PlainLanesConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Values are uniform in [-1, 1], so no sample exceeds 1 in magnitude; the seed makes each vector
// repeatable.
std::vector<double> randomVector (size_t n, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<double> v (n);
    for (auto& x : v)
        x = distribution (generator);
    return v;
}

/** y[i] = sum h[j] x[i - j], in long double, by scattering each nonzero input sample. */
std::vector<double> directConvolution (const std::vector<double>& x, const std::vector<double>& h)
{
    // The output keeps the input's length: taps that would land past its end are dropped. For
    // example, with 400 input samples and 2048 taps, the sample at i = 390 adds only 10 taps.
    std::vector<long double> y (x.size(), 0.0L);
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Skipping zero samples keeps the sparse long inputs cheap, since only about one sample in
        // a thousand past the dense part is scattered.
        if (x[i] == 0.0)
            continue;
        const size_t taps = std::min (h.size(), x.size() - i);
        for (size_t j = 0; j < taps; ++j)
            y[i + j] += static_cast<long double> (x[i]) * h[j];
    }
    return { y.begin(), y.end() };
}

/** Runs x through the convolver in calls of 1 to 200 samples. */
template <class Convolver>
std::vector<double> convolveInRandomCalls (Convolver& convolver, const std::vector<double>& x, unsigned seed)
{
    std::mt19937 generator (seed);
    // Each call takes 1 to 200 samples, and the last call is clipped to what remains, so the calls
    // cover x exactly.
    std::uniform_int_distribution<int> callLength (1, 200);
    std::vector<double> y (x.size());
    for (size_t start = 0; start < x.size();)
    {
        const int n = std::min (callLength (generator), static_cast<int> (x.size() - start));
        convolver.process (x.data() + start, y.data() + start, n);
        start += static_cast<size_t> (n);
    }
    return y;
}

// The engine's convolver is the default; PlainLanesConvolver can be named instead, and any type
// with loadImpulse and process fits.
template <class Convolver = PartitionedConvolver>
std::unique_ptr<Convolver> makeConvolver (const std::vector<double>& h)
{
    auto convolver = std::make_unique<Convolver>();
    convolver->loadImpulse (h.data(), static_cast<int> (h.size()));
    return convolver;
}

std::vector<double> singleTap (int length, int position)
{
    std::vector<double> h (static_cast<size_t> (length), 0.0);
    h[static_cast<size_t> (position)] = 1.0;
    return h;
}

// With input no larger than 1 in magnitude, this sum bounds every output sample, so tolerances are
// scaled by it.
double tapMagnitudeSum (const std::vector<double>& h)
{
    double sum = 0.0;
    for (const double v : h)
        sum += std::abs (v);
    return sum;
}

// Walks a's length, so b must be at least as long as a.
double largestDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

/** True where the engine's convolver runs its AVX2 and FMA build. */
bool runsWideBuild()
{
#if defined(__GNUC__) && ! defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
    // Only GCC on x86 asks the processor; everywhere else this is false, and the build test then
    // demands bit-identical output.
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}
} // namespace

TEST (PartitionedConvolver, MatchesDirectConvolutionFromTheFirstSample)
{
    struct Case
    {
        int taps;
        int denseInput;  // random samples at the start
        int totalInput;  // then zeros with a few random impulses, to reach the far partitions cheaply
    };
    // 8 and 9 taps straddle a change of head length (8 against 16). The last case runs 70000
    // samples, past its 65536 taps, to reach the far partitions.
    const Case cases[] = { { 1, 400, 400 },      { 7, 400, 400 },       { 8, 400, 400 },     { 9, 400, 400 },
                           { 33, 600, 600 },     { 100, 1000, 1000 },   { 2048, 6000, 6000 }, { 5000, 12000, 12000 },
                           { 65536, 3000, 70000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("taps = " + std::to_string (c.taps));
        const auto h = randomVector (static_cast<size_t> (c.taps), static_cast<unsigned> (c.taps));
        auto x = randomVector (static_cast<size_t> (c.totalInput), 1000u + static_cast<unsigned> (c.taps));
        std::mt19937 generator (5u);
        // Past the dense part, a sample is zeroed unless generator() % 1000 is 0, which leaves
        // about one in a thousand.
        for (size_t i = static_cast<size_t> (c.denseInput); i < x.size(); ++i)
            if (generator() % 1000 != 0)
                x[i] = 0.0;

        const auto expected = directConvolution (x, h);

        // Both builds, the engine's and the one every machine runs. Rounding grows with the sum
        // of the taps' magnitudes times the input's peak (1 here).
        const unsigned callSeed = static_cast<unsigned> (c.taps) * 7u;
        auto engineBuild = makeConvolver (h);
        auto plainBuild = makeConvolver<PlainLanesConvolver> (h);
        // With 2048 taps uniform in [-1, 1], the magnitudes sum to about 1024, giving a bound near
        // 1e-12.
        EXPECT_LT (largestDifference (convolveInRandomCalls (*engineBuild, x, callSeed), expected), 1e-15 * tapMagnitudeSum (h));
        EXPECT_LT (largestDifference (convolveInRandomCalls (*plainBuild, x, callSeed), expected), 1e-15 * tapMagnitudeSum (h));
    }
}

TEST (PartitionedConvolver, BuildsAgreeToTheLastBitsAndTheWideOneRunsWhereItCan)
{
    // The engine's response length and the longest, in calls of every length from 1 to 200.
    for (const int taps : { 2048, 65536 })
    {
        SCOPED_TRACE ("taps = " + std::to_string (taps));
        const auto h = randomVector (static_cast<size_t> (taps), 61u);
        const auto x = randomVector (static_cast<size_t> (taps) + 4000, 62u);
        auto engineBuild = makeConvolver (h);
        auto plainBuild = makeConvolver<PlainLanesConvolver> (h);
        const auto y = convolveInRandomCalls (*engineBuild, x, 63u);
        // A different seed from the engine build's, so agreement also depends on the output
        // ignoring how the input is cut.
        const auto plain = convolveInRandomCalls (*plainBuild, x, 64u);

        const double difference = largestDifference (y, plain);
        EXPECT_LT (difference, 1e-15 * tapMagnitudeSum (h));
        // Fused multiply-adds round differently somewhere: proof that the wide build ran.
        if (runsWideBuild())
            EXPECT_GT (difference, 0.0);
        else
            EXPECT_EQ (difference, 0.0);
    }
}

TEST (PartitionedConvolver, NewConvolverPassesItsInputUnchanged)
{
    auto convolver = std::make_unique<PartitionedConvolver>(); // megabytes: never on the stack
    const auto x = randomVector (500, 3u);
    const auto y = convolveInRandomCalls (*convolver, x, 4u);
    // Exact equality: before any load, a convolver acts as a unit impulse.
    EXPECT_EQ (y, x);
}

TEST (PartitionedConvolver, SingleTapDelaysTheInputByItsPosition)
{
    // Tap 5 lies in the head, 40 in the first level, 300 in the second (row {2048, 32, 256}).
    const auto x = randomVector (3000, 11u);
    for (const int delay : { 5, 40, 300 })
    {
        SCOPED_TRACE ("tap " + std::to_string (delay));
        auto convolver = makeConvolver (singleTap (2048, delay));
        const auto y = convolveInRandomCalls (*convolver, x, 12u);
        for (size_t i = 0; i < y.size(); ++i)
        {
            // The output before the delay is zero because the convolver starts from silence.
            const double expected = i < static_cast<size_t> (delay) ? 0.0 : x[i - static_cast<size_t> (delay)];
            ASSERT_NEAR (y[i], expected, 1e-15) << "sample " << i;
        }
    }
}

TEST (PartitionedConvolver, OutputDoesNotDependOnHowTheInputIsCut)
{
    const auto h = randomVector (2048, 21u);
    const auto x = randomVector (4000, 22u);

    auto whole = makeConvolver (h);
    std::vector<double> one (48), three (48);
    // One call of 48 samples must equal three calls of 16 bit for bit, not merely closely.
    whole->process (x.data(), one.data(), 48);
    auto split = makeConvolver (h);
    for (int i = 0; i < 3; ++i)
        split->process (x.data() + 16 * i, three.data() + 16 * i, 16);
    EXPECT_EQ (one, three);

    auto perSample = makeConvolver (h);
    std::vector<double> single (x.size());
    // One sample per call is the finest cut possible.
    for (size_t i = 0; i < x.size(); ++i)
        perSample->process (x.data() + i, single.data() + i, 1);
    auto randomCalls = makeConvolver (h);
    EXPECT_EQ (convolveInRandomCalls (*randomCalls, x, 23u), single);
}

TEST (PartitionedConvolver, ChoosesThePartitionRowByResponseLength)
{
    struct Case
    {
        int taps, head, firstCount, secondSize, secondCount;
    };
    // The head equals the first partition size, and the levels add up to the length. For 2048
    // taps, 32 + 7·32 + 7·256 = 2048; for 65536, 64 + 31·64 + 31·2048 = 65536. 100000 keeps the
    // 65536 row.
    const Case cases[] = {
        { 1, 1, 0, 1, 0 },         { 8, 8, 0, 8, 0 },          { 9, 16, 0, 16, 0 },
        { 17, 8, 3, 32, 0 },       { 100, 16, 7, 128, 0 },     { 129, 16, 3, 64, 3 },
        { 2048, 32, 7, 256, 7 },   { 2049, 32, 15, 512, 7 },   { 65536, 64, 31, 2048, 31 },
        { 100000, 64, 31, 2048, 31 },
    };

    auto convolver = std::make_unique<PartitionedConvolver>();
    // Before any load, the head is 8.
    EXPECT_EQ (convolver->getHeadLength(), 8);
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("taps = " + std::to_string (c.taps));
        // Every tap is 0.5 because only the length chooses the row.
        const std::vector<double> h (static_cast<size_t> (c.taps), 0.5);
        // The same convolver is reloaded for each case, so the row must follow the latest load.
        convolver->loadImpulse (h.data(), c.taps);
        EXPECT_EQ (convolver->getHeadLength(), c.head);
        EXPECT_EQ (convolver->getFirstPartitionSize(), c.head);
        EXPECT_EQ (convolver->getFirstPartitionCount(), c.firstCount);
        EXPECT_EQ (convolver->getSecondPartitionSize(), c.secondSize);
        EXPECT_EQ (convolver->getSecondPartitionCount(), c.secondCount);
    }
}

TEST (PartitionedConvolver, LoadingRestartsFromSilence)
{
    const auto h = randomVector (2048, 31u);
    const auto before = randomVector (1000, 32u);
    const auto after = randomVector (1000, 33u);

    // Loaded with a different 5000-tap response and run first, so any state left over would show
    // after the reload.
    auto used = makeConvolver (randomVector (5000, 34u));
    convolveInRandomCalls (*used, before, 35u);
    used->loadImpulse (h.data(), 2048);
    const auto y = convolveInRandomCalls (*used, after, 36u);

    auto fresh = makeConvolver (h);
    // Equal bit for bit even though the two runs are cut differently (seeds 36 and 37).
    EXPECT_EQ (y, convolveInRandomCalls (*fresh, after, 37u));
}

TEST (PartitionedConvolver, NoTapsMeansSilence)
{
    auto convolver = std::make_unique<PartitionedConvolver>();
    // A null pointer with zero taps is accepted and gives zeros, unlike the unloaded convolver,
    // which passes its input through.
    convolver->loadImpulse (nullptr, 0);
    const auto x = randomVector (300, 41u);
    EXPECT_EQ (convolveInRandomCalls (*convolver, x, 42u), std::vector<double> (300, 0.0));
}

TEST (PartitionedConvolver, ProcessingAllocatesNothing)
{
    auto convolver = makeConvolver (randomVector (2048, 51u));
    const auto x = randomVector (4096, 52u);
    std::vector<double> y (x.size());

    // Created after the convolver and both buffers exist, so only allocations during the process
    // calls can count.
    AllocationCounter counter;
    for (size_t start = 0; start < x.size(); start += 16)
        convolver->process (x.data() + start, y.data() + start, 16);
    EXPECT_EQ (counter.count(), 0u);
}

namespace
{
/** Convolvers of 2048 distinct random taps, loaded until one finds no free shared slot: that one
    runs on its own copy of the spectra. */
std::vector<std::unique_ptr<PartitionedConvolver>> takeEverySharedSlot (unsigned seed)
{
    std::vector<std::unique_ptr<PartitionedConvolver>> holders;
    // seed++ gives each convolver different taps, so none finds a slot already holding its
    // response.
    do
        holders.push_back (makeConvolver (randomVector (2048, seed++)));
    while (holders.back()->sharesSpectra() && holders.size() <= 1000);
    // The returned convolvers keep their slots occupied for as long as the vector lives.
    return holders;
}
} // namespace

TEST (PartitionedConvolver, SharedSpectraSoundExactlyAsAnOwnCopy)
{
    const auto h = randomVector (2048, 81u);
    const auto x = randomVector (6000, 82u);

    // Every slot held: this response runs on the convolver's own spectra.
    std::vector<double> alone;
    {
        // Destroyed at the closing brace, which frees the slots for the loop below.
        auto holders = takeEverySharedSlot (1000u);
        ASSERT_FALSE (holders.back()->sharesSpectra());
        auto own = makeConvolver (h);
        // With every slot held, h also has to run on its own spectra.
        ASSERT_FALSE (own->sharesSpectra());
        alone = convolveInRandomCalls (*own, x, 83u);
    }

    // Slots free again: the first convolver fills one, the second finds it, and a response loaded
    // again after every slot was rewritten fills one anew.
    for (const char* when : { "first fill", "found", "after the slots were rewritten" })
    {
        SCOPED_TRACE (when);
        auto first = makeConvolver (h);
        auto second = makeConvolver (h);
        EXPECT_TRUE (first->sharesSpectra());
        EXPECT_TRUE (second->sharesSpectra());
        EXPECT_EQ (convolveInRandomCalls (*first, x, 84u), alone);
        EXPECT_EQ (convolveInRandomCalls (*second, x, 85u), alone);
        // After the "found" pass, both convolvers are dropped and every slot is filled with other
        // responses. The returned holders are discarded at once, so the last pass has to load h
        // into a slot again.
        if (std::string (when) == "found")
        {
            first.reset();
            second.reset();
            takeEverySharedSlot (5000u);
        }
    }

    // Shorter taps with zeros after them are the same response; other taps are not.
    auto padded = h;
    // From sample 1500 on, the taps are zero.
    std::fill (padded.begin() + 1500, padded.end(), 0.0);
    auto full = makeConvolver (padded);
    auto cut = makeConvolver (std::vector<double> (padded.begin(), padded.begin() + 1500));
    EXPECT_TRUE (full->sharesSpectra() && cut->sharesSpectra());
    // The same seed on both sides, so only the response could make them differ.
    EXPECT_EQ (convolveInRandomCalls (*full, x, 86u), convolveInRandomCalls (*cut, x, 86u));
    EXPECT_EQ (largestDifference (convolveInRandomCalls (*makeConvolver (h), x, 87u), alone), 0.0);
}

TEST (PartitionedConvolver, ConvolversLoadingOnSeveralThreadsShareSafely)
{
    // Two responses, loaded and dropped over and over on four threads, each output checked.
    const std::vector<std::vector<double>> responses { randomVector (2048, 91u), randomVector (2048, 92u) };
    const auto x = randomVector (700, 93u);
    std::vector<std::vector<double>> expected;
    for (const auto& h : responses)
        expected.push_back (directConvolution (x, h));

    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t] {
            auto convolver = std::make_unique<PartitionedConvolver>();
            for (int round = 0; round < 40; ++round)
            {
                // (round + t) % 2 puts threads 0 and 1 on different responses in the same round,
                // and each thread alternates from round to round.
                const size_t which = static_cast<size_t> (round + t) % responses.size();
                convolver->loadImpulse (responses[which].data(), 2048);
                const auto y = convolveInRandomCalls (*convolver, x, static_cast<unsigned> (round));
                // Failures are counted in the atomic and checked once, after every thread has
                // joined.
                if (largestDifference (y, expected[which]) > 1e-15 * tapMagnitudeSum (responses[which]))
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (wrong.load(), 0);
}
