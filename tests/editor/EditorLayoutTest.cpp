/*
 * Checks the editor's fixed size, the bounds of each named child and caption, the order the
 * children were added in, and what the editor paints by itself. That painting covers the
 * background colour, the face image and the logo, and each image is compared pixel by pixel with
 * the embedded one at its offset.
 */
#include "EditorTestSupport.h"

#include "EditorResources.h"

namespace
{
// The embedded PNG is decoded through ImageCache, which keeps decoded images for reuse.
juce::Image embedded (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

/** How many of the image's opaque pixels there are, and how many of them the picture does not
    show unchanged at `at`. */
std::pair<int, int> compareOpaquePixels (const juce::Image& picture, const juce::Image& image, juce::Point<int> at)
{
    // Only fully opaque pixels are compared, so blended edges cannot fail the test. The count is
    // returned so that a fully transparent image cannot pass with zero mismatches.
    int opaque = 0, mismatched = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() == 255)
            {
                ++opaque;
                // Colours must be exactly equal, so any scaling or resampling of the image shows
                // up as a mismatch.
                mismatched += picture.getPixelAt (at.x + x, at.y + y) == image.getPixelAt (x, y) ? 0 : 1;
            }
    return { opaque, mismatched };
}

juce::Image paintEditor (juce::Component& editor)
{
    // The image starts fully transparent, so anything the editor does not paint stays transparent.
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paint (g); // the editor's own drawing, without its children
    return image;
}
} // namespace

using EditorLayout = EditorFixture;

TEST_F (EditorLayout, HasTheFixedSizeOfTheFaceWithItsMargins)
{
    openEditor();
    // The face is 485 wide, drawn at x 20 with 20 to spare on the right: 20 + 485 + 20 = 525.
    EXPECT_EQ (editor->getWidth(), 525);
    EXPECT_EQ (editor->getHeight(), 841);
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (EditorLayout, EveryNamedChildSitsAtItsPlace)
{
    openEditor();

    struct Case
    {
        const char* name;
        int x, y, w, h;
    };
    const Case cases[] = {
        { "gainSlider", 48, 179, 101, 100 },      { "dyna1Slider", 156, 179, 101, 100 },
        { "dyna2Slider", 268, 179, 101, 100 },    { "levelSlider", 380, 179, 101, 100 },
        { "bassSlider", 48, 311, 101, 100 },      { "eq1Slider", 156, 311, 101, 100 },
        { "eq2Slider", 268, 311, 101, 100 },      { "trebleSlider", 380, 311, 101, 100 },
        { "boostSwitchSlider", 139, 274, 24, 38 }, { "dynaSwitchSlider", 250, 274, 24, 38 },
        { "ampSwitchSlider", 363, 274, 24, 38 },  { "eqSwitchSlider", 250, 405, 24, 38 },
        { "ledLeftAnim", 86, 448, 41, 42 },       { "ledRightAnim", 399, 448, 41, 42 },
        { "boostButton", 58, 593, 120, 129 },     { "enableButton", 363, 593, 120, 129 },
        { "ampMenu", 30, 28, 150, 20 },           { "cabMenu", 347, 28, 150, 20 },
        { "boostLevelSlider", 30, 98, 150, 30 },  { "blendSlider", 347, 98, 150, 30 },
        { "logoMenu", 187, 751, 150, 21 },        { "versionLabel", 131, 776, 262, 20 },
        { "fxresetButton", 127, 790, 30, 40 },    { "fxprevButton", 157, 790, 30, 40 },
        { "presetMenu", 187, 790, 150, 40 },      { "fxnextButton", 337, 790, 30, 40 },
        { "fxsaveButton", 367, 790, 30, 40 },     { "fxdelButton", 397, 790, 30, 40 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (child (c.name).getBounds(), juce::Rectangle<int> (c.x, c.y, c.w, c.h));
    }

    // The overlay covers the editor's whole area.
    EXPECT_EQ (aboutOverlay().getBounds(), editor->getLocalBounds());
}

TEST_F (EditorLayout, CaptionsSitAboveTheirControls)
{
    openEditor();

    struct Case
    {
        const char* text;
        juce::Rectangle<int> bounds;
    };
    // The menu captions are placed; the small sliders' captions follow their sliders.
    std::vector<Case> cases { { "AMP MODE", { 30, 13, 150, 10 } }, { "CAB MODE", { 347, 13, 150, 10 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        bool found = false;
        for (auto* component : editor->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (component); label != nullptr && label->getText() == c.text)
            {
                found = true;
                EXPECT_EQ (label->getBounds(), c.bounds);
            }
        EXPECT_TRUE (found);
    }

    for (const char* name : { "boostLevelSlider", "blendSlider" })
    {
        SCOPED_TRACE (name);
        const auto& slider = child (name);
        const auto& caption = captionOf (child (name));
        EXPECT_EQ (caption.getText(), juce::String (name) == "blendSlider" ? "BLEND" : "BOOST LEVEL");
        // The caption sits directly on the slider, with the same x and width.
        EXPECT_EQ (caption.getBottom(), slider.getY());
        EXPECT_EQ (caption.getX(), slider.getX());
        EXPECT_EQ (caption.getWidth(), slider.getWidth());
    }
}

TEST_F (EditorLayout, ChildrenAreStackedInTheOrderTheyWereAdded)
{
    openEditor();

    std::vector<std::string> named;
    // Children with an empty name are left out, so only the named controls are compared, in the
    // order they were added.
    for (auto* c : editor->getChildren())
        if (c->getName().isNotEmpty())
            named.push_back (c->getName().toStdString());

    const std::vector<std::string> expected {
        "gainSlider", "dyna1Slider", "dyna2Slider", "levelSlider", "bassSlider", "eq1Slider", "eq2Slider", "trebleSlider",
        "boostSwitchSlider", "dynaSwitchSlider", "ampSwitchSlider", "eqSwitchSlider", "ledLeftAnim", "ledRightAnim",
        "boostButton", "enableButton", "ampMenu", "cabMenu", "boostLevelSlider", "blendSlider", "versionLabel",
        "logoMenu", "presetMenu", "fxprevButton", "fxnextButton", "fxsaveButton", "fxdelButton", "fxresetButton",
    };
    EXPECT_EQ (named, expected);
    // The last child is painted on top and is the first to be hit-tested.
    EXPECT_EQ (editor->getChildren().getLast(), &aboutOverlay()); // in front of everything
}

TEST_F (EditorLayout, PaintsTheBackgroundTheFaceAndTheLogoUnscaled)
{
    openEditor();
    const auto picture = paintEditor (*editor);
    const auto face = embedded (EditorResources::ampFaceImage_png, EditorResources::ampFaceImage_pngSize);
    const auto logo = embedded (EditorResources::editorLogoImage_png, EditorResources::editorLogoImage_pngSize);
    // The image sizes match the areas they are drawn into, so an exact pixel match proves they are
    // drawn unscaled.
    ASSERT_EQ (face.getBounds(), juce::Rectangle<int> (485, 591));
    ASSERT_EQ (logo.getBounds(), juce::Rectangle<int> (150, 21));

    const juce::Colour background (0xff23262e);
    struct Spot
    {
        int x, y;
    };
    // These spots lie outside the face and the logo. They are the two corners, the side margins at
    // x 19 and 505 (the face spans x 20 to 504), and the rows just above and below the face at y
    // 149 and 742 (the face spans y 150 to 740).
    for (const Spot s : { Spot { 0, 0 }, Spot { 19, 400 }, Spot { 505, 400 }, Spot { 262, 149 }, Spot { 262, 742 }, Spot { 524, 840 } })
    {
        SCOPED_TRACE (juce::String (s.x) + ", " + juce::String (s.y));
        EXPECT_EQ (picture.getPixelAt (s.x, s.y), background);
    }

    // The face is drawn at (20, 150) and the logo at (187, 751), where the logo menu lies.
    for (const auto& [image, at] : { std::pair { face, juce::Point<int> (20, 150) }, std::pair { logo, juce::Point<int> (187, 751) } })
    {
        SCOPED_TRACE (juce::String (at.x) + ", " + juce::String (at.y));
        const auto [opaque, mismatched] = compareOpaquePixels (picture, image, at);
        EXPECT_GT (opaque, 0) << "no opaque pixel to compare";
        EXPECT_EQ (mismatched, 0);
    }
    // The logo menu covers exactly the logo's size, at the logo's position.
    EXPECT_EQ (child ("logoMenu").getBounds(), juce::Rectangle<int> (187, 751, logo.getWidth(), logo.getHeight()));
}
