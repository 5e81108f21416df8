#include "KelvornAudioProcessorEditor.h"

// The preset bar: the preset box's change and the five buttons. Browsing, stepping, saving,
// deleting and resetting presets are not wired up yet; until then these do nothing.

void KelvornAudioProcessorEditor::presetMenuChanged()
{
}

void KelvornAudioProcessorEditor::presetBarButtonClicked (juce::Button* button)
{
    juce::ignoreUnused (button);
}
