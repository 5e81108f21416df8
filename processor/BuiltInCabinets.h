#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cstddef>
#include <memory>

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
