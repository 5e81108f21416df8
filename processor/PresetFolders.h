#pragma once

#include <juce_core/juce_core.h>

/** The preset banks: the folders directly inside the presets folder, each holding "*.ovpreset"
    files.

    Listings come in natural order (runs of digits by value, letter case ignored, folders and files
    apart), the order the preset menu shows them in, rather than the file system's, which differs
    between file systems and is effectively random on some. So the start-up preset is the first
    "00 - INIT" a user sees in the menu. */
namespace PresetFolders
{
/** Sorts files by their full paths in natural order; ties fall back to plain order. */
void sortNaturally (juce::Array<juce::File>& files);

/** The folders directly inside `presetsFolder`, hidden ones included, in natural order. */
juce::Array<juce::File> listBanks (const juce::File& presetsFolder);

/** The preset files directly inside `bank`, in natural order. */
juce::Array<juce::File> listPresets (const juce::File& bank);

/** The first preset named exactly "00 - INIT" in the banks of the presets folder, or File() when
    there is none. Presets directly in the presets folder, or deeper than one bank, are not
    sought; nor is anything when the path is not absolute (it would name a folder inside whatever
    the host's working folder is). */
juce::File findStartUpPreset (const juce::String& presetsPath);
} // namespace PresetFolders
