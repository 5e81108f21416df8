#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The formats the built plug-in is hosted in (JUCE's hosts, with JUCE_PLUGINHOST_VST3 and _LV2). */
enum class Format { vst3, lv2 };

/** The plug-in's description in one format, found as a host's scan finds it: `fileOrIdentifier`
    is the VST3 bundle's path, or the LV2 plug-in's URI. Null unless exactly one is found. */
inline std::unique_ptr<juce::PluginDescription> findPlugin (juce::AudioPluginFormatManager& formats, Format format,
                                                            const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* candidate : formats.getFormats())
    {
        if (format == Format::vst3 && dynamic_cast<juce::VST3PluginFormat*> (candidate) != nullptr)
            candidate->findAllTypesForFile (found, fileOrIdentifier);
        if (format == Format::lv2 && dynamic_cast<juce::LV2PluginFormat*> (candidate) != nullptr)
            candidate->findAllTypesForFile (found, fileOrIdentifier);
    }
    return found.size() == 1 ? std::make_unique<juce::PluginDescription> (*found[0]) : nullptr;
}
