#include "SafeXmlParsing.h"

#include "RegularFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
bool startsWithIgnoringCase (const unsigned char* text, std::size_t length, const char* prefix)
{
    for (std::size_t i = 0; prefix[i] != 0; ++i)
        if (i >= length || juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (text[i])) != prefix[i])
            return false;
    return true;
}

bool isHexDigit (unsigned char c) { return juce::CharacterFunctions::getHexDigitValue (c) >= 0; }

/** The blanks the reader skips before the declaration. */
bool isBlank (unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

/** The continuation bytes that JUCE's UTF-8 reader skips after a lead byte without looking. */
std::size_t continuationBytesAfter (unsigned char leadByte)
{
    if (leadByte >= 0xf0)
        return 3;
    return leadByte >= 0xe0 ? 2 : 1;
}

std::unique_ptr<juce::XmlElement> parseUtf8 (const char* text, std::size_t numBytes)
{
    std::size_t length = 0;
    while (length < numBytes && text[length] != 0)
        ++length;

    if (! SafeXmlParsing::canParse (text, length))
        return {};

    // The same bytes XmlDocument would read from the file; String copies them unchanged.
    return juce::XmlDocument::parse (juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length)));
}
} // namespace

bool SafeXmlParsing::canParse (const char* text, std::size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    std::size_t end = 0;
    while (end < numBytes && bytes[end] != 0)
        ++end;

    int tagOpenings = 0;
    bool onlyBlanksSoFar = true;

    for (std::size_t i = 0; i < end; ++i)
    {
        const auto c = bytes[i];
        const bool atStart = onlyBlanksSoFar;
        onlyBlanksSoFar = onlyBlanksSoFar && isBlank (c);

        if (c >= 0x80)
        {
            // Only lead bytes followed by all their continuation bytes: JUCE steps over those
            // unchecked, past the end of the text if they are missing.
            if (c < 0xc0 || c >= 0xf8)
                return false;

            const auto extra = continuationBytesAfter (c);
            if (end - i - 1 < extra)
                return false;

            for (std::size_t k = 1; k <= extra; ++k)
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;

            i += extra;
        }
        else if (c == '<')
        {
            // Nesting is at most the number of tags opened; closing tags open none.
            if (i + 1 < end && bytes[i + 1] == '/')
                continue;

            // Only the declaration in front of the element: between an element's children the
            // reader skips an instruction, rolls back to it and loops for ever.
            if (i + 1 < end && bytes[i + 1] == '?' && ! atStart)
                return false;

            if (++tagOpenings > maxTagOpenings || startsWithIgnoringCase (bytes + i, end - i, "<!doctype"))
                return false;
        }
        else if (c == '&')
        {
            if (i + 1 < end && bytes[i + 1] == '<')
                return false;

            // "&#x" and at most eight hex digits running into the end: the reader steps past it.
            if (i + 2 < end && bytes[i + 1] == '#' && (bytes[i + 2] == 'x' || bytes[i + 2] == 'X'))
            {
                std::size_t j = i + 3;
                while (j < end && j - (i + 3) <= 8 && isHexDigit (bytes[j]))
                    ++j;

                if (j == end && j - (i + 3) <= 8)
                    return false;
            }
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> SafeXmlParsing::parseFile (const juce::File& file)
{
    const auto in = RegularFile::openForReading (file);
    if (in == nullptr)
        return {};

    // One byte beyond the limit tells a file that is too large without reading all of it.
    juce::MemoryBlock data;
    in->readIntoMemoryBlock (data, static_cast<ssize_t> (maxFileBytes + 1));
    if (static_cast<juce::int64> (data.getSize()) > maxFileBytes || data.getSize() <= 2)
        return {}; // XmlDocument reads nothing from a file of two bytes or fewer

    const auto* bytes = static_cast<const char*> (data.getData());

    if (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes))
    {
        // XmlDocument decodes UTF-16 from its buffer with a zero byte appended.
        data.append ("", 1);
        const auto text = juce::String::createStringFromData (data.getData(), static_cast<int> (data.getSize()));
        return parseUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    std::size_t start = 0;
    if (juce::CharPointer_UTF8::isByteOrderMark (bytes))
        start = 3;

    return parseUtf8 (bytes + start, data.getSize() - start);
}

std::unique_ptr<juce::XmlElement> SafeXmlParsing::parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    // The text the framework would parse: after the 8-byte header, its stated length at most.
    const auto statedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (statedLength > 0)
    {
        const auto length = static_cast<std::size_t> (juce::jmin (sizeInBytes - 8, statedLength));
        if (! canParse (static_cast<const char*> (data) + 8, length))
            return {};
    }

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}
