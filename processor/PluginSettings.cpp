#include "PluginSettings.h"

#include "SafeXmlParsing.h"
#include "SafeXmlWriting.h"

#include <cstdlib>
#include <limits>

namespace
{
const juce::String makerFolderName { "Orvanel" };
const juce::String pluginName { "Kelvorn" };
const juce::String settingsTag { "ORVANEL_1266053742_Plugin_Settings" };
const juce::String olderSettingsTag { "1266053742_Plugin_Settings" };

/** atoi's reading (leading blanks, a sign, digits, the rest ignored, 0 for no number), except that
    an out-of-range number saturates where atoi's result is undefined. */
juce::int32 readInteger (const juce::String& text)
{
    const auto value = std::strtoll (text.toRawUTF8(), nullptr, 10);
    return static_cast<juce::int32> (juce::jlimit<long long> (std::numeric_limits<juce::int32>::min(),
                                                               std::numeric_limits<juce::int32>::max(),
                                                               value));
}
} // namespace

PluginSettings::PluginSettings (const juce::File& documentsRootToUse)
    : documentsRoot (documentsRootToUse)
{
}

void PluginSettings::setUpFolders()
{
    const auto documents = documentsRoot != juce::File()
                               ? documentsRoot
                               : juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
    documentsPath = documents.getFullPathName();

    defaultSettingsPath = documentsPath + "/" + makerFolderName + "/Settings/";
    defaultPresetsPath = documentsPath + "/" + makerFolderName + "/Presets/" + pluginName + "/";
    defaultSamplesPath = documentsPath + "/" + makerFolderName + "/Samples/" + pluginName + "/";
    defaultIrFilesPath = documentsPath + "/" + makerFolderName + "/IRs/" + pluginName + "/";

    settingsPath = defaultSettingsPath;
    presetsPath = defaultPresetsPath;
    samplesPath = defaultSamplesPath;
    irFilesPath = defaultIrFilesPath;
    settingsVersionRead = settingsVersion;

    // Always sought in the default folder; a "settingsPath" in the file only moves where a rewrite goes.
    const juce::File settingsFile (settingsPath + settingsFileName);

    if (! settingsFile.exists())
    {
        writeSettingsFile();
        return;
    }

    // A file that does not parse (or that JUCE's parser could not take safely) is left alone, like a
    // foreign one: it may be the user's to recover.
    if (const auto xml = SafeXmlParsing::parseFile (settingsFile))
    {
        const auto& tag = xml->getTagName();

        if (tag.equalsIgnoreCase (settingsTag))
        {
            if (xml->getStringAttribute ("pluginName") == pluginName)
            {
                settingsVersionRead = readInteger (xml->getStringAttribute ("settingsVersion"));
                presetsPath = xml->getStringAttribute ("presetsPath", defaultPresetsPath);
                samplesPath = xml->getStringAttribute ("samplesPath", defaultSamplesPath);
                settingsPath = xml->getStringAttribute ("settingsPath", defaultSettingsPath);
                irFilesPath = xml->getStringAttribute ("irFilesPath", defaultIrFilesPath);
            }
        }
        else if (tag.equalsIgnoreCase (olderSettingsTag))
        {
            // Once deleted the file is missing, so the second pass writes the defaults.
            if (settingsFile.deleteFile())
                setUpFolders();
        }
    }

    if (settingsVersionRead < settingsVersion)
        writeSettingsFile();
}

void PluginSettings::writeSettingsFile()
{
    juce::XmlElement xml (settingsTag);
    xml.setAttribute ("pluginName", pluginName);
    xml.setAttribute ("settingsVersion", settingsVersion);
    xml.setAttribute ("presetsPath", presetsPath);
    xml.setAttribute ("samplesPath", samplesPath);
    xml.setAttribute ("settingsPath", settingsPath);
    xml.setAttribute ("irFilesPath", irFilesPath);

    // Always the file's own place: a "settingsPath" read from the shared folder must not choose
    // where this user writes.
    const auto target = defaultSettingsPath + settingsFileName;
    if (! juce::File::isAbsolutePath (target))
        return;

    // Whole or not at all: a short write must not replace the user's paths with a broken file. With
    // the folder missing this simply fails, and the values read stay in use either way.
    SafeXmlWriting::writeFile (xml, juce::File (target));
}
