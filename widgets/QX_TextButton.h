#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An icon button: one glyph of the icon font on a flat face that shows only when the button is
    pressed or highlighted. It draws itself with its own look-and-feel, whose font the owner sets. */
class QX_TextButton : public juce::TextButton
{
public:
    class QX_TextButtonLAF : public juce::LookAndFeel_V3
    {
    public:
        QX_TextButtonLAF();
        ~QX_TextButtonLAF() override;

        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        /** The glyph's font; its height is the glyph's size whatever the button's height. */
        juce::Font buttonFont;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX_TextButtonLAF)
    };

    /** The glyph's colour while the toggle state is off and while it is on. */
    QX_TextButton (juce::Colour textColourOff, juce::Colour textColourOn);
    ~QX_TextButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    QX_TextButtonLAF buttonLAF;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX_TextButton)
};
