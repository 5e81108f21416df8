#pragma once

#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <string>

/** Runs `input` through one KelvornAudioProcessor set up as a host sets it up; returns an error
    line or nothing. With --save-state, `savedState` receives the processor's state block after
    rendering. */
std::optional<std::string> renderThroughPlugin (const RenderOptions& options, const juce::AudioBuffer<float>& input,
                                                double inputRate, juce::AudioBuffer<float>& output, double& outputRate,
                                                juce::MemoryBlock& savedState);

/** Writes a state block through a temporary file, so a failed run leaves no partial file. */
std::optional<std::string> writeStateFile (const std::string& path, const juce::MemoryBlock& state);
