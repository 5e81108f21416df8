#include "OrvanelLookAndFeel.h"

namespace velquor
{
OrvanelLookAndFeel::OrvanelLookAndFeel() = default;

OrvanelLookAndFeel::~OrvanelLookAndFeel() = default;

void OrvanelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    // Colours come from the box alone, so each menu's own colours win over the scheme.
    const auto outline = box.findColour (juce::ComboBox::outlineColourId, false);
    const juce::Rectangle<float> frame (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));

    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId, false));

    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId, false));
        g.drawRect (frame, 2.0f);
    }
    else
    {
        g.setColour (outline);
        g.drawRect (frame, 1.0f);
    }

    // The outline goes over every state: it caps the focus frame and doubles the plain one.
    g.setColour (outline);
    g.drawRect (frame, 1.0f);
}

void OrvanelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // No arrow, so the text may use the whole width.
    label.setBounds (1, 0, box.getWidth() - 1, box.getHeight() - 1);
    label.setFont (getComboBoxFont (box));
}

void OrvanelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) == nullptr || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // A box taller than two lines of its font would wrap a long name into two cramped lines that
    // read like two entries; a line break inside a file name would do the same.
    const auto text = label.getText().replaceCharacters ("\r\n", "  ");
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (getLabelFont (label));
    g.drawFittedText (text, area, label.getJustificationType(), 1, label.getMinimumHorizontalScale());
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}
} // namespace velquor
