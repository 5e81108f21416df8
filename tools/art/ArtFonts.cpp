/*
 * Reads two typefaces from fixed font files and builds them from memory, so the lettering does not
 * depend on the fonts a machine has installed. load fills both typefaces or neither.
 */
#include "ArtFonts.h"

namespace
{
struct FontFile
{
    const char* path;
    const char* package;
};

constexpr FontFile displayFile { "/usr/share/fonts/truetype/open-sans/OpenSans-ExtraBold.ttf", "fonts-open-sans" };
constexpr FontFile labelFile { "/usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf", "fonts-open-sans" };

juce::Typeface::Ptr loadTypeface (const FontFile& file, juce::String& error)
{
    juce::MemoryBlock data;
    // An empty file counts as unreadable, just like a failed read.
    if (! juce::File (file.path).loadFileAsData (data) || data.isEmpty())
    {
        error = juce::String ("cannot read ") + file.path + " (Debian package " + file.package + ")";
        return nullptr;
    }

    auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    // A typeface with no name is rejected as unusable.
    if (typeface == nullptr || typeface->getName().isEmpty())
    {
        error = juce::String ("cannot use ") + file.path + " as a font";
        return nullptr;
    }
    return typeface;
}
} // namespace

ArtFonts ArtFonts::load (juce::String& error)
{
    ArtFonts fonts;
    fonts.display = loadTypeface (displayFile, error);
    // The label font is tried only after the display font has loaded, so the error names the first
    // file that failed.
    if (fonts.display != nullptr)
        fonts.label = loadTypeface (labelFile, error);
    // If either load failed, the display font is cleared too, so callers get both pointers empty.
    if (fonts.label == nullptr)
        fonts.display = nullptr;
    return fonts;
}
