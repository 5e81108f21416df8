/*
 * Loads and saves whole audio files for the render tool, resolving each command-line path against
 * the current working directory. readAudioFile checks the file, its reader and its header fields
 * before it sizes the caller's buffer. Each failure comes back as a one-line reason, and an empty
 * optional means success. writeFloatWav writes to a sibling file ending in .partial and renames it
 * onto the target only after the writer has been closed, deleting the temporary on every failure
 * path.
 */
#include "AudioFiles.h"

#include <limits>

juce::File fileFromArgument (const std::string& path)
{
    // Relative paths resolve against the working directory, and getChildFile keeps an absolute
    // path as it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

std::optional<std::string> readAudioFile (const std::string& path, LoadedAudio& result)
{
    const auto file = fileFromArgument (path);
    if (! file.existsAsFile())
        return "cannot open '" + path + "': no such file";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return "cannot read '" + path + "': not an audio file this program reads";

    const auto length = reader->lengthInSamples;
    const auto channels = static_cast<int> (reader->numChannels);
    // Capping the length at half of INT_MAX keeps the casts to int below from overflowing; a
    // zero-length file passes this check and yields an empty buffer.
    if (channels < 1 || length < 0 || length > std::numeric_limits<int>::max() / 2 || reader->sampleRate <= 0.0)
        return "cannot read '" + path + "': unusable length, channel count or sample rate";

    result.samples.setSize (channels, static_cast<int> (length));
    result.sampleRate = reader->sampleRate;
    if (! reader->read (&result.samples, 0, static_cast<int> (length), 0, true, true))
        return "cannot read '" + path + "': the file is damaged";
    return std::nullopt;
}

std::optional<std::string> writeFloatWav (const std::string& path, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    const auto target = fileFromArgument (path);
    if (! target.getParentDirectory().isDirectory())
        return "cannot write '" + path + "': no such folder";

    const auto temporary = target.getSiblingFile (target.getFileName() + ".partial");
    {
        std::unique_ptr<juce::OutputStream> stream (temporary.createOutputStream());
        if (stream == nullptr)
            return "cannot write '" + path + "'";

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), 32, {}, 0));
        if (writer == nullptr)
        {
            stream.reset();
            temporary.deleteFile();
            return "cannot write '" + path + "': unsupported rate or channel count";
        }
        // Releasing hands the stream to the writer, which deletes it when the writer is reset.
        stream.release(); // the writer owns it now

        const bool written = writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
        // Resetting the writer closes the .partial file before it is checked, deleted or moved.
        writer.reset();
        if (! written)
        {
            temporary.deleteFile();
            return "cannot write '" + path + "': disk full or not writable";
        }
    }

    if (! temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        return "cannot write '" + path + "'";
    }
    return std::nullopt;
}
