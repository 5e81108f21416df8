#pragma once

#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <string>

/** Runs `input` through one KelvornAudioProcessor set up as a host sets it up; returns an error
    line or nothing. */
std::optional<std::string> renderThroughPlugin (const RenderOptions& options, const juce::AudioBuffer<float>& input,
                                                double inputRate, juce::AudioBuffer<float>& output, double& outputRate);
