#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <vector>

/** A folder under the system's temporary folder, removed with everything in it. Its name is
    unique, since CTest runs several test processes at once. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kelvorn-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};

/** Makes `folder` the process's working folder while it lives. */
class WorkingFolder
{
public:
    explicit WorkingFolder (const juce::File& folder) : changed (folder.setAsCurrentWorkingDirectory()) {}
    ~WorkingFolder() { previous.setAsCurrentWorkingDirectory(); }

private:
    const juce::File previous { juce::File::getCurrentWorkingDirectory() }; // taken before the change

public:
    const bool changed;
};

/** Writes `samples` as a file of `format` through JUCE's writer. */
inline bool writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                        int bitsPerSample)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

/** Writes `samples` as a WAV file through JUCE's writer. */
inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    juce::WavAudioFormat wav;
    return writeAudio (wav, file, samples, sampleRate, bitsPerSample);
}

/** Little-endian byte building for hand-made (and damaged) RIFF files. */
struct Bytes
{
    void text (const char* s) { while (*s != 0) data.push_back (static_cast<std::uint8_t> (*s++)); }
    void u16 (std::uint32_t v) { for (int i = 0; i < 2; ++i) data.push_back (static_cast<std::uint8_t> (v >> (8 * i))); }
    void u32 (std::uint32_t v) { for (int i = 0; i < 4; ++i) data.push_back (static_cast<std::uint8_t> (v >> (8 * i))); }
    void u64 (std::uint64_t v) { for (int i = 0; i < 8; ++i) data.push_back (static_cast<std::uint8_t> (v >> (8 * i))); }
    void f32 (float v)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &v, sizeof (bits));
        u32 (bits);
    }

    bool writeTo (const juce::File& file) const { return file.replaceWithData (data.data(), data.size()); }

    std::vector<std::uint8_t> data;
};
