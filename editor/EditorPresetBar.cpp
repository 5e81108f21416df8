#include "KelvornAudioProcessorEditor.h"

#include "PresetRecord.h"

// The preset bar: what the preset box's change and its five buttons do. The box only moves its
// position and shown name; the load happens here, when the shown name really changed.
namespace
{
/** One step back: from past the end to the first, from the first (or before it) to the last. */
int previousPresetIndex (int current, int count)
{
    if (current > count)
        return 0;
    if (current <= 0)
        return count - 1;
    return current - 1;
}

/** One step on, wrapping from the last to the first. */
int nextPresetIndex (int current, int count)
{
    return current + 1 < count ? current + 1 : 0;
}
} // namespace

void KelvornAudioProcessorEditor::setPresetDialogs (std::unique_ptr<PresetDialogs> dialogs)
{
    presetDialogs = std::move (dialogs);
}

void KelvornAudioProcessorEditor::presetMenuChanged()
{
    const auto index = presetMenu.currentIndex;
    if (audioProcessor.currentPresetIndex == static_cast<float> (index))
        return;

    const auto file = presetMenu.presetFiles[index]; // File() outside the list, which loads nothing
    audioProcessor.loadPresetFile (file);
    audioProcessor.currentPresetFile = file.getFullPathName();
    audioProcessor.currentPresetIndex = static_cast<float> (index);
}

void KelvornAudioProcessorEditor::presetBarButtonClicked (juce::Button* button)
{
    const auto count = presetMenu.presetFiles.size();
    const auto current = presetMenu.currentIndex;

    if (button == fxprevButton.get())
        presetMenu.selectIndex (previousPresetIndex (current, count));
    else if (button == fxnextButton.get())
        presetMenu.selectIndex (nextPresetIndex (current, count));
    else if (button == fxsaveButton.get())
        askForPresetFileToSave();
    else if (button == fxdelButton.get())
        askToDeletePreset();
    else if (button == fxresetButton.get())
        askToResetPreset();
}

void KelvornAudioProcessorEditor::askForPresetFileToSave()
{
    presetDialogs->chooseSaveFile (*this, juce::File (audioProcessor.currentPresetFile.get()),
                                   [editor = SafePointer<KelvornAudioProcessorEditor> (this)] (const juce::File& file)
                                   {
                                       if (editor != nullptr && file != juce::File())
                                           editor->presetFileChosen (file);
                                   });
}

void KelvornAudioProcessorEditor::presetFileChosen (const juce::File& chosen)
{
    // A save panel without a file-type menu (Linux) returns the name as typed; a file without the
    // preset ending would never be listed, and the lookup after the save would load another preset.
    if (chosen.getFileName().endsWith (PresetRecord::fileExtension))
    {
        savePreset (chosen);
        return;
    }

    const auto file = chosen.getSiblingFile (chosen.getFileName() + PresetRecord::fileExtension);
    if (! file.exists())
    {
        savePreset (file);
        return;
    }

    // The panel warned about the name as typed, not about this one.
    presetDialogs->confirm (*this, "Save Preset", file.getFileName() + " already exists. Do you want to replace it?",
                            [editor = SafePointer<KelvornAudioProcessorEditor> (this), file] (bool ok)
                            {
                                if (editor != nullptr && ok)
                                    editor->savePreset (file);
                            });
}

void KelvornAudioProcessorEditor::savePreset (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    audioProcessor.currentPresetFile = file.getFullPathName();
    audioProcessor.presetName = name;

    // Through a temporary file beside it: a failed write leaves any old preset of that name whole.
    // A failure is not reported; the bar carries on as if it had worked.
    audioProcessor.writePresetFile (file);
    audioProcessor.presetModified = false;

    presetMenu.setPresetFolder (audioProcessor.pluginSettings.presetsPath);
    presetMenu.selectIndex (presetMenu.positionOfName (name));
}

void KelvornAudioProcessorEditor::askToDeletePreset()
{
    const auto current = presetMenu.currentIndex;
    const auto file = presetMenu.presetFiles[current];

    presetDialogs->confirm (*this, "Delete preset", "Do you want to permanently delete " + file.getFileNameWithoutExtension() + "?",
                            [editor = SafePointer<KelvornAudioProcessorEditor> (this), file, current] (bool ok)
                            {
                                if (editor != nullptr && ok && file.deleteFile())
                                    editor->presetDeleted (current);
                            });
}

void KelvornAudioProcessorEditor::presetDeleted (int deletedIndex)
{
    presetMenu.setPresetFolder (audioProcessor.pluginSettings.presetsPath);
    presetMenu.selectIndex (previousPresetIndex (deletedIndex, presetMenu.presetFiles.size()));
}

void KelvornAudioProcessorEditor::askToResetPreset()
{
    presetDialogs->confirm (*this, "PROGRAM RESET", "This preset will be reset to last saved version. Are you sure?",
                            [editor = SafePointer<KelvornAudioProcessorEditor> (this)] (bool ok)
                            {
                                if (editor != nullptr && ok)
                                    editor->resetPreset();
                            });
}

void KelvornAudioProcessorEditor::resetPreset()
{
    // The file at the box's position, which is not always the one last loaded or saved.
    audioProcessor.loadPresetFile (presetMenu.presetFiles[presetMenu.currentIndex]);
    audioProcessor.presetModified = false;
    presetMenu.setModified (false);
}
