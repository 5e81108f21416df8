#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velquor
{
/** The about panel: the about logo, the product name, the version line, the about text, the
    rights notice and a close button that hides the panel's parent, the overlay.

    The editor fills in the texts that depend on the processor (the version line with the engine's
    version, and the about text), so those children are public. */
class QX_AboutGUI final : public juce::Component,
                          public juce::Button::Listener
{
public:
    QX_AboutGUI();
    ~QX_AboutGUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextEditor contentBox;
    juce::Label titleLabel;
    juce::Label versionLabel;
    juce::Label footerLabel;
    juce::TextButton closeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX_AboutGUI)
};
} // namespace velquor
