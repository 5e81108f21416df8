/*
 * Lists banks, which are the direct subfolders of the presets folder, and the preset files in each
 * bank. Both lists are in natural order of their full paths. The start-up preset is sought bank by
 * bank in that order, and the first match wins.
 */
#include "PresetFolders.h"

#include "PresetRecord.h"

#include <algorithm>

void PresetFolders::sortNaturally (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        // The natural comparison ignores case, so "Bank" and "bank" compare equal.
        const auto natural = a.getFullPathName().compareNatural (b.getFullPathName(), false);
        // The plain comparison breaks such ties, keeping the order strict and the same on every
        // run.
        return natural != 0 ? natural < 0 : a.getFullPathName() < b.getFullPathName();
    });
}

juce::Array<juce::File> PresetFolders::listBanks (const juce::File& presetsFolder)
{
    auto banks = presetsFolder.findChildFiles (juce::File::findDirectories, false, "*");
    sortNaturally (banks);
    return banks;
}

juce::Array<juce::File> PresetFolders::listPresets (const juce::File& bank)
{
    auto presets = bank.findChildFiles (juce::File::findFiles, false, PresetRecord::fileWildcard);
    sortNaturally (presets);
    return presets;
}

juce::File PresetFolders::findStartUpPreset (const juce::String& presetsPath)
{
    // An empty or relative path finds nothing without scanning any folder.
    if (! juce::File::isAbsolutePath (presetsPath))
        return {};

    for (const auto& bank : listBanks (juce::File (presetsPath)))
        for (const auto& preset : listPresets (bank))
            if (preset.getFileNameWithoutExtension() == PresetRecord::startUpPresetName)
                return preset;

    return {};
}
