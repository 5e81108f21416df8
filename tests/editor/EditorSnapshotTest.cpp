/*
 * Checks the editor's rendered picture by running the program named by KELVORN_RENDER as a child
 * process in picture mode, once with BOOSTEN at 0 and once at 1, each run with its own temporary
 * documents folder. renderEditor builds the command line, waits for the process and loads the PNG
 * it wrote. mismatchedOpaquePixels then compares regions of the embedded face and LED images with
 * the picture pixel by pixel, so a count of zero means every fully opaque pixel of the region
 * appears unchanged at the given offset.
 */
#include "EditorResources.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Result of one run; exitCode stays -1 and picture stays invalid when the process could not be
// started.
struct Snapshot
{
    int exitCode = -1;
    juce::String output;
    juce::Image picture;
};

/** Runs kelvorn-render's picture mode with a private documents folder and reads the picture back. */
Snapshot renderEditor (const TemporaryFolder& folder, const juce::StringArray& settings)
{
    juce::StringArray args { KELVORN_RENDER, "--editor", "--documents", folder.get().getFullPathName() };
    // Each setting becomes its own pair of arguments, e.g. {"BOOSTEN=1"} adds "--set" then
    // "BOOSTEN=1".
    for (const auto& setting : settings)
        args.addArray ({ "--set", setting });
    const auto target = folder.file ("editor.png");
    // The output path goes last, after all options.
    args.add (target.getFullPathName());

    Snapshot result;
    juce::ChildProcess process;
    if (! process.start (args))
        return result;
    result.output = process.readAllProcessOutput();
    // Output is read before waiting, then the picture is loaded from the target file; a missing or
    // unreadable file leaves picture invalid, which the test asserts on.
    process.waitForProcessToFinish (60000);
    result.exitCode = static_cast<int> (process.getExitCode());
    result.picture = juce::ImageFileFormat::loadFrom (target);
    return result;
}

juce::Image embedded (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

/** How many opaque pixels of `image` the picture does not show unchanged at `at`. */
int mismatchedOpaquePixels (const juce::Image& picture, const juce::Image& image, juce::Point<int> at)
{
    int mismatched = 0;
    // Pixels of `image` below full alpha are skipped, so edges blended with the background never
    // count as mismatches.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() == 255)
                mismatched += picture.getPixelAt (at.x + x, at.y + y) == image.getPixelAt (x, y) ? 0 : 1;
    return mismatched;
}
} // namespace

TEST (EditorSnapshot, DrawsTheEditorAtItsSizeWithTheFaceInPlaceAndTheStateShown)
{
    const auto face = embedded (EditorResources::ampFaceImage_png, EditorResources::ampFaceImage_pngSize);
    const auto boostLed = embedded (EditorResources::boostLedImage_png, EditorResources::boostLedImage_pngSize);
    // The LED image holds two frames stacked vertically; a 40-pixel-high image gives frames at y 0
    // and y 20.
    const int ledFrameHeight = boostLed.getHeight() / 2;

    for (const int boost : { 0, 1 })
    {
        SCOPED_TRACE ("BOOSTEN=" + juce::String (boost));
        TemporaryFolder folder;
        const auto shot = renderEditor (folder, { "BOOSTEN=" + juce::String (boost) });
        // The process output is streamed on failure so the render error shows in the test log.
        ASSERT_EQ (shot.exitCode, 0) << shot.output;
        ASSERT_TRUE (shot.picture.isValid());
        EXPECT_EQ (shot.picture.getBounds(), juce::Rectangle<int> (525, 841));
        EXPECT_EQ (shot.picture.getPixelAt (0, 0), juce::Colour (0xff23262e));

        // The face's top strip and bottom corner, where no control lies over it.
        EXPECT_EQ (mismatchedOpaquePixels (shot.picture, face.getClippedImage ({ 0, 0, face.getWidth(), 12 }), { 20, 150 }), 0);
        // The face is expected at offset (20, 150): its region at y 575 must land at y 575 + 150 =
        // 725 in the picture.
        EXPECT_EQ (mismatchedOpaquePixels (shot.picture, face.getClippedImage ({ 0, 575, 30, 16 }), { 20, 725 }), 0);

        // The boost LED at (86, 448) shows the frame of the boost state.
        const auto frame = boostLed.getClippedImage ({ 0, boost * ledFrameHeight, boostLed.getWidth(), ledFrameHeight });
        EXPECT_EQ (mismatchedOpaquePixels (shot.picture, frame, { 86, 448 }), 0);
    }
}
