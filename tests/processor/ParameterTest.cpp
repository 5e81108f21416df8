// The parameter table and the parameter class: IDs, names, ranges, defaults, texts.
#include "RecordedProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

namespace
{
// Each row holds one parameter's ID, display name, plain range end and default as a 0..1 value.
struct Row
{
    const char* id;
    const char* name;
    float end; // every range starts at 0
    float normalisedDefault;
};

// Rows are in parameter index order: row i is checked against parameter i. AMP's end of 4 with a
// default of 0.5 means a plain default of 2.
const Row expectedTable[] = {
    { "ENABLE", "Bypass", 1.0f, 1.0f },       { "BOOSTEN", "Boost", 1.0f, 0.0f },
    { "GAINT", "Gain Toggle", 2.0f, 0.0f },   { "DYNAT", "Dyna Toggle", 2.0f, 0.0f },
    { "AMPT", "Amp Toggle", 1.0f, 1.0f },     { "EQT", "EQ Toggle", 2.0f, 0.0f },
    { "GAIN", "Gain", 1.0f, 0.5f },           { "DYNA1", "Dyna 1", 1.0f, 0.5f },
    { "DYNA2", "Dyna 2", 1.0f, 0.5f },        { "LEVEL", "Level", 1.0f, 0.5f },
    { "BASS", "Bass", 1.0f, 0.5f },           { "EQ1", "EQ1", 1.0f, 0.5f },
    { "EQ2", "EQ2", 1.0f, 0.5f },             { "TREBLE", "Treble", 1.0f, 0.5f },
    { "AMP", "Amp Mode", 4.0f, 0.5f },        { "CAB", "Cab Mode", 1.0f, 0.0f },
    { "BOOSTL", "Boost Level", 1.0f, 0.5f },  { "BLENDL", "Blend", 1.0f, 1.0f },
};

// The fixture holds one RecordedProcessor and looks parameters up by ID.
class ParameterTest : public ::testing::Test
{
protected:
    // This uses EXPECT_GE rather than ASSERT_GE because an ASSERT can only return from a function
    // returning void, not from one returning a reference.
    QX_NewFloatParameter& parameter (const char* id)
    {
        const int index = findParameterIndex (id);
        EXPECT_GE (index, 0) << id;
        return *recorded->parameters.at (static_cast<size_t> (index));
    }

    RecordedProcessor recorded;
};
} // namespace

TEST_F (ParameterTest, TableInIndexOrder)
{
    const auto& list = recorded->getParameters();
    // There are 18 parameters, one per row of expectedTable.
    ASSERT_EQ (list.size(), 18);

    for (int i = 0; i < 18; ++i)
    {
        const auto& row = expectedTable[i];
        SCOPED_TRACE (row.id);
        auto* p = recorded->parameters[static_cast<size_t> (i)];
        EXPECT_EQ (list[i], p);
        EXPECT_EQ (p->getIndex(), i);
        EXPECT_EQ (p->paramID, row.id);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (1024), row.name);
        EXPECT_EQ (p->getName (2), row.name) << "the maximum length is ignored";
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getDefaultValue(), row.normalisedDefault);
        EXPECT_EQ (p->getValue(), row.normalisedDefault) << "after construction";
        EXPECT_EQ (p->toPlain (0.0f), 0.0f);
        EXPECT_EQ (p->toPlain (1.0f), row.end);
        // A step count of 2147483647 (the int maximum) and isDiscrete false make every parameter
        // continuous, even those whose plain end is 2 or 4.
        EXPECT_EQ (p->getNumSteps(), 2147483647);
        EXPECT_FALSE (p->isDiscrete());
        EXPECT_FALSE (p->isBoolean());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isOrientationInverted());
        // AMPT is the only meta parameter.
        EXPECT_EQ (p->isMetaParameter(), std::string (row.id) == "AMPT");
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (p->getVersionHint(), 1);
    }
}

TEST_F (ParameterTest, PlainValuesFollowTheLinearRange)
{
    // toPlain is end × value: 0.75 × 4 = 3 for AMP and 0.5 × 2 = 1 for GAINT. Values outside 0..1
    // are clamped first, so 1.5 on AMP gives 4.
    EXPECT_EQ (parameter ("AMP").toPlain (0.75f), 3.0f);
    EXPECT_EQ (parameter ("GAINT").toPlain (0.5f), 1.0f);
    EXPECT_EQ (parameter ("AMP").toPlain (1.5f), 4.0f) << "clamped";
    EXPECT_EQ (parameter ("AMP").toPlain (-0.5f), 0.0f) << "clamped";
}

TEST_F (ParameterTest, ValueTexts)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };

    // One decimal, ties rounded away from zero, a minus sign on any negative number.
    const Case cases[] = {
        { "BOOSTL", 0.0f, "-18.0 dB" }, { "BOOSTL", 0.5f, "0.0 dB" },   { "BOOSTL", 1.0f, "6.0 dB" },
        { "BOOSTL", 0.25f, "-4.5 dB" }, // 24 * (3/4)^2 - 18
        { "BOOSTL", -1.0f, "-18.0 dB" }, { "BOOSTL", 3.0f, "6.0 dB" },  // clamped
        { "BLENDL", 0.25f, "25.0 %" },  { "BLENDL", 1.0f, "100.0 %" },  { "BLENDL", 0.0f, "0.0 %" },
        { "BLENDL", 1.5f, "150.0 %" },   // not clamped
        { "BLENDL", -0.0025f, "-0.3 %" }, { "BLENDL", -0.0001f, "-0.0 %" },
        // Huge blends a host may still send: whole numbers, 100 * 2^52, 2^54 and 2^60 exactly.
        { "BLENDL", 0x1p52f, "450359962737049600.0 %" },
        { "BLENDL", 0x1p54f, "1801439850948198400.0 %" },  { "BLENDL", -0x1p54f, "-1801439850948198400.0 %" },
        { "BLENDL", 0x1p60f, "115292150460684697600.0 %" }, { "BLENDL", -0x1p60f, "-115292150460684697600.0 %" },
        { "GAINT", 1.0f, "2.0 " },      { "GAINT", 0.5f, "1.0 " },      { "GAIN", 0.5f, "0.5 " },
        { "GAIN", 0.25f, "0.3 " },      { "GAIN", 0.75f, "0.8 " },      { "GAIN", 0.05f, "0.1 " },
        { "AMP", 0.5f, "2.0 " },        { "AMP", 0.0625f, "0.3 " },     { "AMP", 2.0f, "4.0 " },
        { "CAB", 1.0f / 7.0f, "0.1 " }, { "ENABLE", 1.0f, "1.0 " },     { "ENABLE", -0.5f, "0.0 " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.value));
        // getText takes the 0..1 value and shows the plain value with one decimal. For example,
        // GAIN at 0.25 is a tie that rounds away from zero to "0.3 ", and CAB at 1/7 is 0.142…
        // shown as "0.1 ".
        EXPECT_EQ (parameter (c.id).getText (c.value, 1024), c.text);
        EXPECT_EQ (parameter (c.id).getText (c.value, 1), c.text) << "the maximum length is ignored";
    }
}

TEST_F (ParameterTest, TextsToValues)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };

    // The leading number is taken as a plain value; units are not undone.
    const Case cases[] = {
        { "AMP", "3", 0.75f },        { "AMP", "7", 1.0f },         { "AMP", "abc", 0.0f },
        { "AMP", "  2 modes", 0.5f }, { "AMP", "-1", 0.0f },        { "GAINT", "1", 0.5f },
        { "BOOSTL", "-6.0 dB", 0.0f }, { "BLENDL", "50 %", 1.0f },   { "GAIN", "0.25", 0.25f },
        { "GAIN", "nan", 0.0f },      { "GAIN", "inf", 0.0f },      { "GAIN", "-inf", 0.0f },
        { "GAIN", "1e300", 1.0f },    { "GAIN", "", 0.0f },
        // Exponents no int holds: JUCE's reader wraps them ("1e4294967297" read as 10).
        { "AMP", "1e4294967297", 0.0f }, { "AMP", "2e4294967296", 0.0f }, { "AMP", "3e-4294967297", 0.0f },
        { "AMP", "3e00000000000000000000", 0.75f },
        // The shape JUCE reads, and no more: a sign, digits with one point, an exponent.
        { "AMP", "+3", 0.75f },       { "AMP", "+-3", 0.0f },       { "AMP", "0x3", 0.0f },
        { "AMP", "3.", 0.75f },       { "AMP", ".3e1", 0.75f },     { "AMP", "1e", 0.25f },
        { "AMP", "2.0.1", 0.5f },     { "AMP", "\t\n 1", 0.25f },   { "AMP", "- 1", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " '" + c.text + "'");
        // getValueForText reads the leading number as a plain value and divides it by the end. AMP
        // "3" gives 3/4 = 0.75, and "7" clamps to 1. Text with no number, such as "abc" or "",
        // gives 0. BLENDL "50 %" reads 50, which clamps to 1.
        EXPECT_EQ (parameter (c.id).getValueForText (c.text), c.value);
    }
}

TEST_F (ParameterTest, HoldsValuesWithinTheRangeAndIgnoresNaN)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> cases[] = {
        { 1.5f, 1.0f },  { -0.25f, 0.0f }, { 1.0e30f, 1.0f }, { -1.0e30f, 0.0f },
        { inf, 1.0f },   { -inf, 0.0f },   { 0.3f, 0.3f },    { 1.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.7f }, // the value held stays
    };

    auto& gain = parameter ("GAIN");
    for (const auto& [sent, held] : cases)
    {
        SCOPED_TRACE (sent);
        // Each case first sets 0.7, so a NaN that is ignored shows up as 0.7 still held.
        gain.setValue (0.7f);
        gain.setValue (sent);
        EXPECT_EQ (gain.getValue(), held);
    }
}

TEST_F (ParameterTest, ValuesOutsideTheRangeRaiseNoFrameworkAssertion)
{
    // Hosts and typed texts give values outside 0..1 or outside the plain range; JUCE's range
    // asserts on those in builds that keep assertions, writing "JUCE Assertion failure" to stderr.
    struct CapturedErrors
    {
        // The stream's buffer is swapped for the string's, so anything written to std::cerr lands
        // in `text`. The destructor puts the previous buffer back when the test's scope ends.
        CapturedErrors() : previous (std::cerr.rdbuf (text.rdbuf())) {}
        ~CapturedErrors() { std::cerr.rdbuf (previous); }
        std::ostringstream text;
        std::streambuf* previous;
    } captured;

    // These are 0..1 values out of range in both directions, and texts whose plain value is above
    // every end or below 0.
    const float normalised[] = { -0.5f, 1.5f, -1.0e30f, 1.0e30f };
    const char* const texts[] = { "7", "-3", "1e30", "-1e30" };

    for (const auto& row : expectedTable)
    {
        auto& p = parameter (row.id);
        for (const float v : normalised)
            p.getText (v, 1024);
        for (const auto* text : texts)
            p.getValueForText (text);
    }
    // These four have plain ends of 2 or 4, so a plain value sent to them can lie inside their
    // plain range yet outside 0..1.
    for (const auto* id : { "GAINT", "DYNAT", "EQT", "AMP" }) // sent as plain values
        for (const float v : normalised)
            parameter (id).setValue (v);

    // The test passes only if the captured text never contains the assertion marker. On failure
    // the whole captured text is printed.
    EXPECT_EQ (captured.text.str().find ("JUCE Assertion failure"), std::string::npos) << captured.text.str();
}
