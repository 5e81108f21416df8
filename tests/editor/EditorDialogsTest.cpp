/*
 * Drives NativeEditorDialogs with JUCE's own windows. Each test calls confirm, chooseSaveFile or
 * tell with a desktop window as owner, pumps the message loop, and then inspects or answers the
 * top modal component. A last test checks that a question still open after its editor is destroyed
 * does nothing when answered. TearDown closes any modal windows a test leaves behind.
 */
#include "KelvornAudioProcessorEditor.h"
#include "EditorDialogs.h"

#include "../processor/PresetTestSupport.h"
#include "DesktopWindow.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
/** The first component of this type at or below `root`. */
template <typename Type>
Type* findInside (juce::Component* root)
{
    // The search is depth-first, with the root before its children, and it returns the first
    // match.
    if (root == nullptr)
        return nullptr;
    if (auto* typed = dynamic_cast<Type*> (root))
        return typed;
    for (auto* child : root->getChildren())
        if (auto* found = findInside<Type> (child))
            return found;
    return nullptr;
}

juce::Component* topModal()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Index 0 is the most recently shown modal component, the one on top.
    return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
}

/** The texts of every label at or below `root`, joined. */
juce::String labelTexts (juce::Component& root)
{
    // The search recurses, so labels nested inside the window's children are included, each
    // followed by "\n".
    juce::String texts;
    if (auto* label = dynamic_cast<juce::Label*> (&root))
        texts << label->getText() << "\n";
    for (auto* child : root.getChildren())
        texts << labelTexts (*child);
    return texts;
}

/** JUCE's own save panel is what these tests drive; a system one would be another process. */
bool systemPanelsAvailable()
{
    // When either program is found in any PATH folder, the save test is skipped.
    for (const auto* tool : { "zenity", "kdialog" })
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            if (juce::File::createFileWithoutCheckingPath (folder).getChildFile (tool).existsAsFile())
                return true;
    return false;
}

class NativeEditorDialogsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Modal components are closed from the top down, with 0 as a dismissal. Messages are then
        // pumped so that callbacks and deletions finish before the owner and the dialogs are
        // destroyed.
        while (auto* modal = topModal())
            modal->exitModalState (0);
        dispatchMessagesFor (50);
    }

    // The owner is declared first, so the dialogs are destroyed before it.
    DesktopWindow owner;
    NativeEditorDialogs dialogs;
};

TEST_F (NativeEditorDialogsTest, ConfirmShowsTheQuestionAndReportsTheButton)
{
    struct Case { const char* button; bool ok; };
    for (const auto& c : { Case { "OK", true }, Case { "Cancel", false } })
    {
        SCOPED_TRACE (c.button);
        std::optional<bool> answer;
        dialogs.confirm (owner, "PROGRAM RESET", "This preset will be reset to last saved version. Are you sure?",
                         [&answer] (bool ok) { answer = ok; });
        // The dialog opens only once messages are dispatched, so the loop is pumped before
        // topModal is read.
        dispatchMessagesFor (50);

        auto* box = dynamic_cast<juce::AlertWindow*> (topModal());
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), "PROGRAM RESET");
        EXPECT_TRUE (labelTexts (*box).contains ("This preset will be reset to last saved version. Are you sure?"));
        EXPECT_FALSE (answer.has_value()) << "no answer before a button";

        box->triggerButtonClick (c.button);
        dispatchMessagesFor (50);
        ASSERT_TRUE (answer.has_value());
        EXPECT_EQ (*answer, c.ok);
    }
}

TEST_F (NativeEditorDialogsTest, SavePanelStartsAtTheFileOrFolderAndReportsTheChoice)
{
    if (systemPanelsAvailable())
        GTEST_SKIP() << "a system save panel would open instead of JUCE's";

    TemporaryFolder folder;
    const auto current = folder.file ("Current.ovpreset");
    ASSERT_TRUE (current.replaceWithText ("<Kelvorn_Preset/>"));

    // A folder to start in is what the editor gives when no listed preset is shown.
    struct Case { const char* name; juce::File start; const char* typed; bool save; };
    // Cancel must report an empty juce::File, and a save must report the typed name inside the
    // folder.
    for (const auto& c : { Case { "cancel", current, "", false }, Case { "save", current, "Mine.ovpreset", true },
                           Case { "save from a folder", folder.get(), "Mine.ovpreset", true } })
    {
        SCOPED_TRACE (c.name);
        const auto& start = c.start;
        std::optional<juce::File> chosen;
        dialogs.chooseSaveFile (owner, start, [&chosen] (const juce::File& file) { chosen = file; });
        dispatchMessagesFor (50);

        auto* panel = dynamic_cast<juce::FileChooserDialogBox*> (topModal());
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getName(), "Save Preset");
        auto* browser = findInside<juce::FileBrowserComponent> (panel);
        ASSERT_NE (browser, nullptr);
        EXPECT_TRUE (browser->isSaveMode());
        // The browser's root is the folder in both cases: the file's parent when starting from a
        // file, or the folder itself.
        EXPECT_EQ (browser->getRoot(), folder.get());
        // Only a start at a file preselects that file.
        if (start != folder.get())
        {
            EXPECT_EQ (browser->getSelectedFile (0), start);
        }

        if (c.save)
        {
            browser->setFileName (c.typed);
            // Exiting with 1 acts as the save button, with the name typed into the browser.
            panel->exitModalState (1);
        }
        else
        {
            panel->exitModalState (0);
        }
        dispatchMessagesFor (50);

        ASSERT_TRUE (chosen.has_value());
        EXPECT_EQ (*chosen, c.save ? folder.file (c.typed) : juce::File());
    }
}

TEST_F (NativeEditorDialogsTest, TellShowsTheMessageAndWaitsForNothing)
{
    dialogs.tell (owner, "Load IR File", "The file Broken.wav could not be used as a cabinet response.");
    dispatchMessagesFor (50);

    auto* box = dynamic_cast<juce::AlertWindow*> (topModal());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Load IR File");
    EXPECT_TRUE (labelTexts (*box).contains ("The file Broken.wav could not be used as a cabinet response."));
    // tell offers a single button and takes no callback.
    EXPECT_EQ (box->getNumButtons(), 1);

    box->triggerButtonClick ("OK");
    dispatchMessagesFor (50);
    // OK closes the box, and no other modal remains.
    EXPECT_EQ (topModal(), nullptr);
}

TEST (EditorDialogsInTheEditor, QuestionOutlivingItsEditorDoesNothingWhenAnswered)
{
    DocumentsTree tree;
    // The preset lies inside the tree that the processor is given as its documents folder.
    const auto preset = tree.write ("Orvanel/Presets/Kelvorn/Bank/a.ovpreset", "<Kelvorn_Preset presetName=\"a\"/>");
    KelvornAudioProcessor processor (tree.root.get());
    processor.presetName = "a"; // shown, and so something to delete
    DesktopWindow window;

    for (const juce::String button : { "fxdelButton", "fxsaveButton" })
    {
        SCOPED_TRACE (button);
        if (button == "fxsaveButton" && systemPanelsAvailable())
            continue; // a system save panel would open instead of JUCE's
        auto editor = std::make_unique<KelvornAudioProcessorEditor> (processor);
        window.addAndMakeVisible (*editor);
        dispatchMessagesFor (50);
        // The button is found by name among the editor's children and clicked.
        for (auto* child : editor->getChildren())
            if (child->getName() == button)
                dynamic_cast<juce::Button&> (*child).triggerClick();
        dispatchMessagesFor (50);

        auto* dialog = topModal();
        ASSERT_NE (dialog, nullptr);
        // The editor is destroyed while its dialog is still open.
        editor.reset();
        dispatchMessagesFor (50);

        // The save panel goes with the editor; the OK/Cancel box stays, and its OK does nothing.
        if (button == "fxdelButton")
        {
            auto* box = dynamic_cast<juce::AlertWindow*> (topModal());
            ASSERT_NE (box, nullptr);
            box->triggerButtonClick ("OK");
            dispatchMessagesFor (50);
        }
        EXPECT_EQ (topModal(), nullptr);
        // The preset file is still there, so the delete did not run after the editor was gone.
        EXPECT_TRUE (preset.existsAsFile());
    }
}
} // namespace
