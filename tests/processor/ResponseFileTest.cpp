// User response files: read with the samples JUCE's readers gave, whatever else the file holds
// (hostile metadata, lying lengths, absurd samples) through every route that names one, within
// bounded time and memory; decoded once per content; and a worker that does not outlive what it
// reads when a host exits with an instance alive.
#include "HeldResponse.h"
#include "HostileResponses.h"
#include "ImpulseResponseFile.h"
#include "PresetRecord.h"
#include "PresetTestSupport.h"
#include "RecordedProcessor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** The first channel as JUCE's own readers decode the file, cut to what the engine uses. */
std::vector<float> readByJuce (const juce::File& file, double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    const int n = static_cast<int> (std::min<juce::int64> (reader->lengthInSamples, ResponseDecoder::maxFrames));
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), n);
    reader->read (&buffer, 0, n, 0, true, true);
    rate = reader->sampleRate;
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + n };
}

/** Noise over the whole range, with both extremes and silence in it. */
juce::AudioBuffer<float> testSignal (int channels, int frames)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, uniform (random));
    buffer.setSample (0, 1, 1.0f);
    buffer.setSample (0, 2, -1.0f);
    buffer.setSample (0, 3, 0.0f);
    return buffer;
}

/** Interleaved integer or float frames of `signal` in a hand-made file JUCE also reads. */
std::vector<std::uint8_t> handMade (const char* layout, const juce::AudioBuffer<float>& signal)
{
    using HostileResponses::Builder;
    const std::string kind (layout);
    const int channels = signal.getNumChannels();
    const bool aiff = kind.rfind ("aif", 0) == 0;
    const bool floating = kind.find ("float") != std::string::npos;
    const std::uint32_t bits = kind.find ("16") != std::string::npos ? 16 : kind.find ("24") != std::string::npos ? 24 : 32;

    Builder samples;
    for (int i = 0; i < signal.getNumSamples(); ++i)
        for (int c = 0; c < channels; ++c)
        {
            const float x = signal.getSample (c, i);
            std::uint32_t word = 0;
            if (floating)
                std::memcpy (&word, &x, 4);
            else
                word = static_cast<std::uint32_t> (static_cast<std::int32_t> (juce::jlimit (-2147483648.0, 2147483647.0, std::round (x * 2147483648.0))));
            if (! floating)
                word >>= (32 - bits);
            const bool littleEndian = ! aiff || kind == "aifc sowt 16";
            for (std::uint32_t b = 0; b < bits / 8; ++b)
                samples.data.push_back (static_cast<std::uint8_t> (word >> (8 * (littleEndian ? b : bits / 8 - 1 - b))));
        }

    Builder file;
    if (! aiff)
    {
        Builder fmt;
        fmt.le16 (0xfffe);
        fmt.le16 (static_cast<std::uint32_t> (channels));
        fmt.le32 (44100);
        fmt.le32 (44100 * static_cast<std::uint32_t> (channels) * bits / 8);
        fmt.le16 (static_cast<std::uint32_t> (channels) * bits / 8);
        fmt.le16 (bits);
        fmt.le16 (22);
        fmt.le16 (bits);
        fmt.le32 (3);
        fmt.le16 (floating ? 3 : 1);
        for (int byte : { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 })
            fmt.data.push_back (static_cast<std::uint8_t> (byte));
        Builder chunks;
        chunks.riffChunk ("fmt ", fmt);
        chunks.riffChunk ("data", samples);
        return HostileResponses::wav (chunks);
    }

    Builder comm;
    comm.be16 (static_cast<std::uint32_t> (channels));
    comm.be32 (static_cast<std::uint32_t> (signal.getNumSamples()));
    comm.be16 (bits);
    for (int byte : { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 }) // 44100
        comm.data.push_back (static_cast<std::uint8_t> (byte));
    comm.text (floating ? "fl32" : kind == "aifc sowt 16" ? "sowt" : "NONE");
    comm.be16 (0); // empty compression name
    Builder ssnd;
    ssnd.be32 (0);
    ssnd.be32 (0);
    ssnd.append (samples.data);
    Builder chunks;
    chunks.iffChunk ("COMM", comm);
    chunks.iffChunk ("SSND", ssnd);
    file.text ("FORM");
    file.be32 (static_cast<std::uint32_t> (4 + chunks.data.size()));
    file.text ("AIFC");
    file.append (chunks.data);
    return file.data;
}

/** The largest output magnitude of a full-scale sine through the processor; infinity if any
    sample is not finite. */
float outputPeak (KelvornAudioProcessor& processor)
{
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < 8; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                block.setSample (c, i, std::sin (0.05f * static_cast<float> (b * 256 + i)));
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
            {
                const float x = block.getSample (c, i);
                peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : INFINITY;
            }
    }
    return peak;
}

constexpr float userCabinet = 6.0f / 7.0f;

/** A preset record choosing the user's cabinet in every amp switch position, naming `response`. */
std::string presetNaming (const juce::File& response)
{
    juce::XmlElement record (PresetRecord::tagName);
    record.setAttribute ("presetName", "Hostile");
    record.setAttribute ("irFilePath", response.getFullPathName());
    for (int position = 0; position < 3; ++position)
        record.setAttribute ("ampCab_cab" + juce::String (position), static_cast<double> (userCabinet));
    return record.toString().toStdString();
}

/** Sets a child's address space to 2 GB: a reader that allocates what a file claims dies. Not
    under AddressSanitizer, whose shadow memory alone takes terabytes of address space. */
void limitAddressSpace()
{
#if ! defined(__SANITIZE_ADDRESS__)
    rlimit limit { 2ull << 30, 2ull << 30 };
    setrlimit (RLIMIT_AS, &limit);
#endif
}
} // namespace

TEST (ResponseFiles, SamplesAreThoseJuceReadersGave)
{
    TemporaryFolder folder;
    const auto mono = testSignal (1, 20000); // longer than the engine uses
    const auto stereo = testSignal (2, 3000);

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> write;
    };
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    const auto written = [] (juce::AudioFormat& format, const juce::AudioBuffer<float>& signal, double rate, int bits)
    {
        return [&format, &signal, rate, bits] (const juce::File& file) { return writeAudio (format, file, signal, rate, bits); };
    };
    const auto made = [] (const char* layout, const juce::AudioBuffer<float>& signal)
    {
        return [layout, &signal] (const juce::File& file) { const auto bytes = handMade (layout, signal); return file.replaceWithData (bytes.data(), bytes.size()); };
    };
    const Case cases[] = {
        { "WAV 8 bits", written (wav, mono, 48000.0, 8) },
        { "WAV 16 bits", written (wav, mono, 44100.0, 16) },
        { "WAV 24 bits", written (wav, mono, 96000.0, 24) },
        { "WAV 32-bit float", written (wav, mono, 48000.0, 32) },
        { "WAV 24 bits, stereo", written (wav, stereo, 88200.0, 24) },
        { "WAV extensible 16 bits, stereo", made ("wav 16", stereo) },
        { "WAV extensible 24 bits", made ("wav 24", mono) },
        { "WAV extensible 32 bits", made ("wav 32", mono) },
        { "WAV extensible float", made ("wav float", stereo) },
        { "AIFF 8 bits", written (aiff, mono, 48000.0, 8) },
        { "AIFF 16 bits, stereo", written (aiff, stereo, 44100.0, 16) },
        { "AIFF 24 bits", written (aiff, mono, 48000.0, 24) },
        { "AIFC 32 bits", made ("aifc 32", mono) },
        { "AIFC little-endian 16 bits", made ("aifc sowt 16", stereo) },
        { "AIFC float", made ("aifc float", mono) },
        { "FLAC 16 bits", written (flac, mono, 48000.0, 16) },
        { "FLAC 24 bits, stereo", written (flac, stereo, 44100.0, 24) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
#if defined(__SANITIZE_ADDRESS__)
        // JUCE's FLAC reader shifts negative samples left, which UndefinedBehaviorSanitizer stops
        // on: the FLAC rows are compared in the plain build.
        if (juce::String (c.name).startsWith ("FLAC"))
            continue;
#endif
        const auto extension = juce::String (c.name).startsWith ("WAV") ? ".wav" : juce::String (c.name).startsWith ("FLAC") ? ".flac" : ".aif";
        const auto file = folder.file (juce::String (c.name).replaceCharacters (" ,-", "___") + extension);
        ASSERT_TRUE (c.write (file));

        double juceRate = 0.0;
        const auto expected = readByJuce (file, juceRate);
        ASSERT_FALSE (expected.empty());

        ImpulseResponseFile reader;
        const auto result = reader.read (file);
        ASSERT_TRUE (result->ok()) << result->refusal;
        EXPECT_EQ (result->sampleRate, juceRate);
        ASSERT_EQ (result->samples.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ (result->samples[i], expected[i]) << "sample " << i; // bit for bit
    }
}

TEST (ResponseFiles, PeakBoundAndFiniteSamples)
{
    // A response may be louder than full scale (an unnormalised export), up to a peak of 64.
    struct Case
    {
        double sample;
        int bits;
        bool loads;
    };
    const Case cases[] = {
        { 64.0, 32, true }, { -64.0, 64, true }, { 3.9, 32, true },
        { std::nextafter (64.0f, 100.0f), 32, false }, { -64.000001, 64, false }, { 1e6, 32, false },
        { FLT_MAX, 32, false }, { DBL_MAX, 64, false }, { -INFINITY, 32, false }, { NAN, 64, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.sample) + ", " + std::to_string (c.bits) + " bits");
        const auto bytes = HostileResponses::floatWav ({ 0.25, c.sample, 0.0 }, c.bits);
        ResponseDecoder::MemorySource source (bytes.data(), bytes.size());
        const auto result = ResponseDecoder::decode (source);
        EXPECT_EQ (result.ok(), c.loads) << result.refusal;
        if (c.loads)
        {
            EXPECT_EQ (result.samples, (std::vector<float> { 0.25f, static_cast<float> (c.sample), 0.0f }));
        }
    }
}

TEST (ResponseFiles, HostileFilesThroughEveryRoute)
{
    // Each file in a child with an alarm and a 2 GB address space, through the four routes that
    // name a response file: loadImpulseResponse ("Load From File..."), a preset file, a host state
    // and a "00 - INIT" preset found at start-up. Each either loads exactly its samples or is
    // refused, leaving the cabinet held before (or none); the output stays finite either way.
    enum Route { direct, presetFile, hostState, startUpPreset };
    const Route routes[] = { direct, presetFile, hostState, startUpPreset };
    const auto take = [] (Route route, const DocumentsTree& tree, const juce::File& response, juce::String* why)
    {
        if (route == startUpPreset)
            tree.write ("Orvanel/Presets/Kelvorn/Bank 1/00 - INIT.ovpreset", presetNaming (response));
        auto processor = std::make_unique<KelvornAudioProcessor> (tree.root.get());
        processor->prepareToPlay (48000.0, 256);
        if (route == direct)
        {
            setParameter (*processor, ParameterIndex::cabinet, 2.0f / 7.0f);
            processor->waitForCabinet();
            processor->loadImpulseResponse (response, why);
            setParameter (*processor, ParameterIndex::cabinet, userCabinet);
        }
        else if (route == presetFile)
        {
            processor->loadPresetFile (tree.write ("preset.ovpreset", presetNaming (response)));
        }
        else if (route == hostState)
        {
            const auto block = makeStateBlock (presetNaming (response));
            processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        }
        processor->waitForCabinet();
        return processor;
    };

    // What a refused file must leave: what naming a missing file leaves (the record's own cabinet
    // choices still apply). Worked out here, before any child is forked.
    std::vector<std::vector<float>> leftByAMissingFile;
    for (const auto route : routes)
    {
        DocumentsTree tree;
        leftByAMissingFile.push_back (heldSamples (*take (route, tree, tree.root.get().getChildFile ("missing.wav"), nullptr)->leftEngine));
    }

    // No processor (and so no cabinet worker) is alive here: the children may be forked.
    const auto style = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "fast");
    for (const auto& c : HostileResponses::all())
    {
        SCOPED_TRACE (c.name);
        const auto child = [&]
        {
            alarm (30);
            limitAddressSpace();
            const auto fail = [] (const std::string& why) { std::fprintf (stderr, "%s\n", why.c_str()); std::_Exit (1); };

            DocumentsTree tree;
            const auto file = tree.root.get().getChildFile (c.fileName);
            file.replaceWithData (c.bytes.data(), c.bytes.size());
            const KelvornAudioProcessor keeper (tree.root.get()); // keeps the worker and what it prepared

            for (const auto route : routes)
            {
                const auto where = std::string (" (route ") + std::to_string (route) + ")";
                juce::String why;
                const auto processor = take (route, tree, file, &why);

                if (processor->irLoaded != c.loads)
                    fail ("irLoaded" + where);
                if (route == direct && ! c.loads && ! why.contains (c.fileName))
                    fail ("no reason naming the file: " + why.toStdString());
                const auto held = heldSamples (*processor->leftEngine);
                if (c.loads && held != HostileResponses::expectedSamples())
                    fail ("the file's samples are not what the engines hold" + where);
                if (! c.loads && held != leftByAMissingFile[static_cast<size_t> (route)])
                    fail ("a refused file changed the cabinet" + where);
                if (! (outputPeak (*processor) < 100.0f))
                    fail ("output not finite or far too loud" + where);
            }
            std::_Exit (0);
        };
        EXPECT_EXIT (child(), ::testing::ExitedWithCode (0), "");
    }
    GTEST_FLAG_SET (death_test_style, style);
}

TEST (ResponseFiles, DecodedOncePerContent)
{
    // CAB, AMPT, preset and rate changes read the user's file again; only a file whose content
    // changed (size, modification time) is decoded again. Shown by swapping the content behind
    // the same size and time: the response decoded before stays.
    TemporaryFolder folder;
    const auto file = folder.file ("cab.wav");
    juce::AudioBuffer<float> first (1, 64), second (1, 64);
    first.clear();
    second.clear();
    first.setSample (0, 0, 0.5f);
    second.setSample (0, 0, -0.5f);
    ASSERT_TRUE (writeWav (file, first, 48000.0, 16));
    struct stat original {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &original), 0);

    TemporaryFolder documents;
    KelvornAudioProcessor processor (documents.get());
    processor.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (processor.loadImpulseResponse (file));
    setParameter (processor, ParameterIndex::cabinet, userCabinet);
    processor.waitForCabinet();
    ASSERT_EQ (heldSamples (*processor.leftEngine)[0], 0.5f);

    const auto rewrite = [&] (const juce::AudioBuffer<float>& content, const timespec& modified)
    {
        juce::MemoryBlock bytes;
        const auto scratch = folder.file ("scratch.wav");
        ASSERT_TRUE (writeWav (scratch, content, 48000.0, 16));
        ASSERT_TRUE (scratch.loadFileAsData (bytes));
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && out.setPosition (0));
        out.write (bytes.getData(), bytes.getSize()); // in place: same inode, same size
        out.flush();
        const timespec times[2] = { modified, modified };
        ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
    };

    rewrite (second, original.st_mtim);
    setParameter (processor, ParameterIndex::cabinet, 1.0f / 7.0f);
    setParameter (processor, ParameterIndex::cabinet, userCabinet);
    processor.prepareToPlay (96000.0, 64);
    processor.waitForCabinet();
    EXPECT_EQ (heldSamples (*processor.leftEngine)[0], 0.5f) << "same size and time: not decoded again";

    timespec later = original.st_mtim;
    later.tv_sec += 10;
    rewrite (second, later);
    setParameter (processor, ParameterIndex::cabinet, 1.0f / 7.0f);
    setParameter (processor, ParameterIndex::cabinet, userCabinet);
    processor.waitForCabinet();
    EXPECT_EQ (heldSamples (*processor.leftEngine)[0], -0.5f) << "a new modification time: decoded again";
}

TEST (ResponseFiles, RefusalsSayWhy)
{
    TemporaryFolder folder;
    struct Case
    {
        const char* fileName;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        { "cab.ogg", HostileResponses::floatWav ({ 0.5 }, 32), "Ogg Vorbis" },
        { "cab.txt", HostileResponses::floatWav ({ 0.5 }, 32), "does not end in" },
        { "loud.wav", HostileResponses::floatWav ({ 0.5, 1e6 }, 32), "far louder" },
        { "text.wav", { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!' }, "not a WAV, AIFF or FLAC file" },
    };
    TemporaryFolder documents;
    KelvornAudioProcessor processor (documents.get());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = folder.file (c.fileName);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        juce::String why;
        EXPECT_FALSE (processor.loadImpulseResponse (file, &why));
        EXPECT_TRUE (why.startsWith ("\"" + file.getFileName() + "\" cannot be used as a cabinet: ")) << why;
        EXPECT_TRUE (why.contains (c.reason)) << why;
    }
    juce::String why;
    EXPECT_FALSE (processor.loadImpulseResponse (folder.file ("missing.wav"), &why));
    EXPECT_TRUE (why.contains ("missing.wav")) << why;
    EXPECT_FALSE (processor.irLoaded);
}

TEST (CabinetWorkerAtExit, AnInstanceLeftAliveAtExitIsHarmless)
{
    // Hosts may exit with an instance alive, its cabinet worker in the middle of a job. The exit
    // handlers must not free what the job reads (AddressSanitizer reports a use after free, and the
    // child exits with its error code).
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            auto* processor = new KelvornAudioProcessor (juce::File ("/nonexistent-kelvorn-documents"));
            processor->prepareToPlay (48000.0, 64);
            for (int i = 0; i < 50; ++i)
                setParameter (*processor, ParameterIndex::cabinet, static_cast<float> (i % 6) / 7.0f);
            processor->prepareToPlay (44100.0, 64);
            for (int i = 0; i < 6; ++i)
                setParameter (*processor, ParameterIndex::cabinet, static_cast<float> (i) / 7.0f);
            std::exit (0);
        },
        ::testing::ExitedWithCode (0), "");
}
