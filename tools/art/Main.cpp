// kelvorn-art: draws the editor's embedded pictures.
//
//   kelvorn-art DIR                 writes the ten PNG files into DIR
//   kelvorn-art --sheet FILE        writes a contact sheet of all pictures and frames as PNG
//   kelvorn-art --compare DIR DIR   compares the decoded pixels of the PNG files in two folders
//
// Errors print one line on stderr and exit with status 2; a difference found by --compare exits 1.
#include "ArtFonts.h"
#include "ContactSheet.h"
#include "PedalArt.h"

#include <iostream>

namespace
{
// Exit status for usage, read, draw and write errors; a plain difference found by --compare
// returns 1 instead.
constexpr int failure = 2;

int fail (const juce::String& message)
{
    std::cerr << "kelvorn-art: " << message << std::endl;
    return failure;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Deleted first, because the output stream would otherwise write after the old file's
    // contents.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // True only if the file opened, the PNG encoded and the stream reported no error.
    return out.openedOk() && png.writeImageToStream (image, out) && out.getStatus().wasOk();
}

juce::String firstDifference (const juce::Image& a, const juce::Image& b)
{
    // Sizes are checked first, so the pixel loop never reads past either image.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return "size " + juce::String (a.getWidth()) + "x" + juce::String (a.getHeight()) + " against "
             + juce::String (b.getWidth()) + "x" + juce::String (b.getHeight());

    // Reports only the first differing pixel in row order, comparing the full ARGB value.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return "pixel (" + juce::String (x) + ", " + juce::String (y) + ") is "
                     + a.getPixelAt (x, y).toDisplayString (true) + " against " + b.getPixelAt (x, y).toDisplayString (true);
    // An empty string means the images are identical.
    return {};
}

int compareFolders (const juce::File& made, const juce::File& committed)
{
    if (! made.isDirectory() || ! committed.isDirectory())
        return fail ("--compare needs two folders");

    // Only .png files directly in the folder are listed, sorted case-sensitively, so the order in
    // which the folder returns them does not matter.
    auto namesIn = [] (const juce::File& folder) {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.png"))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    };
    const auto names = namesIn (made);
    // Both folders must hold the same set of names before any pixels are compared.
    if (names != namesIn (committed))
        return fail ("the folders hold different PNG files: " + names.joinIntoString (" ") + " against "
                     + namesIn (committed).joinIntoString (" "));

    int differing = 0;
    for (const auto& name : names)
    {
        const auto a = juce::ImageFileFormat::loadFrom (made.getChildFile (name));
        const auto b = juce::ImageFileFormat::loadFrom (committed.getChildFile (name));
        // A file that cannot be decoded is an error with status 2, not a difference.
        if (! a.isValid() || ! b.isValid())
            return fail ("cannot decode " + name);
        // Each differing file is reported and the loop goes on, so one run lists every difference.
        if (const auto difference = firstDifference (a, b); difference.isNotEmpty())
        {
            std::cerr << name << ": " << difference << std::endl;
            ++differing;
        }
    }
    return differing == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // Checked first because it is the only mode with three arguments; relative paths are resolved
    // against the working directory.
    if (args.size() == 3 && args[0] == "--compare")
        return compareFolders (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]),
                               juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));

    const bool sheet = args.size() == 2 && args[0] == "--sheet";
    // A single argument is a folder unless it starts with "-", so "--sheet" alone is rejected.
    if (! sheet && (args.size() != 1 || args[0].startsWith ("-")))
        return fail ("usage: kelvorn-art DIR | --sheet FILE | --compare DIR DIR");

    juce::String error;
    const auto fonts = ArtFonts::load (error);
    // A non-empty error string is the failure signal, since load then returns empty pointers.
    if (error.isNotEmpty())
        return fail (error);

    std::vector<ArtImage> images;
    try
    {
        // An exception from drawing becomes a one-line error with status 2.
        images = drawPedalArt (fonts);
    }
    catch (const std::exception& e)
    {
        return fail (e.what());
    }
    // The last argument is the target in both modes: the sheet file or the output folder.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (args[args.size() - 1]);

    if (sheet)
        return writePng (drawContactSheet (images), target) ? 0 : fail ("cannot write " + target.getFullPathName());

    // The output folder must already exist; it is not created.
    if (! target.isDirectory())
        return fail (target.getFullPathName() + " is not a folder");
    for (const auto& image : images)
        if (! writePng (image.image, target.getChildFile (image.name + ".png")))
            return fail ("cannot write " + target.getChildFile (image.name + ".png").getFullPathName());
    return 0;
}
