#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

/** One of the six cabinet responses stored in the program: a mono 32-bit float WAV at 48 kHz. */
struct BuiltInCabinet
{
    const char* name; // as the cabinet menu shows it
    const char* data;
    std::size_t size;
};

constexpr int numBuiltInCabinets = 6;

/** Choices 0..5 of the cabinet parameter, in order. */
const std::array<BuiltInCabinet, numBuiltInCabinets>& builtInCabinetIRs();

/** A WAV reader straight over the stored bytes (no copy), or null for a choice outside 0..5. */
std::unique_ptr<juce::AudioFormatReader> createBuiltInCabinetReader (int choice);

/** A built-in response's first channel as the WAV reader gives it, with its rate. */
struct DecodedCabinet
{
    std::vector<float> samples;
    double sampleRate;
};

/** Built-in response 0..5 decoded: all six are decoded by the first call in the process (from any
    thread) and kept. Not for the audio thread, whose first call would decode. */
const DecodedCabinet& decodedBuiltInCabinet (int choice);
