#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** Reading of preset files, host-state blocks and the settings file that no input can crash.

    JUCE 7's XmlDocument trusts its text. It recurses once per nested element, so deep nesting
    exhausts the stack; a document-type entity that refers to itself recurses without end; it
    steps past the end of a text that stops inside a multi-byte UTF-8 character or a hexadecimal
    character reference; it parses an entity whose name starts with '<' as markup; and it loops for
    ever on a processing instruction among an element's children. None of this
    can occur in a record this program writes, so a text showing any of it is treated as a text
    that does not parse. Everything else is parsed exactly as XmlDocument parses it. */
namespace SafeXmlParsing
{
/** A record is one element; a text that opens more tags than this is not one. */
constexpr int maxTagOpenings = 64;

/** A preset file is a few kilobytes; anything larger is not read in. */
constexpr juce::int64 maxFileBytes = 1 << 20;

/** Whether XmlDocument can parse these UTF-8 bytes safely. The text ends at its first zero byte
    or after numBytes, whichever comes first. */
bool canParse (const char* text, std::size_t numBytes);

/** XmlDocument::parse of the file, with the file's text read as XmlDocument reads it (UTF-16
    with a byte-order mark, else UTF-8 with or without one); nothing when the file is no regular file
    (RegularFile::openForReading), cannot be read, is larger than maxFileBytes or fails canParse. */
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

/** AudioProcessor::getXmlFromBinary of a host-state block; nothing when the block's text fails
    canParse. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);
} // namespace SafeXmlParsing
