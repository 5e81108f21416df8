// The preset record: written for host state and preset files, applied from both.
#include "PresetRecord.h"

#include "KelvornAudioProcessor.h"
#include "SafeXmlParsing.h"
#include "SafeXmlWriting.h"

#include <cmath>
#include <limits>

juce::String PresetRecord::attributeName (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (256).removeCharacters (" ");
}

float PresetRecord::readValue (const juce::String& text)
{
    const auto number = readFiniteNumber (text);
    if (std::abs (number) > static_cast<double> (std::numeric_limits<float>::max()))
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (number));
}

juce::String PresetRecord::responsePathToStore (const juce::File& response, const juce::String& settingsPath)
{
    if (! juce::File::isAbsolutePath (settingsPath))
        return response.getFullPathName();
    return response.getRelativePathFrom (juce::File (settingsPath));
}

juce::File PresetRecord::resolveStoredResponsePath (const juce::String& storedPath, const juce::String& settingsPath)
{
    if (juce::File::isAbsolutePath (storedPath))
        return juce::File (storedPath);
    if (! juce::File::isAbsolutePath (settingsPath))
        return {};
    return juce::File (settingsPath).getChildFile (storedPath);
}

namespace
{
juce::String ampAttribute (size_t position) { return "ampCab_amp" + juce::String (static_cast<int> (position)); }
juce::String cabAttribute (size_t position) { return "ampCab_cab" + juce::String (static_cast<int> (position)); }

/** The attribute's value, or `fallback` when the record has no attribute of exactly that name. */
float valueOf (const juce::XmlElement& record, const juce::String& attribute, float fallback)
{
    return record.hasAttribute (attribute) ? PresetRecord::readValue (record.getStringAttribute (attribute)) : fallback;
}
} // namespace

void KelvornAudioProcessor::writePresetXml (juce::XmlElement& record) const
{
    // A record written while another is applied would mix the two.
    const juce::ScopedLock lock (recordLock);

    record.setAttribute ("presetName", presetName.get());
    record.setAttribute ("majorVersion", PresetRecord::majorVersion);
    record.setAttribute ("minorVersion", PresetRecord::minorVersion);
    record.setAttribute ("revisionVersion", PresetRecord::revisionVersion);

    for (const auto* parameter : getParameters())
        record.setAttribute (PresetRecord::attributeName (*parameter), static_cast<double> (parameter->getValue()));

    // Both copied under the response lock: a load on another thread writes them.
    bool loaded = false;
    juce::String path;
    {
        const juce::ScopedLock responseScope (responseLock);
        loaded = irLoaded;
        path = userIrPath;
    }

    record.setAttribute ("irFilePath", loaded ? PresetRecord::responsePathToStore (juce::File (path), pluginSettings.settingsPath)
                                              : juce::String());

    for (size_t position = 0; position < ampCabMemory.size(); ++position)
    {
        record.setAttribute (ampAttribute (position), static_cast<double> (ampCabMemory[position].amp.load()));
        record.setAttribute (cabAttribute (position), static_cast<double> (ampCabMemory[position].cab.load()));
    }
}

void KelvornAudioProcessor::applyPresetXml (const juce::XmlElement& record)
{
    const juce::ScopedLock lock (recordLock);

    // Even a foreign record counts as state that arrived before the first preparation.
    stateLoadedBeforePrepare = awaitingFirstPrepare.load();

    if (! record.getTagName().equalsIgnoreCase (PresetRecord::tagName))
        return;

    presetName = record.getStringAttribute ("presetName");

    // AMPT recalls AMP and CAB from the memory as it stands, and AMP and CAB write into it; the
    // record's own memory replaces it below, and AMP and CAB then follow that.
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (valueOf (record, PresetRecord::attributeName (*parameter), parameter->getDefaultValue()));

    // Empty text resolves to the settings folder itself, which loadImpulseResponse ignores.
    const auto responseFile = PresetRecord::resolveStoredResponsePath (record.getStringAttribute ("irFilePath"),
                                                                       pluginSettings.settingsPath);
    if (responseFile != juce::File() && responseFile.exists())
        loadImpulseResponse (responseFile);

    for (size_t position = 0; position < ampCabMemory.size(); ++position)
    {
        ampCabMemory[position].amp = valueOf (record, ampAttribute (position), ampCabDefaults[position].amp);
        ampCabMemory[position].cab = valueOf (record, cabAttribute (position), ampCabDefaults[position].cab);
    }

    // Once more, so AMP and CAB (and the cabinet loaded) follow the memory just read.
    auto* ampSwitch = parameters[ParameterIndex::ampSwitch];
    ampSwitch->setValueNotifyingHost (valueOf (record, PresetRecord::attributeName (*ampSwitch), ampSwitch->getDefaultValue()));
}

bool KelvornAudioProcessor::loadPresetFile (const juce::File& file)
{
    const auto record = SafeXmlParsing::parseFile (file);
    if (record == nullptr || ! record->getTagName().equalsIgnoreCase (PresetRecord::tagName))
        return false;

    applyPresetXml (*record);
    return true;
}

bool KelvornAudioProcessor::writePresetFile (const juce::File& file) const
{
    juce::XmlElement record (PresetRecord::tagName);
    writePresetXml (record);
    return SafeXmlWriting::writeFile (record, file);
}

void KelvornAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement record (PresetRecord::tagName);
    writePresetXml (record);
    copyXmlToBinary (record, destData);
}

void KelvornAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto record = SafeXmlParsing::parseStateBlock (data, sizeInBytes))
        applyPresetXml (*record);
}
