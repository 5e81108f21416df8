// The six built-in cabinet responses as the program stores them, and as the plug-in plays them.
#include "BuiltInCabinets.h"
#include "KelvornAudioProcessor.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Names and frame counts each built-in cabinet must have, indexed by cabinet choice; since every
// response is mono 32-bit float, a count of 16894 frames means a data chunk of 67576 bytes.
struct Expected
{
    const char* name;
    int frames;
};

// The order must match builtInCabinetIRs() and the index createBuiltInCabinetReader takes, because
// the tests pair them by position.
const Expected expected[numBuiltInCabinets] = {
    { "1x12", 16894 }, { "1x15", 42515 }, { "2x15", 16960 },
    { "4x10", 24044 }, { "8x10 Boogie", 16960 }, { "8x10 SVT", 24961 },
};

// Reads four bytes as a little-endian number by folding from p[3] down to p[0], so the bytes 10 00
// 00 00 give 16.
std::uint32_t u32 (const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t> (p[i]);
    return v;
}

// The two-byte little-endian counterpart of u32, widened to 32 bits so it compares directly with
// unsigned literals.
std::uint32_t u16 (const char* p) { return static_cast<std::uint8_t> (p[0]) | (static_cast<std::uint32_t> (static_cast<std::uint8_t> (p[1])) << 8); }

struct Chunk
{
    std::string id;
    // Body offsets let the fmt and data readers index the embedded bytes without rescanning
    // headers.
    std::size_t offset; // of the chunk's body
    // The size as stored, without the pad byte an odd-sized chunk is followed by.
    std::uint32_t size;
};

// Walks the chunk list after the 12-byte RIFF header: each chunk is an 8-byte id and size, then
// its body, padded to an even length; a fmt chunk of 16 at 12 puts its body at 20 and the next
// chunk at 36. The walk stops once fewer than 8 bytes remain.
std::vector<Chunk> chunksOf (const BuiltInCabinet& cabinet)
{
    std::vector<Chunk> chunks;
    std::size_t position = 12;
    while (position + 8 <= cabinet.size)
    {
        const auto size = u32 (cabinet.data + position + 4);
        chunks.push_back ({ std::string (cabinet.data + position, 4), position + 8, size });
        position += 8 + size + (size & 1u);
    }
    return chunks;
}

// Copies the data body byte for byte into floats, so the stored little-endian IEEE samples are
// taken as native floats; a trailing partial sample is dropped by the division.
std::vector<float> samplesOf (const BuiltInCabinet& cabinet, const Chunk& data)
{
    std::vector<float> samples (data.size / 4);
    std::memcpy (samples.data(), cabinet.data + data.offset, samples.size() * 4);
    return samples;
}

/** Level in dB of the response at `hz` (48 kHz), by direct summation over its first 8192 samples. */
double levelDb (const std::vector<float>& x, double hz)
{
    std::complex<double> sum;
    // Angular step per sample, so the sum is a single DFT bin at hz; the 1e-30 below keeps the
    // logarithm finite for a zero sum.
    const double w = -2.0 * 3.141592653589793 * hz / 48000.0;
    for (std::size_t n = 0; n < std::min<std::size_t> (x.size(), 8192); ++n)
        sum += static_cast<double> (x[n]) * std::polar (1.0, w * static_cast<double> (n));
    return 20.0 * std::log10 (std::abs (sum) + 1e-30);
}

/** The line kelvorn-cabinets levels the responses on: a sawtooth of peak 0.25, E1, G1, A1 and D2
    for 0.5 s each at 48 kHz. */
juce::AudioBuffer<float> referenceBassLine()
{
    // 24000 samples is 0.5 s at 48 kHz, so the whole line is 96000 samples.
    const double notes[] = { 41.203, 48.999, 55.0, 73.416 };
    const int noteSamples = 24000;
    juce::AudioBuffer<float> line (1, noteSamples * 4);
    int i = 0;
    for (double hz : notes)
    {
        double phase = 0.0;
        for (int n = 0; n < noteSamples; ++n, ++i)
        {
            line.setSample (0, i, static_cast<float> (0.25 * (2.0 * phase - 1.0)));
            phase += hz / 48000.0;
            // Wrapping keeps phase in [0, 1), so 2 * phase - 1 ramps from -1 up to 1 and the
            // sawtooth stays within ±0.25.
            phase -= std::floor (phase);
        }
    }
    return line;
}

/** dBFS RMS of `line` played through the plug-in at its defaults with built-in cabinet `choice`. */
double playedLevelDb (const juce::AudioBuffer<float>& line, int choice)
{
    TemporaryFolder documents;
    KelvornAudioProcessor processor (documents.get());
    // One channel in and out, so the played level is that of the single processed channel.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_TRUE (processor.setBusesLayout (mono));
    processor.setNonRealtime (true); // the cabinet is in place from the first block
    processor.prepareToPlay (48000.0, 512);
    // Normalized values step by sevenths; choice 3 becomes about 0.4286.
    processor.parameters[static_cast<size_t> (ParameterIndex::cabinet)]->setValueNotifyingHost (static_cast<float> (choice) / 7.0f);

    juce::AudioBuffer<float> played (line);
    juce::MidiBuffer midi;
    double sum = 0.0;
    for (int start = 0; start < played.getNumSamples(); start += 512)
    {
        // Each block views played's own memory, so processing rewrites it in place; 96000 / 512 is
        // 187.5, so the last block is 256 samples long.
        juce::AudioBuffer<float> block (played.getArrayOfWritePointers(), 1, start, std::min (512, played.getNumSamples() - start));
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (block, midi);
        for (int n = 0; n < block.getNumSamples(); ++n)
            sum += static_cast<double> (block.getSample (0, n)) * block.getSample (0, n);
    }
    // Mean square over every sample, as dB of power.
    return 10.0 * std::log10 (sum / played.getNumSamples());
}
} // namespace

TEST (BuiltInCabinets, WavLayoutLengthAndPeak)
{
    const auto& cabinets = builtInCabinetIRs();
    for (int c = 0; c < numBuiltInCabinets; ++c)
    {
        const auto& cabinet = cabinets[static_cast<size_t> (c)];
        SCOPED_TRACE (cabinet.name);
        EXPECT_STREQ (cabinet.name, expected[c].name);
        ASSERT_GT (cabinet.size, 44u);
        EXPECT_EQ (std::string (cabinet.data, 4), "RIFF");
        // The RIFF size counts everything after its own 8-byte header.
        EXPECT_EQ (u32 (cabinet.data + 4), cabinet.size - 8);
        EXPECT_EQ (std::string (cabinet.data + 8, 4), "WAVE");

        const auto chunks = chunksOf (cabinet);
        ASSERT_GE (chunks.size(), 4u);
        EXPECT_EQ (chunks[0].id, "fmt ");
        EXPECT_EQ (chunks[1].id, "data") << "data right after fmt";
        EXPECT_EQ (chunks[2].id, "LIST");
        EXPECT_EQ (chunks[3].id, "bext");

        const char* fmt = cabinet.data + chunks[0].offset;
        EXPECT_EQ (chunks[0].size, 16u);
        EXPECT_EQ (u16 (fmt), 3u) << "IEEE float";
        EXPECT_EQ (u16 (fmt + 2), 1u) << "mono";
        EXPECT_EQ (u32 (fmt + 4), 48000u);
        // The byte rate and the block align of 4 follow from one channel of 4-byte floats.
        EXPECT_EQ (u32 (fmt + 8), 48000u * 4u);
        EXPECT_EQ (u16 (fmt + 12), 4u);
        EXPECT_EQ (u16 (fmt + 14), 32u);

        EXPECT_EQ (chunks[1].size, static_cast<std::uint32_t> (expected[c].frames) * 4u);
        const auto samples = samplesOf (cabinet, chunks[1]);
        float peak = 0.0f;
        for (float s : samples)
        {
            ASSERT_TRUE (std::isfinite (s));
            peak = std::max (peak, std::abs (s));
        }
        // Exact equality: the responses are stored already scaled to this peak.
        EXPECT_EQ (peak, 0.99655f);
    }
}

TEST (BuiltInCabinets, ReadInPlaceByTheWavReader)
{
    const auto& cabinets = builtInCabinetIRs();
    for (int c = 0; c < numBuiltInCabinets; ++c)
    {
        SCOPED_TRACE (expected[c].name);
        auto reader = createBuiltInCabinetReader (c);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->lengthInSamples, expected[c].frames);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->bitsPerSample, 32u);
        EXPECT_TRUE (reader->usesFloatingPointData);

        auto* stream = dynamic_cast<juce::MemoryInputStream*> (reader->input);
        ASSERT_NE (stream, nullptr);
        // Pointer equality shows the reader streams the embedded bytes themselves.
        EXPECT_EQ (stream->getData(), static_cast<const void*> (cabinets[static_cast<size_t> (c)].data)) << "no copy";
    }

    // Indices outside 0 to 5 give no reader rather than failing.
    EXPECT_EQ (createBuiltInCabinetReader (-1), nullptr);
    EXPECT_EQ (createBuiltInCabinetReader (6), nullptr);
}

TEST (BuiltInCabinets, SixClearlyDifferentBassCabinets)
{
    // Third-octave points from 40 Hz to 8 kHz; responses differ by more than 2 dB RMS pairwise.
    std::vector<double> frequencies;
    // Multiplying by the cube root of 2 gives 23 points, the last near 6451 Hz, since the next
    // would pass 8000.
    for (double hz = 40.0; hz <= 8000.0; hz *= std::pow (2.0, 1.0 / 3.0))
        frequencies.push_back (hz);

    auto meanLevel = [] (const std::vector<float>& x, std::initializer_list<double> hz)
    {
        double sum = 0.0;
        for (double f : hz)
            sum += levelDb (x, f);
        return sum / static_cast<double> (hz.size());
    };

    std::vector<std::vector<double>> curves;
    std::vector<double> topEnd; // 8-12.5 kHz against 200-800 Hz
    for (const auto& cabinet : builtInCabinetIRs())
    {
        const auto samples = samplesOf (cabinet, chunksOf (cabinet)[1]);
        // Each curve is taken relative to 500 Hz, so the comparison is of shape, not of level.
        const double reference = levelDb (samples, 500.0);
        std::vector<double> curve;
        for (double hz : frequencies)
            curve.push_back (levelDb (samples, hz) - reference);
        curves.push_back (curve);

        // Only the first 8192 samples enter levelDb, so longer responses are judged on their first
        // 171 ms.
        topEnd.push_back (meanLevel (samples, { 8000.0, 10000.0, 12500.0 })
                          - meanLevel (samples, { 200.0, 250.0, 315.0, 400.0, 500.0, 630.0, 800.0 }));
        EXPECT_LT (topEnd.back(), -20.0) << cabinet.name << ": bass drivers roll off";
    }

    // The 15-inch cabinets (1 and 2) roll off lower than the 12- and 10-inch ones.
    for (int large : { 1, 2 })
        for (int smaller : { 0, 3, 4, 5 })
            EXPECT_LT (topEnd[static_cast<size_t> (large)], topEnd[static_cast<size_t> (smaller)])
                << expected[large].name << " vs " << expected[smaller].name;

    // Six curves give 15 pairs, each compared by the RMS of their dB difference over the 23
    // points.
    for (size_t a = 0; a < curves.size(); ++a)
        for (size_t b = a + 1; b < curves.size(); ++b)
        {
            double sum = 0.0;
            for (size_t k = 0; k < frequencies.size(); ++k)
                sum += (curves[a][k] - curves[b][k]) * (curves[a][k] - curves[b][k]);
            EXPECT_GT (std::sqrt (sum / static_cast<double> (frequencies.size())), 2.0)
                << expected[a].name << " vs " << expected[b].name;
        }
}

TEST (BuiltInCabinets, EquallyLoudOnTheReferenceBassLine)
{
    // Choosing a cabinet changes the sound, not mainly the level: on a bass line with harmonics,
    // what the plug-in plays through the six lies within 2 dB.
    const auto line = referenceBassLine();
    std::vector<double> levels;
    std::string table;
    for (int c = 0; c < numBuiltInCabinets; ++c)
    {
        levels.push_back (playedLevelDb (line, c));
        table += std::string (expected[c].name) + ": " + std::to_string (levels.back()) + " dBFS\n";
    }
    // The spread between the quietest and loudest of the six must stay within 2 dB; the table is
    // printed on failure.
    const auto [quietest, loudest] = std::minmax_element (levels.begin(), levels.end());
    EXPECT_LE (*loudest - *quietest, 2.0) << table;
}
