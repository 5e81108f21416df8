// The preset record: written for host state and preset files, applied from both.
#include "PresetRecord.h"

#include "KelvornAudioProcessor.h"
#include "SafeXmlParsing.h"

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
    return static_cast<float> (number);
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
    record.setAttribute ("presetName", presetName);
    record.setAttribute ("majorVersion", PresetRecord::majorVersion);
    record.setAttribute ("minorVersion", PresetRecord::minorVersion);
    record.setAttribute ("revisionVersion", PresetRecord::revisionVersion);

    for (const auto* parameter : getParameters())
        record.setAttribute (PresetRecord::attributeName (*parameter), static_cast<double> (parameter->getValue()));

    // Both copied under the response lock: a load on another thread writes them.
    bool loaded = false;
    juce::String path;
    {
        const juce::ScopedLock lock (responseLock);
        loaded = irLoaded;
        path = userIrPath;
    }

    // Relative to the settings folder, so a tree moved as a whole keeps its response files.
    record.setAttribute ("irFilePath", loaded ? juce::File (path).getRelativePathFrom (juce::File (pluginSettings.settingsPath))
                                              : juce::String());

    for (size_t position = 0; position < ampCabMemory.size(); ++position)
    {
        record.setAttribute (ampAttribute (position), static_cast<double> (ampCabMemory[position].amp.load()));
        record.setAttribute (cabAttribute (position), static_cast<double> (ampCabMemory[position].cab.load()));
    }
}

void KelvornAudioProcessor::applyPresetXml (const juce::XmlElement& record)
{
    // Even a foreign record counts as state that arrived before the first preparation.
    stateLoadedBeforePrepare = awaitingFirstPrepare;

    if (! record.getTagName().equalsIgnoreCase (PresetRecord::tagName))
        return;

    presetName = record.getStringAttribute ("presetName");

    // AMPT recalls AMP and CAB from the memory as it stands; AMP and CAB remember nothing before
    // the first preparation. Step 8 puts the record's own pair in place.
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (valueOf (record, PresetRecord::attributeName (*parameter), parameter->getDefaultValue()));

    // Empty text resolves to the settings folder itself, which loadImpulseResponse ignores.
    const auto responseFile = juce::File (pluginSettings.settingsPath).getChildFile (record.getStringAttribute ("irFilePath"));
    if (responseFile.exists())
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

void KelvornAudioProcessor::loadPresetFile (const juce::File& file)
{
    if (const auto record = SafeXmlParsing::parseFile (file))
        if (record->getTagName().equalsIgnoreCase (PresetRecord::tagName))
            applyPresetXml (*record);
}

bool KelvornAudioProcessor::writePresetFile (const juce::File& file) const
{
    juce::XmlElement record (PresetRecord::tagName);
    writePresetXml (record);
    return record.writeTo (file, {}); // JUCE's default text form: CR LF, wrapped after 60 characters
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
