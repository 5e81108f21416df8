#include "QX_NewFloatParameter.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace
{
// The boost-level curve: 24 * c^log2(4/3) - 18 dB, so 0.5 is 0 dB (the engine uses the same curve).
constexpr float boostLevelExponent = 0.41503751f;
constexpr float boostLevelSpanDb = 24.0f;
constexpr float boostLevelFloorDb = -18.0f;
} // namespace

juce::String formatOneDecimal (float number)
{
    // Below 9e17 the count of tenths fits a 64-bit integer. Floats this large are whole numbers,
    // so JUCE's own formatting writes them just as the rounding below would.
    const auto n = static_cast<double> (number);
    if (! (n > -9.0e17 && n < 9.0e17))
        return juce::String (n, 1); // NaN or huge: nothing a parameter shows in use

    // JUCE 7's own one-decimal formatting rounds exact ties to even ("0.2" for 0.25).
    const auto tenths = static_cast<juce::int64> (std::abs (n) * 10.0 + 0.5);
    const auto text = juce::String (tenths / 10) + "." + juce::String (tenths % 10);
    return n < 0.0 ? "-" + text : text;
}

double readFiniteNumber (const juce::String& text)
{
    // JUCE's own reader overflows an int on a long exponent ("1e4294967297" reads as 10), so the
    // number is read here with the same shape: blanks, a sign, digits with one point, an exponent.
    const char* start = text.toRawUTF8();
    while (*start == ' ' || (*start >= '\t' && *start <= '\r'))
        ++start;

    const bool negative = *start == '-';
    if (*start == '-' || *start == '+')
        ++start;

    // No digit, or "nan" and "inf" (which JUCE reads, and which no parameter takes): no number.
    if (! ((*start >= '0' && *start <= '9') || *start == '.'))
        return 0.0;

    const char* end = start + std::strlen (start);
    double number = 0.0;
    const auto [stop, error] = std::from_chars (start, end, number, std::chars_format::general);
    if (stop == start || error != std::errc() || ! std::isfinite (number))
        return 0.0; // out of range, either way, reads as 0 like any other value no parameter holds

    return negative ? -number : number;
}

QX_NewFloatParameter::QX_NewFloatParameter (KelvornAudioProcessor* ownerToUse, int index,
                                            const juce::String& parameterID, const juce::String& parameterName,
                                            juce::NormalisableRange<float> rangeToUse, float defaultPlainValue,
                                            const juce::String& parameterLabel)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { parameterID, versionHint }, parameterName,
                                           juce::AudioProcessorParameterWithIDAttributes().withLabel (parameterLabel)),
      range (rangeToUse),
      defaultValue (defaultPlainValue),
      value (rangeToUse.convertTo0to1 (defaultPlainValue)),
      owner (ownerToUse),
      parameterIndex (index)
{
}

QX_NewFloatParameter::~QX_NewFloatParameter() = default;

float QX_NewFloatParameter::getValue() const { return value.load(); }

float QX_NewFloatParameter::getDefaultValue() const { return range.convertTo0to1 (defaultValue); }

juce::String QX_NewFloatParameter::getName (int) const { return name; }

juce::String QX_NewFloatParameter::getLabel() const { return {}; }

int QX_NewFloatParameter::getNumSteps() const { return juce::AudioProcessor::getDefaultNumParameterSteps(); }

bool QX_NewFloatParameter::isDiscrete() const { return false; }

juce::String QX_NewFloatParameter::getText (float normalisedValue, int) const
{
    if (paramID == "BOOSTL")
    {
        const float c = juce::jlimit (0.0f, 1.0f, normalisedValue);
        return formatOneDecimal (boostLevelSpanDb * std::pow (c, boostLevelExponent) + boostLevelFloorDb) + " dB";
    }

    if (paramID == "BLENDL")
        return formatOneDecimal (normalisedValue * 100.0f) + " %";

    return formatOneDecimal (toPlain (normalisedValue)) + " " + getLabel();
}

float QX_NewFloatParameter::getValueForText (const juce::String& text) const
{
    // A host must never get a non-finite value back.
    const auto number = readFiniteNumber (text);
    const auto plain = static_cast<float> (juce::jlimit (-static_cast<double> (FLT_MAX), static_cast<double> (FLT_MAX), number));
    // Clamped to the range first (the same result), since JUCE's range asserts on values outside it.
    return range.convertTo0to1 (juce::jlimit (range.start, range.end, plain));
}

bool QX_NewFloatParameter::isMetaParameter() const { return paramID == "AMPT"; }
