#include "QX_TextButton.h"

QX_TextButton::QX_TextButtonLAF::QX_TextButtonLAF()
{
    // Transparent faces: the button shows only its glyph until it is pressed or highlighted.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
}

QX_TextButton::QX_TextButtonLAF::~QX_TextButtonLAF() = default;

void QX_TextButton::QX_TextButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                            const juce::Colour& backgroundColour,
                                                            bool shouldDrawButtonAsHighlighted,
                                                            bool shouldDrawButtonAsDown)
{
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                          .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    if (shouldDrawButtonAsDown)
        baseColour = baseColour.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        baseColour = baseColour.contrasting (0.1f);

    const auto width = static_cast<float> (button.getWidth() - 1);
    const auto height = static_cast<float> (button.getHeight() - 1);

    if (width <= 0.0f || height <= 0.0f)
        return;

    // The inset keeps the face inside the pixels an outline of this thickness would have used.
    const auto lineThickness = 0.1f * juce::jmin (15.0f, 0.45f * juce::jmin (width, height));
    const auto inset = 0.5f + lineThickness / 2.0f;

    juce::Path face;
    face.addRectangle (inset, inset, width - lineThickness, height - lineThickness);

    g.setColour (baseColour);
    g.fillPath (face);
}

juce::Font QX_TextButton::QX_TextButtonLAF::getTextButtonFont (juce::TextButton&, int)
{
    return buttonFont;
}

void QX_TextButton::QX_TextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));

    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId
                                                  : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // The box the glyph is centred in is a fiftieth narrower and shorter than the button and starts at
    // its corner, so the icon lands a pixel or so up and left of the middle.
    const auto textWidth = static_cast<int> (static_cast<float> (button.getWidth()) * 0.98f);
    const auto textHeight = static_cast<int> (static_cast<float> (button.getHeight()) * 0.98f);
    g.drawText (button.getButtonText(), 0, 0, textWidth, textHeight, juce::Justification::centred, true);
}

QX_TextButton::QX_TextButton (juce::Colour textColourOff, juce::Colour textColourOn)
    : juce::TextButton (juce::String())
{
    buttonLAF.setColour (juce::TextButton::textColourOffId, textColourOff);
    buttonLAF.setColour (juce::TextButton::textColourOnId, textColourOn);
    setLookAndFeel (&buttonLAF);
}

QX_TextButton::~QX_TextButton()
{
    // buttonLAF goes right after this body; the button must stop pointing at it first.
    setLookAndFeel (nullptr);
}

// Entering leaves the face as it is; the framework still highlights it after a click over it.
void QX_TextButton::mouseEnter (const juce::MouseEvent&) {}

void QX_TextButton::mouseExit (const juce::MouseEvent& event)
{
    juce::TextButton::mouseExit (event);
}
