#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class KelvornAudioProcessor;

/** The plug-in's parameter: a continuous value 0..1 over a plain range, routed to both engines
    (or, for the amp switch and the cabinet, to the processor) whenever it is set.

    Every parameter reports the framework's continuous step count and is not discrete, switches
    and selectors included; only AMPT is a meta parameter, since it sets AMP and CAB. */
class QX_NewFloatParameter final : public juce::AudioProcessorParameterWithID
{
public:
    /** The version hint 1 marks these 18 as the first release's parameters; it does not enter
        the IDs hosts see, which are derived from the ID strings alone. */
    static constexpr int versionHint = 1;

    QX_NewFloatParameter (KelvornAudioProcessor* owner, int index, const juce::String& parameterID,
                          const juce::String& parameterName, juce::NormalisableRange<float> range,
                          float defaultValue, const juce::String& parameterLabel);
    ~QX_NewFloatParameter() override;

    float getValue() const override;
    /** Stores the value and routes it; defined with the routing. */
    void setValue (float newValue) override;
    /** Gives the engines (for CAB, the cabinet loader and switch) the value held now. Recalls,
        remembers and announces nothing: what a preparation sends, so that it changes no value a
        host, a state or the player has set. */
    void sendToEngines();
    float getDefaultValue() const override;
    /** The whole name, whatever the maximum length. */
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override;

    /** The plain value for a normalised one, through the range (clamped). Clamped before the
        range sees it, since JUCE's range asserts on values outside 0..1. */
    float toPlain (float normalisedValue) const { return range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue)); }
    int getIndex() const noexcept { return parameterIndex; }

private:
    void sendToEngines (float normalisedValue);

    const juce::NormalisableRange<float> range;
    const float defaultValue; // plain
    std::atomic<float> value;  // normalised; read by hosts and the editor on other threads
    KelvornAudioProcessor* const owner;
    const int parameterIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX_NewFloatParameter)
};

/** A number with one decimal, rounded half away from zero, with a minus sign for any negative
    number: "0.3" for 0.25, "-0.0" for -0.01. */
juce::String formatOneDecimal (float number);

/** The leading decimal number of a text as JUCE's getDoubleValue reads it (blanks skipped, then an
    optional sign, digits with at most one point and an optional exponent; text that is no number
    reads as 0), but read exactly whatever its length, in the C locale; a number that is not finite
    or that no double holds ("nan", "inf", "1e999", "1e4294967297") reads as 0 too, since no such
    value may reach the engines. */
double readFiniteNumber (const juce::String& text);
