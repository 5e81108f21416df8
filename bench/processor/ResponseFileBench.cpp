// How long a cabinet change waits behind a user's response file. One instance has its file as
// cabinet and asks for it again (as CAB, AMPT, preset and rate changes do); another instance
// changes its cabinet at the same moment. The process's one worker takes both jobs, so the time
// until both are prepared is what the second instance's change waits. `changed` 1 gives the file
// a new modification time before every request, so it is decoded again each time (the longest
// wait); 0 reads the same unchanged file. `longest_ms` is the slowest iteration.
#include "HostileResponses.h"
#include "KelvornAudioProcessor.h"
#include "../../tests/processor/TestFiles.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr int responseFrames = 16384;

struct Kind
{
    const char* fileName;
    std::function<bool (const juce::File&)> write;
};

bool writeWith (juce::AudioFormat& format, const juce::File& file, int bits)
{
    juce::AudioBuffer<float> response (2, responseFrames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < responseFrames; ++i)
            response.setSample (c, i, 0.9f * std::exp (-static_cast<float> (i) / 2000.0f) * std::sin (0.37f * static_cast<float> (i + c)));
    return writeAudio (format, file, response, 48000.0, bits);
}

bool writeHostile (const juce::File& file)
{
    for (const auto& c : HostileResponses::all())
        if (file.getFileName() == juce::String (c.fileName))
            return file.replaceWithData (c.bytes.data(), c.bytes.size());
    return false;
}

juce::WavAudioFormat wav;
juce::AiffAudioFormat aiff;
juce::FlacAudioFormat flac;

// Files the old reader took in finite time first; those it hung or crashed on after them.
const Kind kinds[] = {
    { "wav16.wav", [] (const juce::File& f) { return writeWith (wav, f, 16); } },
    { "wav24.wav", [] (const juce::File& f) { return writeWith (wav, f, 24); } },
    { "float.wav", [] (const juce::File& f) { return writeWith (wav, f, 32); } },
    { "aiff16.aif", [] (const juce::File& f) { return writeWith (aiff, f, 16); } },
    { "flac24.flac", [] (const juce::File& f) { return writeWith (flac, f, 24); } },
    { "marks.aif", writeHostile },
    { "comments.aif", writeHostile },
    { "million.wav", writeHostile },
    { "storm.wav", writeHostile },
    { "ixml.wav", writeHostile },
    { "smpl.wav", writeHostile },
    { "adtl.wav", writeHostile },
};

void setCabinet (KelvornAudioProcessor& processor, int choice)
{
    processor.parameters[ParameterIndex::cabinet]->setValueNotifyingHost (static_cast<float> (choice) / 7.0f);
}
} // namespace

static void BM_CabinetChangeBehindResponseFile (benchmark::State& state)
{
    const auto& kind = kinds[static_cast<size_t> (state.range (0))];
    const bool changed = state.range (1) != 0;
    state.SetLabel (kind.fileName);

    TemporaryFolder documents;
    const auto file = documents.file (kind.fileName);
    if (! kind.write (file))
    {
        state.SkipWithError ("could not write the file");
        return;
    }

    KelvornAudioProcessor reader (documents.get()), other (documents.get());
    reader.prepareToPlay (48000.0, 512);
    other.prepareToPlay (48000.0, 512);
    reader.loadImpulseResponse (file);
    setCabinet (reader, 6);
    reader.waitForCabinet();

    double longest = 0.0;
    int flip = 0;
    timespec modified {};
    for (auto _ : state)
    {
        if (changed)
        {
            ++modified.tv_sec;
            const timespec times[2] = { modified, modified };
            utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0);
        }
        const auto start = std::chrono::steady_clock::now();
        setCabinet (reader, 6);
        setCabinet (other, flip ^= 1);
        other.waitForCabinet();
        reader.waitForCabinet();
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
        longest = std::max (longest, seconds);
    }
    state.counters["longest_ms"] = longest * 1e3;
}

static void responseFileKinds (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "kind", "changed" });
    for (int changed : { 0, 1 })
        for (int k = 0; k < static_cast<int> (std::size (kinds)); ++k)
            benchmark->Args ({ k, changed });
}
BENCHMARK (BM_CabinetChangeBehindResponseFile)->Apply (responseFileKinds)->UseManualTime()->Iterations (20)->Unit (benchmark::kMillisecond);
