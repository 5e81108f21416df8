#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velquor
{
/** Placeholder for the preset box: holds the lists and the shown name the editor's constructor
    uses; scanning the preset banks and the popup come with the preset bar. */
class QX_PresetMenu : public juce::ComboBox
{
public:
    QX_PresetMenu() : juce::ComboBox (juce::String()) {}
    ~QX_PresetMenu() override = default;

    void setPresetFolder (const juce::String& folder) { presetFolder = folder; }

    void setModified (bool flag)
    {
        modified = flag;
        setText (presetNames[currentIndex] + (flag ? "*" : ""), juce::sendNotificationAsync);
    }

    bool keyPressed (const juce::KeyPress&) override { return false; }

    int currentIndex = 1;
    juce::String presetFolder;
    juce::Array<juce::File> presetFiles;
    juce::StringArray presetNames;
    bool modified = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX_PresetMenu)
};
} // namespace velquor
