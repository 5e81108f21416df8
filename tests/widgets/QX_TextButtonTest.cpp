/*
 * Paints a text button into images in chosen states and compares pixels: where the face fill is
 * and how opaque it is in each state, that tiny buttons draw no face, that the text matches a
 * reference drawn by hand, and how mouse entry and exit set the state. The widgetpixels helpers
 * paint the component, and SyntheticMouse sends the enter and exit events.
 */
#include "QX_TextButton.h"
#include "SyntheticMouse.h"
#include "WidgetPixels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Both button colours are white wherever the text colour does not matter.
const juce::Colour white (0xffffffff);

juce::Image paintInState (QX_TextButton& button, juce::Button::ButtonState state)
{
    // Sets the state without mouse events, so each state can be painted on its own.
    button.setState (state);
    return widgetpixels::paint (button);
}
} // namespace

TEST (QX_TextButton, FaceIsAFlatSquareFillInsetByHalfTheLineWidth)
{
    // 30 x 40: line 1.305, face (1.1525, 1.1525, 27.695, 37.695). Columns and rows 0 and the last
    // stay clear, 1 and the second last are 84.75 % covered, everything between is the face colour.
    struct Case
    {
        juce::Button::ButtonState state;
        bool enabled;
        juce::uint32 face;
    };
    // Over and down faces keep their alpha when the button is disabled; the normal state has no
    // face at all.
    const Case cases[] = {
        { juce::Button::buttonNormal, true, 0x00000000 }, { juce::Button::buttonOver, true, 0x1affffff },
        { juce::Button::buttonDown, true, 0x33ffffff },   { juce::Button::buttonDown, false, 0x33ffffff },
        { juce::Button::buttonOver, false, 0x1affffff },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("state ") + juce::String (static_cast<int> (c.state)) + (c.enabled ? " enabled" : " disabled"));
        QX_TextButton button (white, white);
        button.setSize (30, 40);
        button.setEnabled (c.enabled);
        const auto image = paintInState (button, c.state);

        // These points lie fully inside the face, so each must be exactly the face colour.
        for (const auto inside : { juce::Point<int> (2, 2), juce::Point<int> (27, 2), juce::Point<int> (2, 37),
                                   juce::Point<int> (27, 37), juce::Point<int> (15, 20) })
            EXPECT_EQ (image.getPixelAt (inside.x, inside.y).getARGB(), c.face) << inside.toString();

        // Column and row 0 and the last column and row lie outside the inset face, so they must
        // stay fully transparent.
        for (const auto outside : { juce::Point<int> (0, 20), juce::Point<int> (29, 20), juce::Point<int> (15, 0),
                                    juce::Point<int> (15, 39), juce::Point<int> (0, 0), juce::Point<int> (29, 39) })
            EXPECT_EQ (image.getPixelAt (outside.x, outside.y).getARGB(), 0u) << outside.toString();

        // Edge pixels are 84.75 % covered: for a face alpha of 0x33 (51) that is 0.8475 × 51 =
        // 43.2, which rounds to 43, with ±1 allowed for rasteriser rounding.
        const auto edgeAlpha = static_cast<int> (std::lround (0.8475 * static_cast<double> (c.face >> 24)));
        for (const auto edge : { juce::Point<int> (1, 20), juce::Point<int> (28, 20), juce::Point<int> (15, 1),
                                 juce::Point<int> (15, 38) })
            EXPECT_NEAR (image.getPixelAt (edge.x, edge.y).getAlpha(), edgeAlpha, 1) << edge.toString();

        // Square corners: the corner pixel is covered along both edges, no less.
        const auto cornerAlpha = static_cast<int> (std::lround (0.8475 * 0.8475 * static_cast<double> (c.face >> 24)));
        // For 0x33 the corner expects 0.8475² × 51 ≈ 36.6, which rounds to 37; a rounded corner
        // would come out lower.
        for (const auto corner : { juce::Point<int> (1, 1), juce::Point<int> (28, 1), juce::Point<int> (1, 38),
                                   juce::Point<int> (28, 38) })
            EXPECT_NEAR (image.getPixelAt (corner.x, corner.y).getAlpha(), cornerAlpha, 1) << corner.toString();
    }
}

TEST (QX_TextButton, ButtonsTooNarrowOrLowDrawNoFace)
{
    // Pairs of 1 × 40, 30 × 1 and 1 × 1 pixels.
    for (const auto size : { juce::Point<int> (1, 40), juce::Point<int> (30, 1), juce::Point<int> (1, 1) })
    {
        SCOPED_TRACE (size.toString());
        QX_TextButton button (white, white);
        button.setSize (size.x, size.y);
        // buttonDown is used because its face is visible, so a blank image shows that the face was
        // skipped and not merely made transparent.
        EXPECT_EQ (widgetpixels::firstDrawnPixel (paintInState (button, juce::Button::buttonDown)), std::nullopt);
    }
}

TEST (QX_TextButton, GlyphIsCentredInTheTopLeft98PercentInItsOwnFontAndColour)
{
    // What the button draws equals the text drawn by hand into the expected rectangle, so font, size,
    // rectangle, centring, colour and the ellipsis all show.
    struct Case
    {
        int width, height;
        const char* text;
        float fontHeight;
        bool enabled, toggledOn;
        int textWidth, textHeight;
        juce::uint32 colour;
    };
    // The text box is 98 % of the button, truncated: 30 × 40 gives 29.4 × 39.2, that is 29 × 39,
    // and 200 × 100 gives 196 × 98. So the text is centred 2 px up and left of the true centre.
    // Toggled on uses the second colour, and disabled halves the alpha.
    const Case cases[] = {
        { 30, 40, "M", 20.0f, true, false, 29, 39, 0xffffffff },
        { 30, 40, "M", 20.0f, false, false, 29, 39, 0x80ffffff },   // disabled: half alpha
        { 30, 40, "M", 20.0f, true, true, 29, 39, 0xffff0000 },     // toggled on: the second colour
        { 30, 40, "M", 20.0f, false, true, 29, 39, 0x80ff0000 },
        { 200, 100, "M", 20.0f, true, false, 196, 98, 0xffffffff }, // a 2 px shift from the true centre
        { 200, 100, "M", 60.0f, true, false, 196, 98, 0xffffffff }, // size follows the font, not the button
        { 30, 40, "MMMMMM", 20.0f, true, false, 29, 39, 0xffffffff }, // too long: ellipsis
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " " + c.text + " " + juce::String (c.fontHeight)
                      + (c.enabled ? " enabled" : " disabled") + (c.toggledOn ? " on" : " off"));
        QX_TextButton button (white, juce::Colour (0xffff0000));
        button.setSize (c.width, c.height);
        button.setButtonText (c.text);
        // The font is set on the button's public look-and-feel member and not derived from the
        // button's size.
        button.buttonLAF.buttonFont = juce::Font (c.fontHeight);
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggledOn, juce::dontSendNotification);

        // The reference is drawn with the same font, colour and rectangle, and with drawText's
        // ellipsis flag on, so any difference in these shows.
        juce::Image expected (juce::Image::ARGB, c.width, c.height, true);
        {
            juce::Graphics g (expected);
            g.setFont (juce::Font (c.fontHeight));
            g.setColour (juce::Colour (c.colour));
            g.drawText (c.text, 0, 0, c.textWidth, c.textHeight, juce::Justification::centred, true);
        }
        const auto actual = paintInState (button, juce::Button::buttonNormal);

        // Compares every pixel exactly and counts the mismatches, so a failure reports how much
        // differs.
        int differing = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                differing += actual.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
        // Guards against a trivial pass where both images are blank.
        EXPECT_NE (widgetpixels::firstDrawnPixel (actual), std::nullopt);
    }
}

TEST (QX_TextButton, EnteringDoesNotHighlightAndLeavingReturnsToNormal)
{
    QX_TextButton button (white, white);
    button.setSize (30, 40);
    button.setVisible (true);

    // Entering at the centre must leave the button normal and not switch it to the over state.
    syntheticmouse::enter (button, { 15.0f, 20.0f });
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);

    for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
    {
        SCOPED_TRACE (static_cast<int> (state));
        button.setState (state);
        // x 45 lies outside the 30-pixel width, so the mouse has left, and the button must return
        // to normal from either state.
        syntheticmouse::exit (button, { 45.0f, 20.0f });
        EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
    }
}
