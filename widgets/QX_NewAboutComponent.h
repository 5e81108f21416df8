#pragma once

#include "QX_AboutGUI.h"

namespace velquor
{
/** The about overlay: covers its parent, dims it and centres the about panel in it. Hidden until
    the editor shows it; the panel's close button hides it. While shown it takes every mouse event
    over the editor, so the face behind cannot be played. */
class QX_NewAboutComponent final : public juce::Component
{
public:
    QX_NewAboutComponent();
    ~QX_NewAboutComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    QX_AboutGUI aboutPanel;
    int panelWidth = 0;
    int panelHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX_NewAboutComponent)
};
} // namespace velquor
