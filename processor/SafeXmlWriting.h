#pragma once

#include <juce_core/juce_core.h>

/** Writing of preset files and the settings file: whole, or not at all.

    JUCE 7's XmlElement::writeTo goes through a temporary file beside the target, but it takes a
    short write (a full disk, a file-size limit) for success and then puts the truncated text in
    the target's place, so a good file becomes one that does not parse. */
namespace SafeXmlWriting
{
/** Writes `element` in JUCE's default text form (the declaration, an empty line, the element with
    its attributes wrapped once a line passes 60 characters, CR LF line ends) to a temporary file
    beside `file`, and replaces `file` with it only once every byte is there. False when anything
    failed; `file` is then as it was and no temporary file is left. */
bool writeFile (const juce::XmlElement& element, const juce::File& file);
} // namespace SafeXmlWriting
