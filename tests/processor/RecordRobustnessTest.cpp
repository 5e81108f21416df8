// Thousands of damaged, hostile and random host-state blocks and preset files: none may crash the
// processor, hand the engines a value that is not finite, or change anything the record rules do
// not allow it to change. Run under AddressSanitizer and UndefinedBehaviorSanitizer as well.
#include "PresetTestSupport.h"
#include "PreparedCabinet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
/** An engine that keeps nothing but a count of the values it was given that were not finite. */
class FiniteCheckingEngine final : public KelvornInterface
{
public:
    // The engine writes into a counter it does not own, so the caller's int must outlive it;
    // CheckedProcessor keeps one such counter per processor.
    explicit FiniteCheckingEngine (int& nonFiniteCount) : nonFinite (nonFiniteCount) {}

    DspVersion getDSPVersion() override { return { 1, 0, 4 }; }
    // Each call adds one when the value is NaN or infinite, so a count still at zero at the end
    // shows that every value passed in was finite.
    void setParameter (int, double value) override { nonFinite += std::isfinite (value) ? 0 : 1; }
    // Counts a sample rate that is not finite, and each non-finite sample of the left channel over
    // numSamples values.
    void setImpulseResponse (const float* left, const float*, int numSamples, double sampleRate) override
    {
        nonFinite += std::isfinite (sampleRate) ? 0 : 1;
        for (int i = 0; i < numSamples; ++i)
            nonFinite += std::isfinite (left[i]) ? 0 : 1;
    }
    int getBoostState() override { return 0; }
    int getActivityState() override { return 0; }
    void setSampleRate (double) override {}
    void setSampleRateKeepingCabinet (double) override {}
    // Walks the full fixed-size arrays rather than any used length, adding one per index where
    // either channel is not finite, plus one if either rate is not.
    void installCabinet (const PreparedCabinet& response) override
    {
        nonFinite += std::isfinite (response.responseRate) && std::isfinite (response.engineRate) ? 0 : 1;
        for (int i = 0; i < PreparedCabinet::maxResponseSamples; ++i)
            nonFinite += std::isfinite (response.rawLeft[i]) && std::isfinite (response.rawRight[i]) ? 0 : 1;
        for (int i = 0; i < PreparedCabinet::convolverTaps; ++i)
            nonFinite += std::isfinite (response.preparedLeft[i]) && std::isfinite (response.preparedRight[i]) ? 0 : 1;
    }
    void reset() override {}
    void processDouble (const double*, double*, int) override {}
    void process (const float*, float*, int) override {}

private:
    int& nonFinite;
};

/** What an input may do to the processor. */
enum class Allowed
{
    nothing,           // not parsed: no change at all
    onlyTheFlag,       // parsed with another tag: stateLoadedBeforePrepare follows awaitingFirstPrepare
    applied,           // a record with its name: applied
    anything           // damaged at random: whatever the rules make of it
};

// One generated case: a label for the trace output, the raw bytes handed to the processor, and the
// outcome the checks accept.
struct Input
{
    std::string kind;
    std::string bytes;
    Allowed allowed;
};

// Attribute values that must never reach a parameter or an engine as a non-finite value: spellings
// of not-a-number and infinity, exponents that overflow or underflow, malformed or empty numbers,
// blank and non-ASCII text, and an overlong digit string.
const char* const hostileNumbers[] = {
    "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999", "1e39", "-1e39", "1e308", "1e-400",
    "0x1p9999", "", ".", "-", "1e", "--1", "1.0.0", " ", "\xC3\xA9", "3.4028236e38",
    "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
};

// Every random choice in the test comes from this one seeded std::mt19937, so a given seed always
// rebuilds the same inputs.
class Generator
{
public:
    explicit Generator (std::uint32_t seed) : random (seed) {}

    // Uniform over 0 to n-1 inclusive, so n must be at least 1.
    int below (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); }
    float unit() { return std::uniform_real_distribution<float> (0.0f, 1.0f) (random); }

    std::string bytes (size_t count)
    {
        std::string result (count, '\0');
        for (auto& c : result)
            c = static_cast<char> (below (256));
        return result;
    }

    /** A record as a processor writes it: random values, random memory, a name that tells it. */
    std::string record (const std::string& name, bool asFile)
    {
        // The throwaway counter means this source processor's engine checks nothing here; only the
        // record it writes is kept.
        int unused = 0;
        KelvornAudioProcessor source ([&unused]() -> KelvornInterface* { return new FiniteCheckingEngine (unused); }, documents.get());
        for (auto* parameter : source.getParameters())
            parameter->setValue (unit());
        std::array<KelvornAudioProcessor::AmpCab, 3> memory {};
        for (auto& pair : memory)
            pair = { unit(), static_cast<float> (below (8)) / 7.0f };
        source.setAmpCabMemory (memory);
        source.presetName = name;

        // A file record is written to disk and read back whole; otherwise the host state block is
        // returned, header included.
        if (asFile)
        {
            const auto file = documents.file ("record.ovpreset");
            source.writePresetFile (file);
            juce::MemoryBlock block;
            file.loadFileAsData (block);
            return asString (block);
        }

        juce::MemoryBlock block;
        source.getStateInformation (block);
        return asString (block);
    }

    /** Replaces the value of one attribute (at random) with `value`. */
    std::string replaceAValue (std::string text, const std::string& value)
    {
        // Collects the offset just past each =" pair, which is the first character of an attribute
        // value.
        std::vector<size_t> starts;
        for (auto at = text.find ("=\""); at != std::string::npos; at = text.find ("=\"", at + 2))
            starts.push_back (at + 2);
        if (starts.empty())
            return text;
        const auto start = starts[static_cast<size_t> (below (static_cast<int> (starts.size())))];
        // If no closing quote follows, end is npos, so the count runs past the length and replace
        // clears everything to the end of the text.
        const auto end = text.find ('"', start);
        return text.replace (start, end - start, value);
    }

    std::string flipBits (std::string text, size_t from)
    {
        if (text.size() <= from)
            return text;
        // Flips 1 to 16 single bits, each in a byte at or after from; block runs pass 8, so the
        // header stays intact and only the text is damaged.
        for (int flips = 1 + below (16); flips > 0; --flips)
            text[from + static_cast<size_t> (below (static_cast<int> (text.size() - from)))] ^= static_cast<char> (1 << below (8));
        return text;
    }

    std::string insert (std::string text, const std::string& what)
    {
        // The position runs from 0 to size inclusive, so the insertion can also land at the very
        // end.
        return text.insert (static_cast<size_t> (below (static_cast<int> (text.size()) + 1)), what);
    }

    // Scratch folder that also serves as the documents location of every source processor built by
    // record.
    TemporaryFolder documents;

private:
    std::mt19937 random;
};

/** The text inside a state block, or the whole of a preset file. */
std::string textOfBlock (const std::string& block) { return block.substr (8, block.size() - 9); }

// Writes length into bytes 4 to 7 with the lowest byte first and leaves the four leading bytes as
// they are.
std::string withLength (std::string block, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        block[4 + static_cast<size_t> (i)] = static_cast<char> (length >> (8 * i));
    return block;
}

// Wraps text in a state block through makeStateBlock, the reverse of what textOfBlock takes out.
std::string blockOf (const std::string& text) { return asString (makeStateBlock (text)); }

// Only the first document-type variant starts with it, so the others also test input that has no
// declaration.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Opens depth nested a elements inside the root; when closed is false, the document ends with all
// of them still open.
std::string nested (int depth, bool closed)
{
    std::string text = "<Kelvorn_Preset presetName=\"nested\">";
    for (int i = 0; i < depth; ++i)
        text += "<a x=\"1\">";
    if (closed)
    {
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        text += "</Kelvorn_Preset>";
    }
    return text;
}

// Four cases chosen by variant modulo 4: an entity defined in terms of itself, entities that
// expand eightfold, an external identifier with an undeclared reference, and a stray ampersand
// with an unclosed attribute.
std::string entityBomb (int variant)
{
    switch (variant % 4)
    {
        case 0:  return declaration + "<!DOCTYPE Kelvorn_Preset [<!ENTITY e \"x&e;\">]><Kelvorn_Preset presetName=\"&e;\"/>";
        case 1:  return "<!DOCTYPE Kelvorn_Preset [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><Kelvorn_Preset presetName=\"&b;\"/>";
        case 2:  return "<!DOCTYPE Kelvorn_Preset SYSTEM \"/etc/passwd\"><Kelvorn_Preset presetName=\"&x;\"/>";
        default: return "<Kelvorn_Preset>&<a b=\"&#x41;</Kelvorn_Preset>";
    }
}

/** The inputs, state blocks or preset files, each with what it may do. */
std::vector<Input> makeInputs (Generator& g, bool files, int count)
{
    std::vector<std::string> records;
    // Sixteen source records named record 0 to record 15; each input starts from one of them, and
    // that name is how an applied record is recognised.
    for (int r = 0; r < 16; ++r)
        records.push_back (g.record ("record " + std::to_string (r), files));

    std::vector<Input> inputs;
    for (int n = 0; n < count; ++n)
    {
        const auto r = g.below (static_cast<int> (records.size()));
        const auto name = "record " + std::to_string (r);
        const auto& base = records[static_cast<size_t> (r)];
        // For blocks, text is the XML between the 8-byte header and the last byte; for files, it
        // is the whole file.
        const auto text = files ? base : textOfBlock (base);
        // For state runs, asInput puts the edited text back into a block, so only the XML is
        // damaged and the header matches it.
        auto asInput = [files] (const std::string& t) { return files ? t : blockOf (t); };

        // The kind cycles with n, so 2100 block inputs give 150 of each of the fourteen kinds, and
        // 1400 file inputs give 100 of each.
        switch (n % 14)
        {
            case 0:  inputs.push_back ({ "whole", base, Allowed::applied }); break;
            // Keeps 0 to size-1 bytes, so the result is always shorter than the record and may be
            // empty.
            case 1:  inputs.push_back ({ "truncated", base.substr (0, static_cast<size_t> (g.below (static_cast<int> (base.size())))), Allowed::anything }); break;
            case 2:  inputs.push_back ({ "bits flipped", g.flipBits (base, files ? 0 : 8), Allowed::anything }); break;
            case 3:
            {
                auto t = text;
                // Replaces 1 to 4 values, possibly hitting the same attribute more than once.
                for (int k = 1 + g.below (4); k > 0; --k)
                    t = g.replaceAValue (t, hostileNumbers[g.below (static_cast<int> (std::size (hostileNumbers)))]);
                // Only presetName could lose the name; any other value stays a number or not.
                inputs.push_back ({ "values that are no finite numbers", asInput (t), t.find ("\"" + name + "\"") != std::string::npos ? Allowed::applied : Allowed::anything });
                break;
            }
            // Every depth from 65 to 100064, closed or left open, must leave the processor exactly
            // as it was.
            case 4:  inputs.push_back ({ "deep nesting", asInput (nested (65 + g.below (100000), g.below (2) == 0)), Allowed::nothing }); break;
            // Raw bytes of 0 to 4095 characters with no header around them.
            case 5:  inputs.push_back ({ "binary garbage", g.bytes (static_cast<size_t> (g.below (4096))), Allowed::anything }); break;
            // n / 14 advances once per round of kinds, so successive document-type inputs cycle
            // through all four variants.
            case 6:  inputs.push_back ({ "document type", asInput (entityBomb (n / 14)), Allowed::nothing }); break;
            case 7:
            {
                auto t = text;
                const auto at = t.find ("Kelvorn_Preset");
                // Replaces the first occurrence, 14 characters long, with another root name; a
                // state block carrying it may change only the flag, and a file must change
                // nothing.
                t.replace (at, 14, g.below (2) == 0 ? "Other_Preset" : "Kelvorn_Presets");
                inputs.push_back ({ "another tag", asInput (t), files ? Allowed::nothing : Allowed::onlyTheFlag });
                break;
            }
            case 8:  inputs.push_back ({ "bytes inserted", g.insert (base, g.bytes (1 + static_cast<size_t> (g.below (64)))), Allowed::anything }); break;
            case 9:
            {
                const char* const broken[] = { "\xF0", "\xF0\x9F", "\xE2\x82", "\xC3", "\x80", "\xFF\xFE", "\xF8\x88\x80\x80\x80" };
                auto t = g.insert (text, broken[g.below (static_cast<int> (std::size (broken)))]);
                // Half the time the text is also cut by 0 to 7 bytes at its end, which can split
                // the inserted bytes or drop the closing tag.
                inputs.push_back ({ "invalid UTF-8", asInput (g.below (2) == 0 ? t : t.substr (0, t.size() - static_cast<size_t> (g.below (8)))), Allowed::anything });
                break;
            }
            case 10:
            {
                if (files)
                {
                    // UTF-16 with a byte-order mark, then damaged.
                    std::string utf16 = "\xFF\xFE";
                    // After the little-endian byte-order mark, each char is followed by a zero
                    // byte, so ASCII text becomes UTF-16 with the low byte first; flipBits starts
                    // at 2 to keep the mark.
                    for (const auto c : text)
                        utf16 += std::string { c, '\0' };
                    inputs.push_back ({ "UTF-16", g.below (2) == 0 ? utf16 : g.flipBits (utf16, 2), Allowed::anything });
                }
                else
                {
                    const std::uint32_t lengths[] = { 0x7fffffffu, 0xffffffffu, 0x80000000u, static_cast<std::uint32_t> (base.size() * 1000), 1u };
                    const auto length = lengths[g.below (5)];
                    // Lengths of 0x80000000 and above must be rejected, 0x7fffffff or a thousand
                    // times the real size must still apply the record, and 1 may do anything; for
                    // example, a 3000-byte block is given 3000000.
                    const auto allowed = length >= 0x80000000u ? Allowed::nothing : (length == 1 ? Allowed::anything : Allowed::applied);
                    inputs.push_back ({ "length field", withLength (base, length), allowed });
                }
                break;
            }
            case 11:
            {
                if (files)
                {
                    // Cuts the file at half its length and ends it with an unterminated
                    // hexadecimal character reference of 0 to 8 digits.
                    inputs.push_back ({ "unterminated references", text.substr (0, text.size() / 2) + "&#x" + std::string (static_cast<size_t> (g.below (9)), 'A'), Allowed::anything });
                }
                else
                {
                    auto block = base;
                    // Flips one bit in one of the four leading bytes, so the block no longer
                    // starts with the marker it was written with.
                    block[static_cast<size_t> (g.below (4))] ^= 0x20; // another magic
                    inputs.push_back ({ "magic", block, Allowed::nothing });
                }
                break;
            }
            case 12:
            {
                // Files keep 0 to 2 bytes and blocks 0 to 8, never the full header plus text, so
                // neither may change anything.
                if (files)
                    inputs.push_back ({ "empty or tiny", base.substr (0, static_cast<size_t> (g.below (3))), Allowed::nothing });
                else
                    inputs.push_back ({ "header only", base.substr (0, static_cast<size_t> (g.below (9))), Allowed::nothing });
                break;
            }
            default:
            {
                // Random text built from the record's own pieces.
                std::string t;
                const char* const pieces[] = { "<", ">", "/>", "</", "=\"", "\"", "'", "&", "&amp;", "&#", "&#x", ";", "<!--", "-->",
                                               "<![CDATA[", "]]>", "<?", "?>", "Kelvorn_Preset", " Gain", " presetName", "0.5", "nan", "\r\n" };
                // Joins 0 to 199 pieces; for blocks, the result is then wrapped by makeStateBlock.
                for (int k = g.below (200); k > 0; --k)
                    t += pieces[g.below (static_cast<int> (std::size (pieces)))];
                inputs.push_back ({ "pieces", asInput (t), Allowed::anything });
                break;
            }
        }
    }
    return inputs;
}

// A processor whose engines report into nonFinite, either prepared at 48 kHz with 512-sample
// blocks or never prepared.
struct CheckedProcessor
{
    explicit CheckedProcessor (bool prepared)
        : processor ([this]() -> KelvornInterface* { return new FiniteCheckingEngine (nonFinite); }, documents.get())
    {
        if (prepared)
            processor.prepareToPlay (48000.0, 512);
    }

    /** Applies one input and checks what it did against what it may do. */
    void apply (const Input& input, bool asFile, const juce::File& file)
    {
        SCOPED_TRACE (input.kind);
        // A name no record uses, so a changed name shows that a record was applied.
        processor.presetName = "untouched";
        // A load sets the flag to awaitingFirstPrepare, so starting from the opposite value makes
        // any parsed record show up in the snapshot.
        processor.stateLoadedBeforePrepare = ! processor.awaitingFirstPrepare; // any record flips it
        const auto before = ProcessorSnapshot::of (processor);

        if (asFile)
        {
            // File inputs pass through a real file, so loadPresetFile reads exactly the generated
            // bytes.
            file.replaceWithData (input.bytes.data(), input.bytes.size());
            processor.loadPresetFile (file);
        }
        else
        {
            processor.setStateInformation (input.bytes.data(), static_cast<int> (input.bytes.size()));
        }

        const auto after = ProcessorSnapshot::of (processor);
        // Checked for every input, whatever it was allowed to do.
        for (size_t i = 0; i < after.values.size(); ++i)
            ASSERT_TRUE (std::isfinite (after.values[i])) << "parameter " << i;
        for (const auto& pair : after.memory)
            ASSERT_TRUE (std::isfinite (pair.amp) && std::isfinite (pair.cab));
        // The count builds up across all inputs applied to this processor, so it fails on the
        // first input that lets a non-finite value through.
        ASSERT_EQ (nonFinite, 0) << "the engines were given a value that is not finite";

        switch (input.allowed)
        {
            case Allowed::nothing:
                ASSERT_TRUE (after == before);
                break;
            case Allowed::onlyTheFlag:
            {
                // Only the flag may differ, and only to the value a parsed record would give it.
                auto expected = before;
                expected.stateLoadedBeforePrepare = processor.awaitingFirstPrepare;
                ASSERT_TRUE (after == expected);
                break;
            }
            case Allowed::applied:
                ASSERT_NE (after.presetName, "untouched");
                ASSERT_EQ (after.stateLoadedBeforePrepare, processor.awaitingFirstPrepare);
                break;
            case Allowed::anything:
                // Whatever was parsed marked the state; what was not changed nothing.
                if (after.stateLoadedBeforePrepare == before.stateLoadedBeforePrepare)
                {
                    ASSERT_TRUE (after == before);
                }
                break;
        }
    }

    // Declared before processor, so the counter and the folder exist when the processor's
    // constructor takes the documents location and runs the engine factory.
    int nonFinite = 0;
    TemporaryFolder documents;
    KelvornAudioProcessor processor;
};

void runAll (bool asFiles, int count, std::uint32_t seed)
{
    Generator generator (seed);
    const auto inputs = makeInputs (generator, asFiles, count);

    CheckedProcessor prepared (true);
    CheckedProcessor fresh (false);
    // One path in the prepared processor's folder is overwritten by every file input, for both
    // processors.
    const auto file = prepared.documents.file ("input.ovpreset");

    for (size_t n = 0; n < inputs.size(); ++n)
    {
        SCOPED_TRACE ("input " + std::to_string (n));
        // Even inputs go to the prepared processor and odd ones to the fresh one; each keeps its
        // state from earlier inputs, so the checks compare against that state rather than against
        // defaults.
        auto& target = n % 2 == 0 ? prepared : fresh;
        target.apply (inputs[n], asFiles, file);
        // A failed ASSERT inside apply returns only from apply, so the loop stops here to keep
        // later inputs from running on a failed state.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
} // namespace

TEST (RecordRobustness, StateBlocks) { runAll (false, 2100, 20240611); }

TEST (RecordRobustness, PresetFiles) { runAll (true, 1400, 20240612); }
