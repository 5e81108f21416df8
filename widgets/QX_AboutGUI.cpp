/*
 * The about panel: fixed-position labels, a read-only multi-line text box, a logo painted from
 * embedded image data, and a close button. The constructor styles the children and registers the
 * panel as the close button's listener. resized places everything at fixed pixel offsets, and a
 * click on the close button hides the parent component rather than the panel itself.
 */
#include "QX_AboutGUI.h"

#include "EditorResources.h"

namespace velquor
{
namespace
{
const juce::Colour panelColour { 0xff393a3c };
const juce::Colour textColour { 0xffffffff };
constexpr int logoTop = 10;
} // namespace

QX_AboutGUI::QX_AboutGUI()
{
    titleLabel.setText ("Kelvorn", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, textColour);

    versionLabel.setName ("versionLabel");
    // JucePlugin_VersionString comes from the plug-in build settings, so this label follows the
    // project's version without any edit here.
    versionLabel.setText (juce::String ("v") + JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setFont (juce::Font (10.0f, juce::Font::plain));
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setColour (juce::Label::textColourId, textColour);

    contentBox.setName ("contentBox");
    contentBox.setMultiLine (true, true);
    contentBox.setReadOnly (true);
    contentBox.setColour (juce::TextEditor::textColourId, textColour);
    contentBox.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    footerLabel.setName ("footerLabel");
    footerLabel.setText (juce::String::fromUTF8 ("\xc2\xa9 2026 Orvanel. All rights reserved."), juce::dontSendNotification);
    footerLabel.setFont (juce::Font (10.0f, juce::Font::plain));
    footerLabel.setJustificationType (juce::Justification::centred);
    footerLabel.setColour (juce::Label::textColourId, textColour);

    closeButton.setButtonText ("x");
    closeButton.setClickingTogglesState (false);
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    closeButton.setColour (juce::TextButton::textColourOffId, textColour);
    closeButton.setColour (juce::TextButton::textColourOnId, textColour);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (contentBox);
    addAndMakeVisible (footerLabel);
    addAndMakeVisible (closeButton);
    // The panel listens to its own button, so buttonClicked is its only path to closing.
    closeButton.addListener (this);
}

QX_AboutGUI::~QX_AboutGUI() = default;

void QX_AboutGUI::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);

    // ImageCache keeps the decoded logo, so calling this on each paint does not decode it again.
    // If the data fails to decode, no logo is drawn and the panel is only filled.
    const auto logo = juce::ImageCache::getFromMemory (EditorResources::aboutLogoImage_png,
                                                       EditorResources::aboutLogoImage_pngSize);
    if (logo.isValid())
    {
        // The half logo width is divided as an integer. For example, a width of 200 and a logo 81
        // pixels wide give 100 - 40 = 60.
        const auto x = static_cast<int> (static_cast<float> (getWidth()) * 0.5f - static_cast<float> (logo.getWidth() / 2));
        g.drawImageAt (logo, x, logoTop);
    }
}

void QX_AboutGUI::resized()
{
    const int w = getWidth();
    titleLabel.setBounds (0, 50, w, 15);
    // The positions chain downward: title at 50, version at 68 with its bottom at 93, and the text
    // box from 118 to 278. The footer is fixed at 320, independent of those.
    versionLabel.setBounds (0, titleLabel.getY() + 18, w, 25);
    contentBox.setBounds (3, versionLabel.getBottom() + 25, w - 3, 160);
    footerLabel.setBounds (0, 320, w, 15);
    // A 24-pixel square in the top-right corner, one pixel in from the right edge.
    closeButton.setBounds (w - 25, 0, 24, 24);
}

void QX_AboutGUI::buttonClicked (juce::Button* button)
{
    if (button != &closeButton)
        return;

    // The parent is the overlay around the panel, and hiding it hides both. Without a parent, the
    // click does nothing.
    if (auto* overlay = getParentComponent())
        overlay->setVisible (false);
}
} // namespace velquor
