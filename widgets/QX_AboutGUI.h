#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velquor
{
/** The small panel in the middle of the about overlay: logo, product name, versions, a scrolling
    text and the maker's notice, with a button that hides the overlay around it.

    The versions and the text come from the editor, which knows the processor; hence the public
    children. */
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
