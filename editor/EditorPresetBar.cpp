#include "KelvornAudioProcessorEditor.h"

#include "PresetFolders.h"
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

void KelvornAudioProcessorEditor::setDialogs (std::unique_ptr<EditorDialogs> dialogsToUse)
{
    dialogs = std::move (dialogsToUse);
}

void KelvornAudioProcessorEditor::presetMenuChanged()
{
    const auto index = presetMenu.currentIndex;
    if (audioProcessor.currentPresetIndex == static_cast<float> (index))
        return;

    const auto file = presetMenu.presetFiles[index]; // File() outside the list, which loads nothing
    loadPresetClearingMark (file);
    audioProcessor.currentPresetFile = file.getFullPathName();
    audioProcessor.currentPresetIndex = static_cast<float> (index);
}

bool KelvornAudioProcessorEditor::loadPresetClearingMark (const juce::File& file)
{
    // What plays is then the file's sound; when the file does not load, the changes are still there.
    if (! audioProcessor.loadPresetFile (file))
        return false;

    audioProcessor.presetModified = false;
    presetMenu.setModified (false);
    return true;
}

void KelvornAudioProcessorEditor::reloadShownPreset()
{
    // The shown text may not have changed, so the change handler would load nothing.
    const auto index = presetMenu.currentIndex;
    const auto file = presetMenu.presetFiles[index];
    if (! loadPresetClearingMark (file))
    {
        presetMenu.setModified (audioProcessor.presetModified);
        return;
    }

    audioProcessor.currentPresetFile = file.getFullPathName();
    audioProcessor.currentPresetIndex = static_cast<float> (index);
}

void KelvornAudioProcessorEditor::presetBarButtonClicked (juce::Button* button)
{
    const auto count = presetMenu.presetFiles.size();
    const auto current = presetMenu.currentIndex;

    if (button == fxprevButton.get())
        presetMenu.chooseIndex (previousPresetIndex (current, count));
    else if (button == fxnextButton.get())
        presetMenu.chooseIndex (nextPresetIndex (current, count));
    else if (button == fxsaveButton.get())
        askForPresetFileToSave();
    else if (button == fxdelButton.get())
        askToDeletePreset();
    else if (button == fxresetButton.get())
        askToResetPreset();
}

juce::File KelvornAudioProcessorEditor::presetSaveStart() const
{
    // Where a saved preset is listed: beside the current preset, else in the first bank, else in
    // the presets folder. The process's working folder is no place for one.
    const auto& files = presetMenu.presetFiles;
    const auto current = audioProcessor.currentPresetFile.get();
    if (juce::File::isAbsolutePath (current) && files.contains (juce::File (current)))
        return juce::File (current);
    if (presetMenu.hasListedPreset())
        return files[presetMenu.currentIndex];

    const auto& presetsPath = audioProcessor.pluginSettings.presetsPath;
    if (! juce::File::isAbsolutePath (presetsPath))
        return {};
    const auto banks = PresetFolders::listBanks (juce::File (presetsPath));
    return banks.isEmpty() ? juce::File (presetsPath) : banks.getFirst();
}

void KelvornAudioProcessorEditor::askForPresetFileToSave()
{
    dialogs->chooseSaveFile (*this, presetSaveStart(),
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
    dialogs->confirm (*this, "Save Preset", file.getFileName() + " already exists. Do you want to replace it?",
                      [editor = SafePointer<KelvornAudioProcessorEditor> (this), file] (bool ok)
                      {
                          if (editor != nullptr && ok)
                              editor->savePreset (file);
                      });
}

void KelvornAudioProcessorEditor::savePreset (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    bool written = false;
    {
        // The record carries the new name, which stays only when the file is written; a host
        // saving its state meanwhile sees the old one.
        const juce::ScopedLock lock (audioProcessor.recordLock);
        const auto previousName = audioProcessor.presetName.get();
        audioProcessor.presetName = name;
        written = audioProcessor.writePresetFile (file);
        if (! written)
            audioProcessor.presetName = previousName;
    }

    if (! written)
    {
        dialogs->tell (*this, "Save Preset", "The preset was not saved: " + file.getFullPathName() + " could not be written.");
        return;
    }

    audioProcessor.currentPresetFile = file.getFullPathName();
    audioProcessor.presetModified = false;

    // What plays is the saved preset: the box shows it and loads nothing.
    presetMenu.setPresetFolder (audioProcessor.pluginSettings.presetsPath);
    const auto index = presetMenu.presetFiles.indexOf (file);
    audioProcessor.currentPresetIndex = static_cast<float> (index);
    if (index >= 0)
        presetMenu.selectIndex (index);
    else
        presetMenu.showUnlisted (name);
    presetMenu.setModified (false);
}

void KelvornAudioProcessorEditor::askToDeletePreset()
{
    // Nothing listed is shown: there is nothing to delete.
    if (! presetMenu.hasListedPreset())
        return;

    const auto current = presetMenu.currentIndex;
    const auto file = presetMenu.presetFiles[current];

    dialogs->confirm (*this, "Delete preset", "Do you want to permanently delete " + file.getFileNameWithoutExtension() + "?",
                      [editor = SafePointer<KelvornAudioProcessorEditor> (this), file, current] (bool ok)
                      {
                          if (editor != nullptr && ok)
                              editor->deletePreset (file, current);
                      });
}

void KelvornAudioProcessorEditor::deletePreset (const juce::File& file, int index)
{
    // JUCE counts deleting a file that is already gone as success.
    if (! file.existsAsFile() || ! file.deleteFile())
    {
        dialogs->tell (*this, "Delete preset", "The preset was not deleted: " + file.getFullPathName() + " could not be removed.");
        return;
    }

    presetMenu.setPresetFolder (audioProcessor.pluginSettings.presetsPath);
    presetMenu.selectIndex (previousPresetIndex (index, presetMenu.presetFiles.size()));
}

void KelvornAudioProcessorEditor::askToResetPreset()
{
    // Without a listed preset there is no saved version to go back to.
    if (! presetMenu.hasListedPreset())
        return;

    dialogs->confirm (*this, "PROGRAM RESET", "This preset will be reset to last saved version. Are you sure?",
                      [editor = SafePointer<KelvornAudioProcessorEditor> (this)] (bool ok)
                      {
                          if (editor != nullptr && ok)
                              editor->resetPreset();
                      });
}

void KelvornAudioProcessorEditor::resetPreset()
{
    // The file at the box's position, which is not always the one last loaded or saved.
    loadPresetClearingMark (presetMenu.presetFiles[presetMenu.currentIndex]);
}
