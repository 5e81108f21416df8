// The preset record: its attributes and their texts, applying it, host-state blocks, preset files,
// the user response file's relative path, and texts the XML reader must not be given.
#include "FileSizeLimit.h"
#include "PresetTestSupport.h"
#include "RecordedProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Kind = EngineCall::Kind;
using Attributes = std::vector<std::pair<std::string, std::string>>;

/** The record of a processor that was only constructed: ENABLE 1, everything at its default,
    the amp switch's memory at its seeds. 4/7 and 3/7 as floats, widened, need 16 decimals. */
const Attributes defaultRecord {
    { "presetName", "" },          { "majorVersion", "1" },      { "minorVersion", "0" },
    { "revisionVersion", "0" },    { "Bypass", "1.0" },          { "Boost", "0.0" },
    { "GainToggle", "0.0" },       { "DynaToggle", "0.0" },      { "AmpToggle", "1.0" },
    { "EQToggle", "0.0" },         { "Gain", "0.5" },            { "Dyna1", "0.5" },
    { "Dyna2", "0.5" },            { "Level", "0.5" },           { "Bass", "0.5" },
    { "EQ1", "0.5" },              { "EQ2", "0.5" },             { "Treble", "0.5" },
    { "AmpMode", "0.5" },          { "CabMode", "0.0" },         { "BoostLevel", "0.5" },
    { "Blend", "1.0" },            { "irFilePath", "" },         { "ampCab_amp0", "1.0" },
    { "ampCab_cab0", "0.5714285969734192" },                     { "ampCab_amp1", "0.75" },
    { "ampCab_cab1", "0.4285714328289032" },                     { "ampCab_amp2", "0.5" },
    { "ampCab_cab2", "0.0" },
};

// Returns a copy with the value of every attribute named `name` replaced. A name that is absent
// leaves the copy unchanged, because nothing is appended. For example, withValue (defaultRecord,
// "presetName", "00 - INIT") changes only the first pair and keeps the order the writer produces.
Attributes withValue (Attributes attributes, const std::string& name, const std::string& value)
{
    for (auto& attribute : attributes)
        if (attribute.first == name)
            attribute.second = value;
    return attributes;
}

/** `<tag name="value" .../>` on one line, values taken as they are. */
std::string elementText (const Attributes& attributes, const std::string& tag = "Kelvorn_Preset")
{
    // Builds the single-line form that the state block and most apply tests feed to the reader. No
    // declaration, line breaks or escaping are added, so a test controls every byte that comes
    // after the tag.
    std::string text = "<" + tag;
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + value + "\"";
    return text + "/>";
}

// The declaration that getStateInformation puts before the record. It is followed by one space in
// a state block and by an empty CR LF line in a preset file.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

/** A preset file as JUCE's default text form writes it: declaration, empty line, the element with
    its attributes on one line until that line's attributes pass 60 bytes, the next one then on a
    new line indented under the first; CR LF after every line. */
std::string presetFileText (const Attributes& attributes)
{
    // The tag length also sets the continuation indent. The 15 spaces equal the width of
    // "<Kelvorn_Preset", so each wrapped attribute's leading space falls where the first line's
    // did.
    const std::string tag = "Kelvorn_Preset";
    std::string text = declaration + "\r\n\r\n<" + tag;
    // Counts only the bytes of attributes on the current line. The tag and the indent are not
    // counted, so the 60-byte test applies to attributes alone.
    size_t bytesOnLine = 0;
    for (const auto& [name, value] : attributes)
    {
        if (bytesOnLine > 60)
        {
            text += "\r\n" + std::string (tag.size() + 1, ' ');
            bytesOnLine = 0;
        }
        const auto attribute = " " + name + "=\"" + value + "\"";
        text += attribute;
        bytesOnLine += attribute.size();
    }
    // The file ends with a CR LF after the closing "/>", like every other line.
    return text + "/>\r\n";
}

std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    // The explicit length makes the decoder read exactly the string's bytes. On failure the text
    // is reported and a null pointer is returned.
    auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

Attributes attributesOf (const juce::XmlElement& record)
{
    Attributes result;
    // Collects attributes in element order, so comparing with defaultRecord checks their order as
    // well as their names and texts.
    for (int i = 0; i < record.getNumAttributes(); ++i)
        result.emplace_back (record.getAttributeName (i).toStdString(), record.getAttributeValue (i).toStdString());
    return result;
}

std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    // Reads the whole file as raw bytes, so tests compare the CR LF endings and indentation
    // exactly.
    file.loadFileAsData (block);
    return asString (block);
}

/** A processor of recording engines that has been prepared, so that a record applied to it only
    clears stateLoadedBeforePrepare; it starts set, so a test sees whether a record got that far. */
struct PreparedProcessor
{
    // Prepares at 48 kHz and then sets the flag. Set in that order, only a record that is actually
    // applied can clear the flag again.
    PreparedProcessor()
    {
        recorded->prepareToPlay (48000.0, 512);
        recorded->stateLoadedBeforePrepare = true;
        // Clears the log so that an empty log afterwards shows the action under test pushed
        // nothing to the engines.
        recorded.log.calls.clear();
    }

    // Reached with -> for the processor itself and with .log for the engine calls recorded from
    // it.
    RecordedProcessor recorded;
};
} // namespace

// A freshly constructed processor must write exactly defaultRecord. This covers names, order and
// number texts, and the record must have no child elements.
TEST (PresetRecordWrite, TheAttributesInOrderWithTheFrameworksNumberTexts)
{
    RecordedProcessor recorded;
    juce::XmlElement record ("Kelvorn_Preset");
    recorded->writePresetXml (record);

    EXPECT_EQ (attributesOf (record), defaultRecord);
    EXPECT_EQ (record.getNumChildElements(), 0);
}

// Each float is widened to double and written with as few digits as round-trip the double. That is
// why 0.3f gives "0.300000011920929" rather than "0.3".
TEST (PresetRecordWrite, NumberTexts)
{
    // Whole numbers keep one decimal; the rest as many as needed; exponent form at 1e-5 and 1e6.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "0.0" },   { 1.0f, "1.0" },     { 0.5f, "0.5" },   { 0.25f, "0.25" },
        { 0.3f, "0.300000011920929" },          { 1.0e-6f, "9.999999974752427e-7" },
        { 2.0e6f, "2.0e6" }, { 12.5f, "12.5" }, { -0.75f, "-0.75" },
    };

    // Parameters hold only 0..1; the amp switch's memory carries the other numbers.
    RecordedProcessor recorded;
    // One processor is reused for every case. Each iteration overwrites Gain (when in range) and
    // position 0 of the memory before writing a new record.
    for (const auto& [value, text] : cases)
    {
        SCOPED_TRACE (text);
        // Out-of-range values such as 2.0e6 and -0.75 would be clamped by a parameter. They are
        // checked only through the amp switch memory, which stores them unchanged.
        const bool inRange = value >= 0.0f && value <= 1.0f;
        if (inRange)
            recorded.set (ParameterIndex::gain, value);
        // Only position 0's amp carries the case value. The other five numbers are zero and are
        // not checked.
        recorded->setAmpCabMemory ({ { { value, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } } });
        juce::XmlElement record ("Kelvorn_Preset");
        recorded->writePresetXml (record);
        if (inRange)
        {
            EXPECT_EQ (record.getStringAttribute ("Gain"), text);
        }
        EXPECT_EQ (record.getStringAttribute ("ampCab_amp0"), text);
    }
}

TEST (PresetRecordRoundTrip, ThroughStateAndThroughAPresetFile)
{
    // The source is never prepared, so every value set here is written from the processor's own
    // state.
    RecordedProcessor source;
    const std::pair<int, float> values[] = {
        { 0, 0.0f },   { 1, 1.0f },   { 2, 0.5f },   { 3, 1.0f },    { 5, 0.5f },    { 6, 0.8f },
        { 7, 0.1f },   { 8, 0.9f },   { 9, 0.3f },   { 10, 0.25f },  { 11, 0.6f },   { 12, 0.7f },
        { 13, 0.45f }, { 16, 0.15f }, { 17, 0.35f }, { 4, 0.5f },    { 14, 1.0f },   { 15, 1.0f },
    };
    // The list covers indices 0 to 17 once each. Its order decides which value a parameter holds
    // when the record is written.
    for (const auto& [index, value] : values)
        source.set (index, value);
    // A memory set apart from AMP and CAB, as a hand-written record may hold: the pair of AMPT's
    // position 1 wins over the record's own AMP and CAB.
    source->setAmpCabMemory ({ { { 0.25f, 1.0f / 7.0f }, { 0.5f, 5.0f / 7.0f }, { 0.0f, 6.0f / 7.0f } } });
    // presetName is checked on the target to confirm that the name travels with both the state and
    // the file.
    source->presetName = "Round trip";

    TemporaryFolder folder;
    const auto file = folder.file ("Round trip.ovpreset");
    // State and file are both taken from the same source after all the setting above, so the two
    // loading paths must produce the same processor.
    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_TRUE (source->writePresetFile (file));

    // Each path gets a fresh target, so nothing from the first load can leak into the second.
    for (const bool throughFile : { false, true })
    {
        SCOPED_TRACE (throughFile ? "preset file" : "host state");
        RecordedProcessor target;
        if (throughFile)
            target->loadPresetFile (file);
        else
            target->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        EXPECT_EQ (target->presetName, "Round trip");
        for (size_t position = 0; position < 3; ++position)
        {
            EXPECT_EQ (target->getAmpCabMemory()[position].amp, source->getAmpCabMemory()[position].amp);
            EXPECT_EQ (target->getAmpCabMemory()[position].cab, source->getAmpCabMemory()[position].cab);
        }
        for (int i = 0; i < numParameters; ++i)
        {
            // AMP and CAB are skipped here because the target takes them from memory position 1,
            // not from the source's own AMP and CAB. They are checked separately below.
            if (i == ParameterIndex::ampMode || i == ParameterIndex::cabinet)
                continue;
            EXPECT_EQ (target.get (i), source.get (i)) << parameterTable[static_cast<size_t> (i)].id;
        }

        // The state's AMPT selects position 1. Its pair (0.5, 5/7) replaces whatever AMP and CAB
        // values the record itself held.
        EXPECT_EQ (target.get (ParameterIndex::ampMode), 0.5f) << "position 1's amplifier";
        EXPECT_EQ (target.get (ParameterIndex::cabinet), 5.0f / 7.0f) << "position 1's cabinet";
        target.settle();
        const auto responses = target.log.ofKind (Kind::impulseResponse);
        ASSERT_FALSE (responses.empty());
        // A cabinet value of 5/7 selects built-in response 5, which is the one the engines end
        // with after the worker settles.
        EXPECT_EQ (responses.back().samples, RecordedProcessor::builtInSamples (5, true)) << "the last response loaded is that cabinet's (8x10 SVT)";
        // The target was never prepared, so applying the record leaves the flag set.
        EXPECT_TRUE (target->stateLoadedBeforePrepare);
    }
}

// Every attribute is missing, so each parameter, the name and the memory must fall back to their
// defaults instead of keeping their previous values.
TEST (PresetRecordApply, ATagOnlyRecordGivesEveryDefault)
{
    RecordedProcessor recorded;
    recorded.set (ParameterIndex::gain, 0.9f);
    recorded.set (ParameterIndex::ampSwitch, 0.0f);
    recorded->presetName = "before";
    // Zeroing all three memory pairs makes the check on ampCabDefaults below meaningful, since
    // none of the seeds could survive by accident.
    recorded->setAmpCabMemory ({ { { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } } });
    // Clearing the log here means the last six calls inspected below come only from the apply and
    // the settle.
    recorded.log.calls.clear();

    recorded->applyPresetXml (*parse ("<Kelvorn_Preset/>"));

    EXPECT_EQ (recorded->presetName, "");
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (recorded.get (i), recorded->parameters[static_cast<size_t> (i)]->getDefaultValue()) << i;
    for (size_t position = 0; position < 3; ++position)
    {
        EXPECT_EQ (recorded->getAmpCabMemory()[position].amp, KelvornAudioProcessor::ampCabDefaults[position].amp);
        EXPECT_EQ (recorded->getAmpCabMemory()[position].cab, KelvornAudioProcessor::ampCabDefaults[position].cab);
    }

    // The last push is AMPT's default once more: position 2's (0.5, 0): mode 2, cabinet on, and
    // the worker then brings 1x12.
    recorded.settle();
    const auto& calls = recorded.log.calls;
    // Ensures at least six calls exist before the last six are sliced off. Fewer would move the
    // iterator before begin.
    ASSERT_GE (calls.size(), 6u);
    // The last six calls come in pairs, one per engine: two AMP pushes, two cabinet-enable pushes,
    // then two impulse responses. The engine offset indexes within each pair.
    const auto last = std::vector<EngineCall> (calls.end() - 6, calls.end());
    for (int engine = 0; engine < 2; ++engine)
    {
        SCOPED_TRACE (engine);
        EXPECT_EQ (last[static_cast<size_t> (engine)].index, ParameterIndex::ampMode);
        // An AMP value of 0.5 reaches the engines as mode 2.0, as the memory's default for
        // position 2 prescribes.
        EXPECT_EQ (last[static_cast<size_t> (engine)].value, 2.0);
        EXPECT_EQ (last[2 + static_cast<size_t> (engine)].index, cabinetEnableInput);
        EXPECT_EQ (last[2 + static_cast<size_t> (engine)].value, 1.0);
        EXPECT_EQ (last[4 + static_cast<size_t> (engine)].kind, Kind::impulseResponse);
        EXPECT_EQ (last[4 + static_cast<size_t> (engine)].samples, RecordedProcessor::builtInSamples (0, true));
    }
}

TEST (PresetRecordApply, TheTagInAnyLetterCaseOtherTagsOnlyMarkTheState)
{
    // Only the exact tag, compared without regard to letter case, is accepted. A longer, shorter
    // or different tag is refused.
    const std::pair<const char*, bool> tags[] = {
        { "Kelvorn_Preset", true },   { "KELVORN_PRESET", true },  { "kelvorn_preset", true },
        { "Kelvorn_Presets", false }, { "Other_Preset", false },   { "Kelvorn", false },
    };

    for (const auto& [tag, accepted] : tags)
    {
        SCOPED_TRACE (tag);
        const auto text = elementText ({ { "presetName", "applied" }, { "Gain", "0.9" } }, tag);

        // Prepared before the state is set, so a cleared flag shows the block got as far as being
        // applied.
        PreparedProcessor viaState;
        auto& p = *viaState.recorded;
        const auto before = ProcessorSnapshot::of (p);
        // The same shape getStateInformation writes: declaration, one space, then the element on a
        // single line.
        const auto block = makeStateBlock (declaration + " " + text);
        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        // The flag is cleared even for a refused tag. This is the only visible effect of a state
        // block whose record is not applied.
        EXPECT_FALSE (p.stateLoadedBeforePrepare) << "set from awaitingFirstPrepare, whatever the tag";
        if (accepted)
        {
            EXPECT_EQ (p.presetName, "applied");
            EXPECT_EQ (viaState.recorded.get (ParameterIndex::gain), 0.9f);
        }
        else
        {
            // A refused tag must leave everything but the flag as it was before, and must push
            // nothing to the engines.
            auto expected = before;
            expected.stateLoadedBeforePrepare = false;
            EXPECT_TRUE (ProcessorSnapshot::of (p) == expected);
            EXPECT_TRUE (viaState.recorded.log.calls.empty());
        }

        // A preset file with another tag is not applied at all.
        DocumentsTree documents;
        PreparedProcessor viaFile;
        const auto untouched = ProcessorSnapshot::of (*viaFile.recorded);
        // The file path, by contrast, leaves the whole processor untouched on a wrong tag,
        // including the flag.
        viaFile.recorded->loadPresetFile (documents.write ("p.ovpreset", declaration + "\r\n\r\n" + text + "\r\n"));
        if (accepted)
            EXPECT_EQ (viaFile.recorded->presetName, "applied");
        else
            EXPECT_TRUE (ProcessorSnapshot::of (*viaFile.recorded) == untouched);
    }
}

TEST (PresetRecordApply, AttributeNamesMatchExactly)
{
    // Gain is set to 0.9 first, so a miss on the lower-case "gain" shows up as a return to the
    // default 0.5 rather than as an unchanged value.
    RecordedProcessor recorded;
    recorded.set (ParameterIndex::gain, 0.9f);
    // "BASS" comes before "Bass". Only the exact-case name counts, so Bass ends at 0.3 regardless
    // of attribute order.
    recorded->applyPresetXml (*parse (elementText ({ { "presetname", "x" }, { "gain", "0.2" }, { "BASS", "0.1" },
                                                      { "Bass", "0.3" }, { "ampcab_amp0", "0.0" } })));

    EXPECT_EQ (recorded->presetName, "") << "\"presetname\" is not \"presetName\"";
    EXPECT_EQ (recorded.get (ParameterIndex::gain), 0.5f) << "\"gain\" is not \"Gain\": the default";
    EXPECT_EQ (recorded.get (ParameterIndex::bass), 0.3f);
    // The seed for position 0's amp is 1.0, as defaultRecord shows, so a refused "ampcab_amp0"
    // leaves it there.
    EXPECT_EQ (recorded->getAmpCabMemory()[0].amp, 1.0f) << "\"ampcab_amp0\" is not \"ampCab_amp0\": the seed";
}

TEST (PresetRecordApply, NonFiniteValuesAndNonNumbersReadAsZero)
{
    // JUCE 7 reads the first seven as numbers that no float holds; the engines would go silent.
    const std::pair<const char*, float> cases[] = {
        { "nan", 0.0f },    { "NaN", 0.0f },     { "-nan", 0.0f },      { "inf", 0.0f },     { "-inf", 0.0f },
        { "Infinity", 0.0f }, { "1e999", 0.0f }, { "-1e999", 0.0f },    { "1e39", 0.0f },    { "-3.5e38", 0.0f },
        { "abc", 0.0f },    { "", 0.0f },        { "0.25xyz", 0.25f },  { " 0.75", 0.75f },  { "1e-400", 0.0f },
        { "1e4294967297", 0.0f }, // JUCE's reader wraps the exponent and reads 10
        // Every value is normalised: whatever lies outside 0..1 is held at the nearer end.
        { "2.5", 1.0f },    { "3e38", 1.0f },    { "-0.5", 0.0f },      { "100", 1.0f },
    };

    // Each text goes into a parameter, a second parameter and a memory slot. All three paths must
    // read it the same way.
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        RecordedProcessor recorded;
        // A fresh processor per case, so a value from one case cannot hide a failure in the next.
        recorded->applyPresetXml (*parse (elementText ({ { "Gain", text }, { "Bass", text }, { "ampCab_amp2", text } })));

        // Finite texts are clamped and others read as zero. For example, "3e38" fits a float and
        // clamps to 1, while "-3.5e38" and "1e39" lie beyond float range and read as 0. The prefix
        // of "0.25xyz" gives 0.25.
        EXPECT_EQ (recorded.get (ParameterIndex::gain), expected);
        EXPECT_EQ (recorded.get (ParameterIndex::bass), expected);
        EXPECT_EQ (recorded->getAmpCabMemory()[2].amp, expected);
        // The record has no AmpToggle, so AMPT stays at its default position 2. That position
        // recalls ampCab_amp2 into AMP, which must therefore equal the expected value too.
        EXPECT_EQ (recorded.get (ParameterIndex::ampMode), expected) << "AMPT's default position recalls it";
        // Every value pushed to the engines must be finite. A single NaN or infinity would be
        // enough to fail.
        for (const auto& call : recorded.log.ofKind (Kind::parameter))
            ASSERT_TRUE (std::isfinite (call.value)) << "input " << call.index;
    }
}

TEST (PresetRecordState, TheBlocksBytes)
{
    RecordedProcessor recorded;
    juce::MemoryBlock state;
    recorded->getStateInformation (state);

    // The record is the default one, so its text is fully known: declaration, space, then the
    // element on one line.
    const auto text = declaration + " " + elementText (defaultRecord);
    const auto length = static_cast<std::uint32_t> (text.size());
    // The header is the magic "VC2!" followed by the text length as a 32-bit little-endian number.
    // Only the low two bytes are filled, which is enough because this record is shorter than 65536
    // bytes.
    const char header[] = { 'V', 'C', '2', '!', static_cast<char> (length & 0xff), static_cast<char> ((length >> 8) & 0xff), 0, 0 };
    // The length counts the text without its terminating NUL, which follows it as the block's last
    // byte.
    EXPECT_EQ (asString (state), std::string (header, 8) + text + std::string (1, '\0'));
}

TEST (PresetRecordState, DamagedBlocks)
{
    const auto text = declaration + " " + elementText ({ { "presetName", "applied" }, { "Gain", "0.9" } });
    // Takes the block by value and truncates the copy, so the same made block can be cut to
    // different sizes.
    auto cut = [] (juce::MemoryBlock block, size_t size)
    {
        block.setSize (size);
        return block;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        bool applied;
    };
    // A stored length beyond the data, or exactly the element's length, still applies. The reader
    // takes the text up to whichever comes first. A length of 0, one read as negative
    // (0x80000000), one that stops inside the element, a header with no text, another magic,
    // non-XML text and an empty block all apply nothing.
    const Case cases[] = {
        { "whole", makeStateBlock (text), true },
        { "length larger than the data", makeStateBlock (text, static_cast<long long> (text.size()) + 1000), true },
        { "length just past the element", makeStateBlock (text, static_cast<long long> (text.size())), true },
        { "8 bytes", cut (makeStateBlock (text), 8), false },
        { "9 bytes", cut (makeStateBlock (text), 9), false },
        { "length 0", makeStateBlock (text, 0), false },
        { "negative length", makeStateBlock (text, 0x80000000LL), false },
        { "length ending inside the element", makeStateBlock (text, static_cast<long long> (text.size()) - 3), false },
        { "another magic", makeStateBlock (text, -1, "VC1!"), false },
        { "text that is no XML", makeStateBlock ("no xml here"), false },
        { "empty", juce::MemoryBlock(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PreparedProcessor prepared;
        auto& p = *prepared.recorded;
        const auto before = ProcessorSnapshot::of (p);
        p.setStateInformation (c.block.getData(), static_cast<int> (c.block.getSize()));

        if (c.applied)
        {
            EXPECT_EQ (p.presetName, "applied");
            EXPECT_EQ (prepared.recorded.get (ParameterIndex::gain), 0.9f);
        }
        else
        {
            // Unlike a wrong tag, a damaged block must not even clear stateLoadedBeforePrepare.
            // The snapshot must be unchanged and the log empty.
            EXPECT_TRUE (ProcessorSnapshot::of (p) == before) << "nothing applied, stateLoadedBeforePrepare untouched";
            EXPECT_TRUE (prepared.recorded.log.calls.empty());
        }
    }

    PreparedProcessor prepared;
    const auto before = ProcessorSnapshot::of (*prepared.recorded);
    // A null pointer is ignored whether the size given with it is zero or not.
    prepared.recorded->setStateInformation (nullptr, 0);
    prepared.recorded->setStateInformation (nullptr, 100);
    EXPECT_TRUE (ProcessorSnapshot::of (*prepared.recorded) == before);
}

TEST (PresetRecordState, AppliedBeforeTheFirstPreparationIsWhatThatPreparationPushes)
{
    // This processor is never prepared before the state arrives, so the record is held for the
    // first preparation to push.
    RecordedProcessor recorded;
    // AmpToggle 0.5 selects position 1, whose pair (0.25, 2/7) the record gives. The cabinet text
    // is 2/7 as a float widened to double.
    const auto block = makeStateBlock (elementText ({ { "Gain", "0.8" }, { "AmpToggle", "0.5" }, { "ampCab_amp1", "0.25" },
                                                      { "ampCab_cab1", "0.2857142984867096" } }));
    recorded->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_TRUE (recorded->stateLoadedBeforePrepare);
    // The calls made while applying are dropped, so the comparison below sees only what the
    // preparation pushes.
    recorded.log.calls.clear();

    recorded->prepareToPlay (44100.0, 256);

    // AMP and CAB hold position 1's pair (mode 1, 2x15), which the state's AMPT recalled; each is
    // pushed once in its turn, and the preparation ends with 2x15 prepared for the new rate, once.
    const std::vector<std::pair<int, double>> expected {
        { 0, 1.0 },  { 1, 0.0 },  { 2, 0.0 },  { 3, 0.0 },
        { 5, 0.0 },  { 6, static_cast<double> (0.8f) },     { 7, 0.5 },  { 8, 0.5 },     { 9, 0.5 },
        { 10, 0.5 }, { 11, 0.5 }, { 12, 0.5 }, { 13, 0.5 }, { 14, 1.0 }, { 18, 1.0 },
        { 16, 0.5 }, { 17, 1.0 }, { -1, 16384 },
    };
    std::vector<std::pair<int, double>> pushed;
    // Only engine 0 is collected, and sample-rate calls are left out, so the expected list reads
    // as that engine's pushes in order.
    for (const auto& call : recorded.log.calls)
        if (call.engine == 0 && call.kind != Kind::sampleRate)
            pushed.emplace_back (call.kind == Kind::parameter ? call.index : -1,
                                 call.kind == Kind::parameter ? call.value : static_cast<double> (call.numSamples));
    EXPECT_EQ (pushed, expected);
    const auto responses = recorded.log.ofKind (Kind::impulseResponse);
    // One response for each engine, and the first is built-in response 2, matching the cabinet
    // value 2/7.
    ASSERT_EQ (responses.size(), 2u);
    EXPECT_EQ (responses[0].samples, RecordedProcessor::builtInSamples (2, true));
    EXPECT_EQ (responses[0].preparedFor, 44100.0);
    // Pushing the values must not overwrite the memory: position 1 keeps the amp value 0.25 from
    // the record.
    EXPECT_EQ (recorded->getAmpCabMemory()[1].amp, 0.25f);
}

TEST (PresetFile, TheFilesBytes)
{
    RecordedProcessor recorded;
    recorded->presetName = "00 - INIT";
    TemporaryFolder folder;
    const auto file = folder.file ("00 - INIT.ovpreset");
    ASSERT_TRUE (recorded->writePresetFile (file));

    // Written out by hand: the default record, wrapped once a line's attributes pass 60 bytes.
    const std::string indent (15, ' ');
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Kelvorn_Preset presetName=\"00 - INIT\" majorVersion=\"1\" minorVersion=\"0\" revisionVersion=\"0\"\r\n"
        + indent + " Bypass=\"1.0\" Boost=\"0.0\" GainToggle=\"0.0\" DynaToggle=\"0.0\" AmpToggle=\"1.0\"\r\n"
        + indent + " EQToggle=\"0.0\" Gain=\"0.5\" Dyna1=\"0.5\" Dyna2=\"0.5\" Level=\"0.5\"\r\n"
        + indent + " Bass=\"0.5\" EQ1=\"0.5\" EQ2=\"0.5\" Treble=\"0.5\" AmpMode=\"0.5\" CabMode=\"0.0\"\r\n"
        + indent + " BoostLevel=\"0.5\" Blend=\"1.0\" irFilePath=\"\" ampCab_amp0=\"1.0\"\r\n"
        + indent + " ampCab_cab0=\"0.5714285969734192\" ampCab_amp1=\"0.75\" ampCab_cab1=\"0.4285714328289032\"\r\n"
        + indent + " ampCab_amp2=\"0.5\" ampCab_cab2=\"0.0\"/>\r\n";
    EXPECT_EQ (fileBytes (file), expected);
    // Confirms presetFileText reproduces the writer's bytes, so the long-name case below can rely
    // on it instead of a hand-written expectation.
    EXPECT_EQ (presetFileText (withValue (defaultRecord, "presetName", "00 - INIT")), expected);

    // A long name fills line 3 alone; the rule wraps the rest from there.
    recorded->presetName = juce::String::repeatedString ("Long ", 12).trimEnd();
    recorded.set (ParameterIndex::gain, 0.3f);
    ASSERT_TRUE (recorded->writePresetFile (file));
    auto attributes = withValue (defaultRecord, "presetName", recorded->presetName.get().toStdString());
    attributes = withValue (attributes, "Gain", "0.300000011920929");
    EXPECT_EQ (fileBytes (file), presetFileText (attributes));

    RecordedProcessor reader;
    // Reading the file back shows the wrapped layout parses to the same name and Gain value.
    reader->loadPresetFile (file);
    EXPECT_EQ (reader->presetName, recorded->presetName);
    EXPECT_EQ (reader.get (ParameterIndex::gain), 0.3f);
}

TEST (PresetFile, AWriteThatComesUpShortFailsAndLeavesTheOldFile)
{
    RecordedProcessor recorded;
    TemporaryFolder folder;
    const auto file = folder.file ("Kept.ovpreset");
    recorded->presetName = "Kept";
    ASSERT_TRUE (recorded->writePresetFile (file));
    // The bytes of the first, successful write. Every failed write below must leave them
    // unchanged.
    const auto before = fileBytes (file);

    // Room for part of the text only, as on a nearly full disk.
    for (const auto room : { 0, 16, static_cast<int> (before.size()) - 1 })
    {
        SCOPED_TRACE (room);
        // Gain 0.3 makes the new record longer than the old one, so a room of the old size minus
        // one byte is still too small.
        recorded.set (ParameterIndex::gain, 0.3f);
        {
            // The limit stays active only inside this block, so fileBytes and the folder count
            // below run without it.
            const FileSizeLimit fullDisk (static_cast<rlim_t> (room));
            ASSERT_TRUE (fullDisk.isActive());
            EXPECT_FALSE (recorded->writePresetFile (file));
        }
        EXPECT_EQ (fileBytes (file), before);
        // The only child is the original file, so a failed write leaves no partial or temporary
        // file beside it.
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";
    }
}

TEST (PresetFile, FilesThatAreNoPresetApplyNothing)
{
    // A valid record that would be applied if read, so any case that changes nothing shows the
    // file was refused before parsing.
    const auto record = declaration + "\r\n\r\n" + elementText ({ { "presetName", "applied" }, { "Gain", "0.9" } }) + "\r\n";
    DocumentsTree documents;
    // A folder carrying the preset extension tests that a folder is refused like a file that is
    // missing.
    documents.root.get().getChildFile ("folder.ovpreset").createDirectory();

    struct Case
    {
        const char* name;
        juce::String path;
        std::string bytes; // written unless empty and the path exists already or is meant missing
        bool write;
    };
    // The last case is a valid record followed by 1 MiB of spaces. It is refused on size alone,
    // even though the XML inside it is sound.
    const Case cases[] = {
        { "missing", "missing.ovpreset", {}, false },
        { "a folder", "folder.ovpreset", {}, false },
        { "empty", "empty.ovpreset", {}, true },
        { "two bytes", "two.ovpreset", "<a", true },
        { "not XML", "text.ovpreset", "this is not XML", true },
        { "another tag", "other.ovpreset", declaration + "<Other Gain=\"0.9\"/>", true },
        { "larger than 1 MiB", "large.ovpreset", record + std::string (1 << 20, ' '), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Missing and folder paths are only named, never written. Every other case first writes
        // its bytes.
        const auto file = c.write ? documents.write (c.path, c.bytes) : documents.root.get().getChildFile (c.path);
        PreparedProcessor prepared;
        const auto before = ProcessorSnapshot::of (*prepared.recorded);
        prepared.recorded->loadPresetFile (file);
        // A refused file must not even clear stateLoadedBeforePrepare, and must push nothing.
        EXPECT_TRUE (ProcessorSnapshot::of (*prepared.recorded) == before);
        EXPECT_TRUE (prepared.recorded.log.calls.empty());
    }
}

TEST (PresetFile, EncodingsTheXmlReaderTakes)
{
    // The name mixes a two-byte and a three-byte UTF-8 character, so all three encodings must
    // decode it to the same string.
    const auto text = elementText ({ { "presetName", "B\xC3\xA4sse \xE2\x82\xAC" }, { "Gain", "0.9" } });
    // The UTF-16 little-endian byte-order mark. Each code unit follows it as low byte then high
    // byte.
    std::string utf16le = "\xFF\xFE";
    const auto decoded = juce::String::fromUTF8 (text.c_str()); // outlives the pointer into it
    for (auto p = decoded.toUTF16(); ! p.isEmpty();)
    {
        // Every character here lies in the basic plane, so each is one code unit and no surrogate
        // pairs are needed.
        const auto c = static_cast<std::uint32_t> (p.getAndAdvance()); // all inside the basic plane
        utf16le += std::string { static_cast<char> (c & 0xff), static_cast<char> (c >> 8) };
    }

    const std::pair<const char*, std::string> cases[] = {
        { "UTF-8", text },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text },
        { "UTF-16 with a byte-order mark", utf16le },
    };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        DocumentsTree documents;
        RecordedProcessor recorded;
        recorded->loadPresetFile (documents.write ("p.ovpreset", bytes));
        EXPECT_EQ (recorded->presetName, juce::String::fromUTF8 ("B\xC3\xA4sse \xE2\x82\xAC"));
        EXPECT_EQ (recorded.get (ParameterIndex::gain), 0.9f);
    }
}

TEST (PresetFile, TextsTheXmlReaderCannotTakeSafelyAreNotParsed)
{
    const std::string start = "<Kelvorn_Preset presetName=\"applied\" Gain=\"0.9\"";
    // 100000 open tags with no closing ones. This is used to check that depth alone is refused.
    std::string deep = start + ">";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    std::string children = start + ">";
    // Three nested children, which an accepted record may carry and which must not stop it from
    // being applied.
    for (int i = 0; i < 3; ++i)
        children += "<child x=\"1\"><grandchild/></child>";
    children += "</Kelvorn_Preset>";

    // Each of these is checked both as a state block and as a preset file. Neither path may change
    // anything.
    const std::pair<const char*, std::string> refused[] = {
        // Each of these makes JUCE 7's reader recurse without end or read past the text's end.
        { "entity that refers to itself", declaration + "<!DOCTYPE Kelvorn_Preset [<!ENTITY e \"x&e;\">]>" + start + " b=\"&e;\"/>" },
        { "any document type", "<!DOCTYPE Kelvorn_Preset>" + start + "/>" },
        { "100000 nested elements", deep },
        { "65 tags opened", start + ">" + [] { std::string s; for (int i = 0; i < 64; ++i) s += "<a/>"; return s; }() + "</Kelvorn_Preset>" },
        { "ends in a hexadecimal reference", start + " x=\"&#x4" },
        { "ends after \"&#x\"", start + " x=\"&#x" },
        { "entity named with markup", start + ">&<a b=\"&#x41;</Kelvorn_Preset>" },
        { "ends inside a UTF-8 character", start + " x=\"\xF0\x9F" },
        { "lead byte without its continuation", start + " x=\"\xE2\x82\"/>" },
        { "stray continuation byte", start + " x=\"\x80\"/>" },
        // The reader skips an instruction among the children, steps back and loops for ever.
        { "processing instruction before text", "<t><?" "?>x" },
        { "processing instruction among the children", start + "><?pi?>text</Kelvorn_Preset>" },
        { "second declaration", declaration + start + ">" + declaration + "x</Kelvorn_Preset>" },
    };
    // Each of these must be applied through both paths. With 63 child tags, the root brings the
    // count to 64 opened tags, which is accepted; the refused case with 64 children reaches 65.
    const std::pair<const char*, std::string> accepted[] = {
        { "children", children },
        { "64 tags opened", start + ">" + [] { std::string s; for (int i = 0; i < 63; ++i) s += "<a/>"; return s; }() + "</Kelvorn_Preset>" },
        { "complete hexadecimal reference", start + " x=\"&#x41;\"/>" },
        { "nine hexadecimal digits", start + " x=\"&#x123456789\"/>" },
        { "declaration after blanks", " \r\n\t" + declaration + start + "/>" },
        { "instruction text inside a value", start + " x=\"&lt;?pi?&gt;\"/>" },
    };

    for (const bool applied : { false, true })
    {
        // Picks the accepted or refused list by the outer flag, copying the pairs into a vector so
        // one loop can serve both.
        for (const auto& [name, text] : applied ? std::vector<std::pair<const char*, std::string>> (std::begin (accepted), std::end (accepted))
                                                : std::vector<std::pair<const char*, std::string>> (std::begin (refused), std::end (refused)))
        {
            SCOPED_TRACE (name);
            PreparedProcessor viaState;
            const auto before = ProcessorSnapshot::of (*viaState.recorded);
            const auto block = makeStateBlock (text);
            viaState.recorded->setStateInformation (block.getData(), static_cast<int> (block.getSize()));

            DocumentsTree documents;
            PreparedProcessor viaFile;
            viaFile.recorded->loadPresetFile (documents.write ("p.ovpreset", text));

            // Both processors start prepared and unchanged, so each is compared with the same
            // earlier snapshot.
            for (auto* p : { &*viaState.recorded, &*viaFile.recorded })
            {
                if (applied)
                    EXPECT_EQ (p->presetName, "applied");
                else
                    EXPECT_TRUE (ProcessorSnapshot::of (*p) == before);
            }
        }
    }
}

namespace
{
/** A processor whose settings file puts the settings folder at `settingsPath`. */
std::unique_ptr<RecordedProcessor> withSettingsFolder (const DocumentsTree& documents, const juce::String& settingsPath)
{
    // Writes the plugin settings file under the documents tree before the processor is made, so
    // the processor reads the given settingsPath on construction.
    documents.write ("Orvanel/Settings/Kelvorn.ovs",
                     "<ORVANEL_1266053742_Plugin_Settings pluginName=\"Kelvorn\" settingsVersion=\"3\" settingsPath=\""
                         + settingsPath.toStdString() + "\"/>");
    return RecordedProcessor::withDocuments (documents.root.get());
}

juce::File writeResponse (const juce::File& file)
{
    // The parent is created first so that writeWav can create the file.
    file.getParentDirectory().createDirectory();
    // One channel of 64 samples, silent except for 0.5 at the first sample, written as 24-bit at
    // 44.1 kHz.
    juce::AudioBuffer<float> samples (1, 64);
    samples.clear();
    samples.setSample (0, 0, 0.5f);
    EXPECT_TRUE (writeWav (file, samples, 44100.0, 24));
    return file;
}
} // namespace

TEST (PresetRecordResponseFile, WrittenRelativeToTheSettingsFolder)
{
    DocumentsTree documents;
    const auto root = documents.root.get();
    // A path under "/" that is never created, so its only shared ancestor with the tree is "/"
    // itself.
    const auto elsewhere = "/kelvorn-test-" + juce::Uuid().toString() + "/Settings/"; // never made: shares only "/"

    struct Case
    {
        const char* name;
        juce::File response;
        juce::String settingsPath; // empty: the default
        juce::String expected;
    };
    // With the default settings folder two levels under the root, a response in IRs/Kelvorn is
    // "../IRs/Kelvorn/cab.wav", and root/other is "../../other/cab.wav".
    const Case cases[] = {
        { "the default IR folder", documents.irFiles().getChildFile ("cab.wav"), {}, "../IRs/Kelvorn/cab.wav" },
        { "inside the settings folder", documents.settings().getChildFile ("mine").getChildFile ("cab.wav"), {}, "mine/cab.wav" },
        { "beside the tree", root.getChildFile ("other").getChildFile ("cab.wav"), {}, "../../other/cab.wav" },
        // JUCE returns the full path only where that shared root is all of one path ("/" itself);
        // from a folder elsewhere it climbs to "/" and down again, which resolves all the same.
        { "sharing only the root folder", root.getChildFile ("cab.wav"), elsewhere, "../.." + root.getChildFile ("cab.wav").getFullPathName() },
        // A damaged settings file's relative folder is no base: the full path is kept instead.
        { "a relative settings folder", documents.irFiles().getChildFile ("cab.wav"), "Settings/",
          documents.irFiles().getChildFile ("cab.wav").getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto recorded = c.settingsPath.isEmpty() ? RecordedProcessor::withDocuments (root) : withSettingsFolder (documents, c.settingsPath);
        juce::XmlElement before ("Kelvorn_Preset");
        (*recorded)->writePresetXml (before);
        // A record written before any user response is loaded has an empty irFilePath.
        EXPECT_EQ (before.getStringAttribute ("irFilePath"), "") << "no user response loaded";

        (*recorded)->loadImpulseResponse (writeResponse (c.response));
        juce::XmlElement record ("Kelvorn_Preset");
        (*recorded)->writePresetXml (record);
        EXPECT_EQ (record.getStringAttribute ("irFilePath"), c.expected);
    }
}

TEST (PresetRecordResponseFile, ResolvedAgainstTheSettingsFolder)
{
    DocumentsTree documents;
    const auto response = writeResponse (documents.irFiles().getChildFile ("cab.wav"));
    // Creates the settings folder so that "" and "cab.wav" resolve to real locations: a folder,
    // and a file that is absent.
    documents.settings().createDirectory();

    const std::pair<juce::String, bool> cases[] = {
        { "../IRs/Kelvorn/cab.wav", true },
        { response.getFullPathName(), true },
        { "", false },                          // the settings folder itself
        { "../IRs/Kelvorn", false },            // a folder
        { "../IRs/Kelvorn/missing.wav", false },
        { "cab.wav", false },                   // not in the settings folder
    };

    for (const auto& [path, loads] : cases)
    {
        SCOPED_TRACE (path);
        auto recorded = RecordedProcessor::withDocuments (documents.root.get());
        (*recorded)->applyPresetXml (*parse (elementText ({ { "irFilePath", path.toStdString() } })));

        // irLoaded, userIrPath and irName all change together. Either the file is loaded under its
        // base name or all three stay empty.
        EXPECT_EQ ((*recorded)->irLoaded, loads);
        EXPECT_EQ ((*recorded)->userIrPath, loads ? response.getFullPathName() : juce::String());
        EXPECT_EQ ((*recorded)->irName, loads ? "cab" : "");

        // The record's last step, AMPT, asks for position 2's 1x12 after the file: that is what the
        // engines end with, the file having been read and passed over.
        recorded->settle();
        const auto responses = recorded->log.ofKind (Kind::impulseResponse);
        // The count and the last response are the same whether the file loaded or not, so the
        // built-in response 0 that the engines end with does not depend on the file.
        ASSERT_EQ (responses.size(), 2u);
        EXPECT_EQ (responses.back().samples, RecordedProcessor::builtInSamples (0, true));
    }
}

// A damaged settings file can name a relative settings folder. A relative stored path is then not
// looked for at all (it would be found in whatever folder the host runs in); a full one still is.
TEST (PresetRecordResponseFile, NeverSoughtInTheWorkingFolder)
{
    DocumentsTree documents;
    const auto response = writeResponse (documents.irFiles().getChildFile ("cab.wav"));
    const TemporaryFolder working;
    // Files at these working-folder paths would be found if a relative path were resolved against
    // the working folder, so loading none of them proves no such lookup happens.
    writeResponse (working.get().getChildFile ("Settings/cab.wav"));
    writeResponse (working.get().getChildFile ("cab.wav"));
    // Changes the working folder to the temporary one for the rest of the test.
    const WorkingFolder inWorking (working.get());
    ASSERT_TRUE (inWorking.changed);

    const std::pair<juce::String, bool> cases[] = {
        { "cab.wav", false },
        { "../cab.wav", false },
        { "", false },
        { response.getFullPathName(), true },
    };
    for (const auto& [path, loads] : cases)
    {
        SCOPED_TRACE (path);
        auto recorded = withSettingsFolder (documents, "Settings/");
        // The relative settingsPath is kept exactly as the settings file gave it, so each case
        // below runs against a relative base.
        ASSERT_EQ ((*recorded)->pluginSettings.settingsPath, "Settings/");
        (*recorded)->applyPresetXml (*parse (elementText ({ { "irFilePath", path.toStdString() } })));

        // Only the full path loads. "cab.wav", "../cab.wav" and "" would each name a file in the
        // working folder, and none of them loads.
        EXPECT_EQ ((*recorded)->irLoaded, loads);
        EXPECT_EQ ((*recorded)->userIrPath, loads ? response.getFullPathName() : juce::String());
    }
}

TEST (PresetRecordResponseFile, ARecordWithoutOneKeepsTheLoadedFile)
{
    DocumentsTree documents;
    const auto response = writeResponse (documents.irFiles().getChildFile ("cab.wav"));
    auto recorded = RecordedProcessor::withDocuments (documents.root.get());
    (*recorded)->loadImpulseResponse (response);

    (*recorded)->applyPresetXml (*parse (elementText ({ { "irFilePath", "../IRs/Kelvorn/missing.wav" } })));
    juce::XmlElement record ("Kelvorn_Preset");
    (*recorded)->writePresetXml (record);
    // Written relative to the default settings folder, so the surviving response appears as
    // "../IRs/Kelvorn/cab.wav".
    EXPECT_EQ (record.getStringAttribute ("irFilePath"), "../IRs/Kelvorn/cab.wav");
}

// The Standalone without an audio device, or any host before its first preparation: what the
// player picks in the menus is what a saved state or preset holds and brings back.
TEST (PresetRecordRoundTrip, MenuChoicesMadeBeforeAnyPreparationAreKept)
{
    struct Case
    {
        const char* name;
        float ampSwitch;
        float amp;
        float cab;
        bool userResponse; // loaded through "Load From File..." first
    };
    // AMPT 1.0 selects position 2, 0.0 selects position 0 and 0.5 selects position 1. The case
    // values are written into that position's memory pair.
    const Case cases[] = {
        { "mode 1, 2x15 on the default position", 1.0f, 0.25f, 2.0f / 7.0f, false },
        { "position 0", 0.0f, 0.75f, 5.0f / 7.0f, false },
        { "the user's response on position 1", 0.5f, 0.0f, 6.0f / 7.0f, true },
    };

    DocumentsTree documents;
    const auto response = writeResponse (documents.irFiles().getChildFile ("My Cab.wav"));
    TemporaryFolder folder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto source = RecordedProcessor::withDocuments (documents.root.get());
        // AMPT is set first, so the AMP and CAB set afterwards are stored in the memory of the
        // position it selects.
        source->set (ParameterIndex::ampSwitch, c.ampSwitch);
        if (c.userResponse)
            (*source)->loadImpulseResponse (response);
        // As the editor's menus set them.
        source->set (ParameterIndex::ampMode, c.amp);
        source->set (ParameterIndex::cabinet, c.cab);
        // Confirms no preparation has happened yet, which is the condition this test covers.
        ASSERT_TRUE ((*source)->awaitingFirstPrepare);

        // The position as a digit, used to build the name of the memory attribute the record
        // stores it under.
        const auto position = std::to_string ((*source)->getAmpSwitchPosition());
        juce::XmlElement record ("Kelvorn_Preset");
        (*source)->writePresetXml (record);
        EXPECT_EQ (record.getDoubleAttribute ("ampCab_amp" + position), static_cast<double> (c.amp));
        EXPECT_EQ (record.getDoubleAttribute ("ampCab_cab" + position), static_cast<double> (c.cab));

        juce::MemoryBlock state;
        (*source)->getStateInformation (state);
        const auto file = folder.file (juce::String (c.name) + ".ovpreset");
        ASSERT_TRUE ((*source)->writePresetFile (file));

        // Each path gets a fresh target that is prepared after loading, so whatever the
        // preparation pushes must not replace the loaded choices.
        for (const bool throughFile : { false, true })
        {
            SCOPED_TRACE (throughFile ? "preset file" : "host state");
            auto target = RecordedProcessor::withDocuments (documents.root.get());
            if (throughFile)
                (*target)->loadPresetFile (file);
            else
                (*target)->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            (*target)->prepareToPlay (48000.0, 512);

            EXPECT_EQ (target->get (ParameterIndex::ampMode), c.amp);
            EXPECT_EQ (target->get (ParameterIndex::cabinet), c.cab);
            // The user's response is expected only in the case that loaded it. Every other case
            // must come back without one.
            EXPECT_EQ ((*target)->userIrPath, c.userResponse ? response.getFullPathName() : juce::String());
            juce::MemoryBlock again;
            (*target)->getStateInformation (again);
            // The state saved after loading and preparing must match the source's state byte for
            // byte.
            EXPECT_EQ (asString (again), asString (state)) << "saved again unchanged";
        }
    }
}
