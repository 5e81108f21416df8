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

/** An attribute's number as the parameters take it: JUCE's reading of the text, with text that is
    no number read as 0, and so is a value that is not finite as a float ("nan", "inf", "1e999",
    "1e39"), which would otherwise reach the engines. */
float readValue (const juce::String& text);
} // namespace PresetRecord
