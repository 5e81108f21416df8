/*
 * Checks what the preset box shows when an editor first opens over a processor whose preset name,
 * index and modified flag were set beforehand. Each table case writes empty preset files into its
 * own temporary documents folder, builds the processor and the editor, runs pending messages,
 * finds the child named "presetMenu", and compares its text, its placeholder, the index both it
 * and the processor end with, and the modified flag, which opening must leave unchanged.
 */
#include "EditorTestSupport.h"

namespace
{
/** Writes an (empty) preset file for each "Bank/Name" under the processor's presets folder. The
    box lists files by name; what they hold does not matter here. */
void writePresets (const KelvornAudioProcessor& processor, std::initializer_list<const char*> paths)
{
    const juce::File presets (processor.pluginSettings.presetsPath);
    for (const char* path : paths)
    {
        // "Bank 1/a" becomes "Bank 1/a.ovpreset" inside a "Bank 1" subfolder of the presets path,
        // so the file name, such as "00 - INIT", is the text the box is expected to show.
        const auto file = presets.getChildFile (juce::String (path) + ".ovpreset");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<Kelvorn_Preset/>"));
    }
}
} // namespace

TEST (PresetLookup, TheOpeningEditorShowsThePresetTheProcessorHolds)
{
    // The first four fields after the label are processor state set before the editor opens; shown
    // and indexAfter are what the test expects afterwards, with -1 meaning no position. In the
    // fresh case, for example, the empty name finds "00 - INIT", the third listed file, so the
    // index becomes 2.
    struct Case
    {
        const char* what;
        std::initializer_list<const char*> presets;
        const char* presetName;
        float currentPresetIndex;
        bool modified;
        const char* shown;
        float indexAfter;
    };
    const std::initializer_list<const char*> three { "Bank 1/a", "Bank 1/b", "Bank 2/00 - INIT" };
    const Case cases[] = {
        { "a fresh instance looks for the start-up preset", three, "", 0.0f, false, "00 - INIT", 2.0f },
        { "the start-up road never shows the mark", three, "", 0.0f, true, "00 - INIT", 2.0f },
        { "a named preset is found by name", three, "b", 1.0f, false, "b", 1.0f },
        { "a modified named preset shows the mark", three, "a", 2.0f, true, "a*", 0.0f },
        { "a name at position 0 with index 0 is no fresh instance", three, "a", 0.0f, true, "a*", 0.0f },
        { "names are compared with their case", three, "B", 1.0f, false, "B", -1.0f },
        // A name no listed file has is shown as it is, at no position.
        { "an unknown name is shown as it is", three, "gone", 0.0f, false, "gone", -1.0f },
        { "an unknown name keeps its mark", three, "gone", 1.0f, true, "gone*", -1.0f },
        { "a fresh instance without the start-up preset shows Default", { "Bank 1/a", "Bank 1/b" }, "", 0.0f, false, "", -1.0f },
        { "no presets folder at all", {}, "", 0.0f, false, "", -1.0f },
        { "no name and changes: the mark behind Default", {}, "", -1.0f, true, "Default*", -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new folder and processor per case keep one case's preset files out of the next case's
        // list.
        TemporaryFolder documents;
        KelvornAudioProcessor processor (documents.get());
        writePresets (processor, c.presets);
        processor.presetName = c.presetName;
        processor.currentPresetIndex = c.currentPresetIndex;
        processor.presetModified = c.modified;

        KelvornAudioProcessorEditor editor (processor);
        // The box is read only after pending messages have run, so anything the editor posts while
        // opening has taken effect.
        dispatchPendingMessages();

        velquor::QX_PresetMenu* box = nullptr;
        for (auto* component : editor.getChildren())
            if (component->getName() == "presetMenu")
                box = dynamic_cast<velquor::QX_PresetMenu*> (component);
        ASSERT_NE (box, nullptr);

        EXPECT_EQ (box->getText(), c.shown);
        EXPECT_EQ (box->getTextWhenNothingSelected(), "Default");
        EXPECT_EQ (processor.currentPresetIndex, c.indexAfter);
        // The float index is cast to the box's int index, so -1.0f compares as -1.
        EXPECT_EQ (box->currentIndex, static_cast<int> (c.indexAfter));
        EXPECT_EQ (processor.presetModified, c.modified) << "opening changes no preset state";
    }
}
