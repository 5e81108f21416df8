#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The preset record: one element "Kelvorn_Preset" with attributes only, the form in which the
    sound state leaves the processor and comes back, in host state and in preset files.

    The processor's writePresetXml, applyPresetXml, loadPresetFile and state operations make and
    read it; this holds what they share. */
namespace PresetRecord
{
/** The record's tag; a record is accepted with it in any letter case. */
constexpr const char* tagName = "Kelvorn_Preset";

/** Preset files are "*.ovpreset"; "00 - INIT" is applied when the processor starts. */
constexpr const char* fileWildcard = "*.ovpreset";
constexpr const char* fileExtension = ".ovpreset";
constexpr const char* startUpPresetName = "00 - INIT";

/** The record's format version, written and not read: every record so far reads the same way. */
constexpr int majorVersion = 1;
constexpr int minorVersion = 0;
constexpr int revisionVersion = 0;

/** A parameter's attribute: its name without blanks ("GainToggle" for "Gain Toggle"). */
juce::String attributeName (const juce::AudioProcessorParameter& parameter);

/** An attribute's number as the parameters take it: the text's number (readFiniteNumber), with text
    that is no number read as 0, and so is a value that is not finite as a float ("nan", "inf",
    "1e999", "1e39"); every value is normalised, so it is then limited to 0..1. */
float readValue (const juce::String& text);

/** How a record stores the user's response file: relative to the settings folder, so a tree moved
    as a whole keeps its files; the full path when that folder is not an absolute path (a damaged
    settings file can make it so), since the host's working folder is no base to store against. */
juce::String responsePathToStore (const juce::File& response, const juce::String& settingsPath);

/** The file a stored response path names: an absolute path as it stands, a relative one taken
    from the settings folder. None (juce::File()) when that folder is not an absolute path: the
    path would be resolved against the host's working folder. */
juce::File resolveStoredResponsePath (const juce::String& storedPath, const juce::String& settingsPath);
} // namespace PresetRecord
