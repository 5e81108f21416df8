/*
 * Paints combo boxes with the look-and-feel into images and checks pixels. It checks the frame's
 * outer and second rings for each focus and enabled state, the plain fill inside, a translucent
 * unfocused frame laid twice over the background, and the text label's bounds and font height.
 * ComboFixture gives the background, outline, focus frame (through buttonColourId) and arrow
 * separate colours, so each sampled pixel shows which of them was drawn. The look-and-feel is
 * detached before it is destroyed: by the fixture's destructor, or inside each case of the text
 * test.
 */
#include "OrvanelLookAndFeel.h"
#include "WidgetPixels.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour background (0xff203040);
const juce::Colour outline (0xffff0000);
const juce::Colour focusFrame (0xff00ff00);
const juce::Colour arrow (0xff0000ff);

/** A plain combo box with the look-and-feel, 150 x 20 as the editor's menus, a window of its own on
    the desktop so that it can hold the keyboard focus (even disabled, which only a window can). */
struct ComboFixture
{
    explicit ComboFixture (juce::Colour outlineColour = outline)
    {
        box.setLookAndFeel (&lookAndFeel);
        box.setColour (juce::ComboBox::backgroundColourId, background);
        box.setColour (juce::ComboBox::outlineColourId, outlineColour);
        // The focus ring takes the button colour: the second ring must show focusFrame exactly
        // when the case expects the focus look.
        box.setColour (juce::ComboBox::buttonColourId, focusFrame);
        box.setColour (juce::ComboBox::arrowColourId, arrow);
        box.addItem ("NONE", 1);
        box.setBounds (0, 0, 150, 20);
        // A desktop window of its own lets grabKeyboardFocus succeed. Without it, hasKeyboardFocus
        // would stay false and the focused cases would fail their ASSERT.
        box.addToDesktop (0);
        box.setVisible (true);
    }

    ~ComboFixture() { box.setLookAndFeel (nullptr); }

    velquor::OrvanelLookAndFeel lookAndFeel;
    juce::ComboBox box;
};

// Lays over on under two times, as a frame painted twice in a translucent colour shows. An opaque
// over gives just over.
juce::Colour twice (juce::Colour under, juce::Colour over)
{
    return under.overlaidWith (over).overlaidWith (over);
}

// A tolerance of one per channel absorbs rounding in the image's blending.
void expectNear (juce::Colour actual, juce::Colour expected)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 1);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1);
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 1);
}
} // namespace

TEST (OrvanelLookAndFeel, ComboFrameShowsFocusOnlyOnAnEnabledBoxThatHoldsItItself)
{
    enum class Focus
    {
        none,
        box,
        childEditor, // the text being edited: the label's editor holds the focus, not the box
    };
    struct Case
    {
        const char* name;
        Focus focus;
        bool enabled;
        bool focusLook;
    };
    const Case cases[] = {
        { "unfocused", Focus::none, true, false },
        { "focused", Focus::box, true, true },
        { "focused, disabled", Focus::box, false, false },
        { "child focused", Focus::childEditor, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ComboFixture fixture;
        auto& box = fixture.box;
        box.setEnabled (c.enabled); // first: disabling a focused component hands its focus on
        if (c.focus == Focus::box)
            box.grabKeyboardFocus();
        if (c.focus == Focus::childEditor)
        {
            box.setEditableText (true);
            box.showEditor();
        }
        ASSERT_EQ (box.hasKeyboardFocus (false), c.focus == Focus::box);
        ASSERT_EQ (box.hasKeyboardFocus (true), c.focus != Focus::none);

        juce::Image image (juce::Image::ARGB, 150, 20, true);
        {
            juce::Graphics g (image);
            box.paint (g); // the box alone: its label draws the text, not the frame
        }

        const auto secondRing = c.focusLook ? focusFrame : background;
        // Each pair is an edge pixel at the middle of a side (left, right, top, bottom) and its
        // neighbour one step inward. Without the focus look, that inner pixel must be plain
        // background.
        for (const auto& side : { std::pair (juce::Point<int> (0, 10), juce::Point<int> (1, 10)),
                                  std::pair (juce::Point<int> (149, 10), juce::Point<int> (148, 10)),
                                  std::pair (juce::Point<int> (75, 0), juce::Point<int> (75, 1)),
                                  std::pair (juce::Point<int> (75, 19), juce::Point<int> (75, 18)) })
        {
            SCOPED_TRACE (side.first.toString());
            EXPECT_EQ (image.getPixelAt (side.first.x, side.first.y), outline);
            EXPECT_EQ (image.getPixelAt (side.second.x, side.second.y), secondRing);
        }

        // Inside the frame only the fill: no arrow, no button area, whatever the arrow colour.
        for (int y = 2; y < 18; ++y)
            for (int x = 2; x < 148; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), background) << x << ", " << y;
    }
}

TEST (OrvanelLookAndFeel, UnfocusedFrameIsDrawnTwice)
{
    const juce::Colour translucent (0x80ff0000);
    ComboFixture fixture (translucent);
    juce::Image image (juce::Image::ARGB, 150, 20, true);
    {
        juce::Graphics g (image);
        fixture.box.paint (g);
    }
    // Half-alpha red is laid twice over the background on the outer ring. The pixel next to it
    // inward stays background, so only the outer ring carries the frame.
    expectNear (image.getPixelAt (0, 10), twice (background, translucent));
    expectNear (image.getPixelAt (75, 19), twice (background, translucent));
    EXPECT_EQ (image.getPixelAt (1, 10), background);
}

TEST (OrvanelLookAndFeel, ComboTextSpansTheBoxWithTheSchemeFont)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> label;
        float fontHeight;
    };
    const Case cases[] = {
        { 150, 20, { 1, 0, 149, 19 }, 16.0f },
        { 150, 10, { 1, 0, 149, 9 }, 8.5f }, // below 16 / 0.85 the font follows the box
        { 300, 40, { 1, 0, 299, 39 }, 16.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        velquor::OrvanelLookAndFeel lookAndFeel;
        juce::ComboBox box;
        box.setLookAndFeel (&lookAndFeel);
        box.setSize (c.width, c.height);

        ASSERT_EQ (box.getNumChildComponents(), 1);
        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        // The label starts one pixel in from the left and stops one row short of the bottom,
        // filling the rest of the box.
        EXPECT_EQ (label->getBounds(), c.label);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), c.fontHeight);
        box.setLookAndFeel (nullptr);
    }
}
