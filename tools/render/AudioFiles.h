#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <string>

struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a whole audio file; on failure returns a one-line reason. */
std::optional<std::string> readAudioFile (const std::string& path, LoadedAudio& result);

/** Writes 32-bit float WAV through a temporary file, so a failed run leaves no partial OUT. */
std::optional<std::string> writeFloatWav (const std::string& path, const juce::AudioBuffer<float>& samples, double sampleRate);

juce::File fileFromArgument (const std::string& path);
