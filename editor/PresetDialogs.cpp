/*
 * Opens the preset bar's save panel and OK/Cancel box and hands each answer to a callback on the
 * message thread. The save panel stays in saveChooser from its launch until its answer arrives,
 * and while it is there a second request returns at once. The OK/Cancel box keeps nothing but its
 * callback.
 */
#include "PresetDialogs.h"

#include "PresetRecord.h"

NativePresetDialogs::~NativePresetDialogs() = default;

void NativePresetDialogs::chooseSaveFile (juce::Component&, const juce::File& start, std::function<void (const juce::File&)> chosen)
{
    // One panel at a time: JUCE's chooser cannot run twice at once.
    if (saveChooser != nullptr)
        return;

    // The last argument asks JUCE for the system's own panel where there is one.
    saveChooser = std::make_unique<juce::FileChooser> ("Save Preset", start, PresetRecord::fileWildcard, true);
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this, chosen = std::move (chosen)] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();
                                  // Released after the answer: the chooser is still calling us here.
                                  juce::MessageManager::callAsync ([chooserToRelease = std::shared_ptr<juce::FileChooser> (std::move (saveChooser))] {});
                                  // saveChooser is already empty here, so the answer function may
                                  // open a new save panel straight away.
                                  chosen (file);
                              });
}

void NativePresetDialogs::confirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                                   std::function<void (bool)> answered)
{
    // The box reports 1 for OK and 0 for Cancel, hence the comparison with zero.
    juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::NoIcon, title, message, &owner,
                                             juce::ModalCallbackFunction::create ([answered = std::move (answered)] (int result)
                                                                                  { answered (result != 0); }));
}
