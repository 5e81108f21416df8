#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velquor
{
/** The editor's look-and-feel: flat combo boxes (a fill, a thin frame, no arrow, the text across the
    whole width, on one line); everything else as LookAndFeel_V4 draws it. */
class OrvanelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrvanelLookAndFeel();
    ~OrvanelLookAndFeel() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    /** A combo box's text on one line, shortened with an ellipsis when it is too long; other labels
        as LookAndFeel_V4 draws them. */
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanelLookAndFeel)
};
} // namespace velquor
