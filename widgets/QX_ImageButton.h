#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velquor
{
/** A foot switch: the framework's image button, deaf to the mouse wheel so scrolling over the face
    never presses it or scrolls the host's window. */
class QX_ImageButton : public juce::ImageButton
{
public:
    QX_ImageButton();
    ~QX_ImageButton() override;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX_ImageButton)
};
} // namespace velquor
