/*
 * Shows the platform's own file choosers and message boxes for the editor, and always answers
 * through callbacks instead of blocking. launch allows only one chooser at a time. The preset-save
 * and response-file choosers both go through launch. confirm and tell show asynchronous native
 * boxes over the owner component.
 */
#include "EditorDialogs.h"

#include "PresetRecord.h"

NativeEditorDialogs::~NativeEditorDialogs() = default;

void NativeEditorDialogs::launch (std::unique_ptr<juce::FileChooser> chooser, int flags, std::function<void (const juce::File&)> chosen)
{
    // A request made while a chooser is open is dropped without calling `chosen`, so callers
    // cannot count on an answer.
    if (openChooser != nullptr)
        return;

    openChooser = std::move (chooser);
    openChooser->launchAsync (flags, [this, chosen = std::move (chosen)] (const juce::FileChooser& panel)
                              {
                                  const auto file = panel.getResult();
                                  // Released after the answer: the chooser is still calling us here.
                                  juce::MessageManager::callAsync ([chooserToRelease = std::shared_ptr<juce::FileChooser> (std::move (openChooser))] {});
                                  // openChooser is already empty here, so this callback can launch
                                  // another chooser.
                                  chosen (file);
                              });
}

void NativeEditorDialogs::chooseSaveFile (juce::Component&, const juce::File& start, std::function<void (const juce::File&)> chosen)
{
    // With warnAboutOverwriting, the panel asks before it returns a file that already exists.
    launch (std::make_unique<juce::FileChooser> ("Save Preset", start, PresetRecord::fileWildcard, true),
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (chosen));
}

void NativeEditorDialogs::chooseResponseFile (juce::Component&, std::function<void (const juce::File&)> chosen)
{
    // No starting folder: the panel opens where the system puts it.
    launch (std::make_unique<juce::FileChooser> ("Load IR File", juce::File(), "*.wav", true),
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            std::move (chosen));
}

void NativeEditorDialogs::confirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                                   std::function<void (bool)> answered)
{
    juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::NoIcon, title, message, &owner,
                                             juce::ModalCallbackFunction::create ([answered = std::move (answered)] (int result)
                                                                                  { answered (result != 0); }));
}

void NativeEditorDialogs::tell (juce::Component& owner, const juce::String& title, const juce::String& message)
{
    juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, &owner);
}
