#pragma once

#include <juce_core/juce_core.h>

/** Where the plug-in's user folders lie: the default tree under the common documents folder and
    the current paths recorded in the settings file "Kelvorn.ovs".

    Filled once by setUpFolders() while the processor is constructed, only read afterwards. No
    folder of the tree is ever created here: a missing settings folder means the defaults are used
    and nothing is written.
*/
class PluginSettings final
{
public:
    /** An empty root means the system's common documents folder (/opt on Linux); tests and the
        test host pass a folder of their own so that nothing outside it is read or written. */
    explicit PluginSettings (const juce::File& documentsRoot = {});

    /** Builds the default paths, then reads the settings file, or writes, rewrites or replaces it. */
    void setUpFolders();

    /** Writes the current paths under the current version to defaultSettingsPath + settingsFileName,
        where the file is sought; the recorded "settingsPath" is written but never written to. */
    void writeSettingsFile();

    juce::String documentsPath;         // no trailing separator
    juce::String defaultSettingsPath;   // the default paths end in "/"
    juce::String defaultPresetsPath;
    juce::String defaultSamplesPath;
    juce::String settingsPath;          // current paths: exactly as the settings file has them
    juce::String presetsPath;
    juce::String samplesPath;
    juce::String defaultIrFilesPath;
    juce::String irFilesPath;
    juce::int32 settingsVersionRead = 0;
    juce::int32 settingsVersion = 3;
    juce::String settingsFileName { "Kelvorn.ovs" };

private:
    juce::File documentsRoot;

    JUCE_LEAK_DETECTOR (PluginSettings)
};
