#pragma once

#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>
#include <string>

class KelvornAudioProcessor;

/** The files of --documents, --state and --preset, checked and read. */
struct PluginInputs
{
    juce::File documents; // none: the system's common documents folder
    juce::MemoryBlock state;
    juce::File preset;
};

/** Checks that DIR exists and that the state and preset files read as Kelvorn records; returns
    an error line or nothing. */
std::optional<std::string> checkPluginInputs (const RenderOptions& options, PluginInputs& inputs);

/** The saved state, then the preset: the order in which a host restores a project and the user
    then picks a preset. */
void restorePluginInputs (KelvornAudioProcessor& processor, const PluginInputs& inputs);

/** Each --set, in the order given, as the host's automation would set it. */
std::optional<std::string> applyParameterValues (KelvornAudioProcessor& processor, const RenderOptions& options);

/** Runs `input` through one KelvornAudioProcessor set up as a host sets it up; returns an error
    line or nothing. With --save-state, `savedState` receives the processor's state block after
    rendering. */
std::optional<std::string> renderThroughPlugin (const RenderOptions& options, const juce::AudioBuffer<float>& input,
                                                double inputRate, juce::AudioBuffer<float>& output, double& outputRate,
                                                juce::MemoryBlock& savedState);

/** Writes a state block through a temporary file, so a failed run leaves no partial file. */
std::optional<std::string> writeStateFile (const std::string& path, const juce::MemoryBlock& state);
