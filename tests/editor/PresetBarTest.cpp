/*
 * Exercises the editor's preset bar, its box and its step, save, delete and reset buttons, against
 * preset files written into a temporary documents tree. Each test builds a processor on the tree's
 * root, opens an editor whose ScriptedDialogs hold file choosers and confirmations until the test
 * answers them, and pumps the message loop after every action so posted work finishes before the
 * checks. Many tests take a BarState before and after an action; it covers the box, the
 * processor's preset fields, the gain and every file on disk, so an unexpected write or load shows
 * as a difference.
 */
#include "EditorTestSupport.h"

#include "../processor/PresetTestSupport.h"
#include "DesktopWindow.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>


namespace
{
/** What the preset bar may change, compared whole. */
struct BarState
{
    int index;
    juce::String text;
    float gain;
    juce::String presetName;
    juce::String currentPresetFile;
    float currentPresetIndex;
    bool presetModified;
    // Every file under the documents root as a sorted relative path, so a write or delete anywhere
    // in the tree changes the state.
    juce::StringArray filesOnDisk;

    bool operator== (const BarState& o) const
    {
        // Every field must match exactly, gain included, so even a reload of the same value has to
        // leave the gain bit-identical.
        return index == o.index && text == o.text && gain == o.gain && presetName == o.presetName
               && currentPresetFile == o.currentPresetFile && currentPresetIndex == o.currentPresetIndex
               && presetModified == o.presetModified && filesOnDisk == o.filesOnDisk;
    }
};

class PresetBarTest : public ::testing::Test
{
public: // the case tables' actions call these

    /** A preset file under the presets folder whose GAIN value tells which one was loaded. */
    juce::File writePreset (const juce::String& relativePath, float gain) const
    {
        // The name stored in the file is the file name without folder and extension, e.g. "Bank/00
        // - INIT.ovpreset" gives "00 - INIT".
        const auto name = juce::File::createFileWithoutCheckingPath (relativePath).getFileNameWithoutExtension();
        return tree.write ("Orvanel/Presets/Kelvorn/" + relativePath,
                           ("<Kelvorn_Preset presetName=\"" + name + "\" Gain=\"" + juce::String (gain) + "\"/>").toStdString());
    }

    juce::File presetFile (const juce::String& relativePath) const { return tree.presets().getChildFile (relativePath); }

    void open()
    {
        // A processor is made only when none exists, so tests that build or restore one first keep
        // it, and opening again replaces only the editor, as a host reopening its window.
        if (processor == nullptr)
            processor = std::make_unique<KelvornAudioProcessor> (tree.root.get());
        editor = std::make_unique<KelvornAudioProcessorEditor> (*processor);
        auto scripted = std::make_unique<ScriptedDialogs>();
        // Non-owning: the editor owns the dialogs, so this pointer is valid only while that editor
        // lives.
        dialogs = scripted.get();
        editor->setDialogs (std::move (scripted));
        dispatchPendingMessages();
    }

    /** A fresh instance whose editor shows the first preset, then the user turns the gain knob. */
    void openOnFirstPresetAndTurnGain()
    {
        // The editor goes before the processor it refers to.
        editor.reset();
        processor.reset();
        open();
        box().selectIndex (0);
        dispatchPendingMessages();
        turnGain (0.6);
    }

    template <typename Type>
    Type& child (const juce::String& name) const
    {
        for (auto* c : editor->getChildren())
            if (c->getName() == name)
                if (auto* typed = dynamic_cast<Type*> (c))
                    return *typed;
        throw std::runtime_error (("no child " + name).toStdString());
    }

    velquor::QX_PresetMenu& box() const { return child<velquor::QX_PresetMenu> ("presetMenu"); }

    void click (const juce::String& buttonName)
    {
        child<juce::Button> (buttonName).triggerClick();
        dispatchPendingMessages();
    }

    /** The user turns the gain knob; the knob's steps decide the value GAIN gets (turnedGain). */
    void turnGain (double value)
    {
        // Synchronous notification makes the slider push its value to the parameter before
        // pumping.
        child<juce::Slider> ("gainSlider").setValue (value, juce::sendNotificationSync);
        dispatchPendingMessages();
        turnedGain = gain();
        // The knob's steps may move the value slightly, e.g. 0.6 may land within 0.005 of it;
        // later checks compare against turnedGain, not the requested value.
        ASSERT_NEAR (turnedGain, value, 0.005);
    }

    void answerLastQuestion (bool ok)
    {
        ASSERT_FALSE (dialogs->questions.empty());
        // Copied before calling, so the callback still runs if it asks a new question and the
        // vector reallocates.
        auto answer = dialogs->questions.back().answer;
        answer (ok);
        dispatchPendingMessages();
    }

    void chooseSaveFile (const juce::File& file)
    {
        ASSERT_TRUE (dialogs->save != nullptr);
        // Clearing `save` before calling means a chooser opened by the callback is stored afresh,
        // and a second answer to the same chooser fails the assertion.
        auto save = std::exchange (dialogs->save, nullptr);
        save (file);
        dispatchPendingMessages();
    }

    float gain() const { return processor->parameters[ParameterIndex::gain]->getValue(); }

    BarState state() const
    {
        juce::StringArray files;
        for (const auto& f : tree.root.get().findChildFiles (juce::File::findFiles, true, "*"))
            files.add (f.getRelativePathFrom (tree.root.get()));
        // Sorted so the file list compares the same regardless of the order the file system
        // returns.
        files.sort (false);
        return { box().currentIndex, box().getText(), gain(), processor->presetName, processor->currentPresetFile,
                 processor->currentPresetIndex, processor->presetModified, files };
    }

    DocumentsTree tree;
    std::unique_ptr<KelvornAudioProcessor> processor;
    std::unique_ptr<KelvornAudioProcessorEditor> editor;
    ScriptedDialogs* dialogs = nullptr;
    float turnedGain = 0.0f;
};

TEST_F (PresetBarTest, ChoosingOrSteppingToTheShownPresetReloadsIt)
{
    const auto init = writePreset ("Bank/00 - INIT.ovpreset", 0.1f);

    struct Case { const char* name; std::function<void (PresetBarTest&)> act; };
    // Menu item id 1 is the first entry, the same index-0 preset the step buttons reach.
    const Case cases[] { { "previous", [] (PresetBarTest& t) { t.click ("fxprevButton"); } },
                         { "next", [] (PresetBarTest& t) { t.click ("fxnextButton"); } },
                         { "popup", [] (PresetBarTest& t) { velquor::QX_PresetMenu::presetMenuChosen (1, &t.box()); dispatchPendingMessages(); } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor per case, so the start-up load of the first preset happens again each
        // time.
        editor.reset();
        processor.reset();
        open();
        ASSERT_EQ (box().getText(), "00 - INIT");
        ASSERT_FLOAT_EQ (gain(), 0.1f) << "the start-up preset";

        turnGain (0.6);
        EXPECT_EQ (box().getText(), "00 - INIT*");
        EXPECT_TRUE (processor->presetModified);

        c.act (*this);
        EXPECT_EQ (box().currentIndex, 0);
        EXPECT_EQ (box().getText(), "00 - INIT");
        EXPECT_FLOAT_EQ (gain(), 0.1f) << "reloaded: the shown name without the mark is what plays";
        EXPECT_FALSE (processor->presetModified);
        EXPECT_EQ (processor->currentPresetFile, init.getFullPathName());

        // The editor opened again shows the same.
        open();
        EXPECT_EQ (box().getText(), "00 - INIT");
    }
}

TEST_F (PresetBarTest, LoadingAnotherPresetDropsTheMarkForGood)
{
    writePreset ("Bank/a.ovpreset", 0.1f);
    writePreset ("Bank/b.ovpreset", 0.2f);
    // The list is a, b; after this the box shows "a" with the mark and GAIN holds turnedGain.
    openOnFirstPresetAndTurnGain();
    ASSERT_EQ (box().getText(), "a*");

    click ("fxnextButton");
    EXPECT_EQ (box().getText(), "b");
    EXPECT_FLOAT_EQ (gain(), 0.2f);
    EXPECT_FALSE (processor->presetModified);

    open();
    // Any failure prints the processor's name and index and the box index to show which side kept
    // the mark.
    EXPECT_EQ (box().getText(), "b") << "no mark comes back when the editor opens again " << processor->presetName.get() << " " << processor->currentPresetIndex.load() << box().currentIndex;
}

TEST_F (PresetBarTest, WithNoPresetStepsMoveTheIndexOnlyAndShowDefault)
{
    // An empty bank folder gives an empty list, which the box shows as "Default".
    ASSERT_TRUE (tree.presets().getChildFile ("Empty Bank").createDirectory());
    open();
    EXPECT_EQ (box().getText(), "");
    EXPECT_EQ (box().getTextWhenNothingSelected(), "Default");

    struct Case { const char* button; int from; int to; };
    // Each case sets the box index, clicks one button and expects only the index to move, e.g.
    // previous from 0 goes to -1 and from 5 goes to 0.
    for (const auto& c : { Case { "fxnextButton", 1, 0 }, Case { "fxnextButton", 0, 0 }, Case { "fxnextButton", -1, 0 },
                           Case { "fxprevButton", 0, -1 }, Case { "fxprevButton", -1, -1 }, Case { "fxprevButton", 1, 0 },
                           Case { "fxprevButton", 5, 0 } })
    {
        SCOPED_TRACE (juce::String (c.button) + " from " + juce::String (c.from));
        // The index is set directly to reach positions the buttons alone would not give.
        box().currentIndex = c.from;
        const auto before = state();
        click (c.button);
        EXPECT_EQ (box().currentIndex, c.to);
        auto expected = before;
        expected.index = c.to;
        EXPECT_TRUE (state() == expected);
    }
}

TEST_F (PresetBarTest, SameNameInAnotherBankLoadsNothing)
{
    writePreset ("A/other.ovpreset", 0.1f);
    writePreset ("A/same.ovpreset", 0.2f);
    writePreset ("B/same.ovpreset", 0.3f);
    open();
    // Menu id 2 selects index 1, the list being A/other, A/same, B/same.
    velquor::QX_PresetMenu::presetMenuChosen (2, &box());
    dispatchPendingMessages();
    ASSERT_EQ (box().currentIndex, 1);
    ASSERT_EQ (box().getText(), "same");
    ASSERT_FLOAT_EQ (gain(), 0.2f);

    // Stepping onto B/same, whose name equals the shown one, moves the box but loads nothing; the
    // processor stays at index 1.
    click ("fxnextButton");
    EXPECT_EQ (box().currentIndex, 2);
    EXPECT_FLOAT_EQ (gain(), 0.2f) << "nothing loaded";
    EXPECT_FLOAT_EQ (processor->currentPresetIndex, 1.0f);

    click ("fxnextButton");
    EXPECT_EQ (box().getText(), "other");
    EXPECT_FLOAT_EQ (gain(), 0.1f);
    EXPECT_EQ (processor->currentPresetFile, presetFile ("A/other.ovpreset").getFullPathName());
    EXPECT_FLOAT_EQ (processor->currentPresetIndex, 0.0f);

    // From index 0 previous wraps to index 2, and this time B/same does load, giving 0.3.
    click ("fxprevButton"); // wraps to the last
    EXPECT_EQ (box().getText(), "same");
    EXPECT_FLOAT_EQ (gain(), 0.3f);
    EXPECT_EQ (processor->currentPresetFile, presetFile ("B/same.ovpreset").getFullPathName());
}

TEST_F (PresetBarTest, DeletingSelectsThePresetBeforeOrTheLast)
{
    struct Case { const char* name; juce::StringArray presets; int deleted; int selected; const char* text; float gain; };
    // Each case: list, index deleted, index then selected, shown text and expected gain; deleting
    // "a" of a, b, c leaves b, c and selects index 1, "c", with gain 0.3.
    const Case cases[] { { "first", { "a", "b", "c" }, 0, 1, "c", 0.3f },
                         { "middle", { "a", "b", "c" }, 1, 0, "a", 0.1f },
                         { "only", { "a" }, 0, -1, "", 0.5f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tree.presets().deleteRecursively();
        for (int i = 0; i < c.presets.size(); ++i)
            writePreset ("Bank/" + c.presets[i] + ".ovpreset", 0.1f * static_cast<float> (i + 1));
        editor.reset();
        processor.reset();
        open();
        box().selectIndex (c.deleted);
        dispatchPendingMessages();
        // The gain is moved to 0.5 after loading, so the "only" case, which loads nothing after
        // deleting, must still show 0.5.
        processor->parameters[ParameterIndex::gain]->setValueNotifyingHost (0.5f);

        click ("fxdelButton");
        ASSERT_EQ (dialogs->questions.size(), 1u);
        EXPECT_EQ (dialogs->questions[0].title, "Delete preset");
        EXPECT_EQ (dialogs->questions[0].message, "Do you want to permanently delete " + c.presets[c.deleted] + "?");
        // The file must survive until the question is answered.
        EXPECT_TRUE (presetFile ("Bank/" + c.presets[c.deleted] + ".ovpreset").existsAsFile()) << "not before OK";

        answerLastQuestion (true);
        EXPECT_FALSE (presetFile ("Bank/" + c.presets[c.deleted] + ".ovpreset").exists());
        EXPECT_EQ (box().presetFiles.size(), c.presets.size() - 1);
        EXPECT_EQ (box().currentIndex, c.selected);
        EXPECT_EQ (box().getText(), c.text);
        EXPECT_FLOAT_EQ (gain(), c.gain);
        EXPECT_EQ (processor->currentPresetFile, box().presetFiles[c.selected].getFullPathName());
        EXPECT_FLOAT_EQ (processor->currentPresetIndex, static_cast<float> (c.selected));
    }
}

TEST_F (PresetBarTest, DeletingAPresetAlreadyGoneSaysSoAndLoadsNothing)
{
    const auto a = writePreset ("Bank/a.ovpreset", 0.1f);
    writePreset ("Bank/b.ovpreset", 0.2f);
    openOnFirstPresetAndTurnGain();

    click ("fxdelButton");
    ASSERT_EQ (dialogs->questions.size(), 1u);
    // The file is removed between question and answer, so the delete fails at the moment of
    // answering.
    ASSERT_TRUE (a.deleteFile()); // removed by another program meanwhile
    const auto before = state();
    answerLastQuestion (true);

    EXPECT_TRUE (state() == before) << "nothing selected or loaded";
    ASSERT_EQ (dialogs->messages.size(), 1u);
    EXPECT_EQ (dialogs->messages[0].title, "Delete preset");
    EXPECT_EQ (dialogs->messages[0].message, "The preset was not deleted: " + a.getFullPathName() + " could not be removed.");
}

TEST_F (PresetBarTest, SavingWritesThePresetShowsItAndLoadsNothing)
{
    // Outside the banks the preset is not listed: the box shows its name at no position.
    struct Case { const char* name; const char* chosen; const char* written; int selected; const char* text; };
    // Each case: the path chosen, the file expected on disk, the box index and the text shown; a
    // name without the ending gets ".ovpreset" added, and a listed "Later/a" sorts after Bank/a
    // and Bank/c, at index 2.
    const Case cases[] {
        { "into a bank", "Orvanel/Presets/Kelvorn/Bank/b.ovpreset", "Orvanel/Presets/Kelvorn/Bank/b.ovpreset", 1, "b" },
        { "over the shown one", "Orvanel/Presets/Kelvorn/Bank/a.ovpreset", "Orvanel/Presets/Kelvorn/Bank/a.ovpreset", 0, "a" },
        { "without the ending", "Orvanel/Presets/Kelvorn/Bank/b", "Orvanel/Presets/Kelvorn/Bank/b.ovpreset", 1, "b" },
        { "same name as a preset of an earlier bank", "Orvanel/Presets/Kelvorn/Later/a.ovpreset", "Orvanel/Presets/Kelvorn/Later/a.ovpreset", 2, "a" },
        { "outside the banks", "Elsewhere/x.ovpreset", "Elsewhere/x.ovpreset", -1, "x" },
        { "loose in the presets folder", "Orvanel/Presets/Kelvorn/y.ovpreset", "Orvanel/Presets/Kelvorn/y.ovpreset", -1, "y" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both trees are cleared so files saved by an earlier case do not enter this case's list.
        tree.root.get().getChildFile ("Orvanel").deleteRecursively();
        tree.root.get().getChildFile ("Elsewhere").deleteRecursively();
        ASSERT_TRUE (tree.root.get().getChildFile ("Elsewhere").createDirectory());
        writePreset ("Bank/a.ovpreset", 0.1f);
        writePreset ("Bank/c.ovpreset", 0.3f);
        ASSERT_TRUE (presetFile ("Later").createDirectory());
        openOnFirstPresetAndTurnGain();

        click ("fxsaveButton");
        // The save chooser opens on the file of the preset loaded last, here Bank/a.
        EXPECT_EQ (dialogs->saveStart, presetFile ("Bank/a.ovpreset")) << "starts at the preset last loaded";
        chooseSaveFile (tree.root.get().getChildFile (c.chosen));

        const auto written = tree.root.get().getChildFile (c.written);
        const auto record = juce::parseXML (written);
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->getStringAttribute ("presetName"), written.getFileNameWithoutExtension());
        EXPECT_EQ (record->getDoubleAttribute ("Gain"), static_cast<double> (turnedGain));
        EXPECT_FALSE (processor->presetModified);
        EXPECT_EQ (box().currentIndex, c.selected);
        // presetFiles is only indexed when the saved preset is listed.
        if (c.selected >= 0)
        {
            EXPECT_EQ (box().presetFiles[c.selected], written);
        }
        EXPECT_EQ (box().getText(), c.text) << "the mark is gone";
        // The saved preset is not reloaded, so the gain is still the knob's value.
        EXPECT_EQ (gain(), turnedGain) << "nothing loaded";
        EXPECT_EQ (processor->presetName, c.text);
        EXPECT_EQ (processor->currentPresetFile, written.getFullPathName());
        EXPECT_FLOAT_EQ (processor->currentPresetIndex, static_cast<float> (c.selected));
        EXPECT_TRUE (dialogs->messages.empty());
    }
}

TEST_F (PresetBarTest, SavePanelStartsWhereASavedPresetIsListed)
{
    // `restored` is what the processor holds when the editor opens, `act` what the user did since.
    const auto nothing = [] (PresetBarTest&) {};
    struct Case { const char* name; juce::StringArray presets; std::function<void (PresetBarTest&)> restored, act; const char* start; };
    // Banks sort with "Bank 2" before "Bank 10", so "Bank 2" is the first bank and menu id 2
    // chooses Bank 10/a; the second case restores name "a" with an index of 5 that matches no
    // entry, and the start is still found by name.
    const Case cases[] {
        { "the preset last loaded", { "Bank 10/a", "Bank 2/b" }, nothing,
          [] (PresetBarTest& t) { velquor::QX_PresetMenu::presetMenuChosen (2, &t.box()); dispatchPendingMessages(); }, "Bank 10/a.ovpreset" },
        { "the preset shown, restored by name", { "Bank 10/a", "Bank 2/b" },
          [] (PresetBarTest& t) { t.processor->presetName = "a"; t.processor->currentPresetIndex = 5.0f; }, nothing, "Bank 10/a.ovpreset" },
        { "a fresh start: the first bank", { "Bank 10/a", "Bank 2/b" }, nothing, nothing, "Bank 2" },
        { "a preset saved outside the banks: the first bank", { "Bank 10/a", "Bank 2/b" },
          [] (PresetBarTest& t)
          {
              t.processor->presetName = "x";
              t.processor->currentPresetFile = t.tree.root.get().getChildFile ("x.ovpreset").getFullPathName();
          },
          nothing, "Bank 2" },
        { "no bank: the presets folder", {}, nothing, nothing, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tree.presets().deleteRecursively();
        ASSERT_TRUE (tree.presets().createDirectory());
        for (int i = 0; i < c.presets.size(); ++i)
            writePreset (c.presets[i] + ".ovpreset", 0.1f);
        editor.reset();
        // Built here instead of in open() so `restored` can change the processor before the editor
        // first reads it.
        processor = std::make_unique<KelvornAudioProcessor> (tree.root.get());
        c.restored (*this);
        open();
        c.act (*this);

        click ("fxsaveButton");
        // An empty start in the table means the presets folder itself.
        EXPECT_EQ (dialogs->saveStart, juce::String (c.start).isEmpty() ? tree.presets() : presetFile (c.start));
        // An empty file cancels the chooser, leaving nothing pending for the next case.
        chooseSaveFile ({});
    }
}

TEST_F (PresetBarTest, NameTypedWithoutTheEndingAsksBeforeReplacingThePresetOfThatName)
{
    const auto a = writePreset ("Bank/a.ovpreset", 0.1f);
    writePreset ("Bank/b.ovpreset", 0.2f);

    for (const bool ok : { false, true })
    {
        SCOPED_TRACE (ok ? "OK" : "Cancel");
        openOnFirstPresetAndTurnGain();
        const auto before = state();
        click ("fxsaveButton");
        // The name typed is "a" with no ending; the save targets a.ovpreset beside it.
        chooseSaveFile (a.getSiblingFile ("a"));
        ASSERT_EQ (dialogs->questions.size(), 1u);
        EXPECT_EQ (dialogs->questions[0].title, "Save Preset");
        EXPECT_EQ (dialogs->questions[0].message, "a.ovpreset already exists. Do you want to replace it?");
        EXPECT_TRUE (state() == before) << "nothing before the answer";

        answerLastQuestion (ok);
        // With either answer no file without the ending is ever created.
        EXPECT_FALSE (a.getSiblingFile ("a").exists());
        // Cancel keeps the old file's gain of 0.1; OK writes the turned value.
        EXPECT_EQ (juce::parseXML (a)->getDoubleAttribute ("Gain"), ok ? static_cast<double> (turnedGain) : 0.1);
        EXPECT_EQ (processor->presetModified, ! ok);
    }
}

TEST_F (PresetBarTest, FailedSaveKeepsTheSoundTheMarkAndTheOldFileAndSaysSo)
{
    const auto old = writePreset ("Bank/a.ovpreset", 0.1f);
    writePreset ("Bank/c.ovpreset", 0.3f);
    juce::MemoryBlock oldBytes;
    ASSERT_TRUE (old.loadFileAsData (oldBytes));

    // A full disk: over the shown preset, under a new name, and outside the banks.
    for (const auto& chosen : { old, presetFile ("Bank/b.ovpreset"), tree.root.get().getChildFile ("x.ovpreset") })
    {
        SCOPED_TRACE (chosen.getFullPathName());
        openOnFirstPresetAndTurnGain();
        const auto before = state();
        click ("fxsaveButton");

        {
            // Only the chooser answer runs inside this block, so only the save meets the size
            // limit; the checks after it read files normally.
            const FileSizeLimit fullDisk (16);
            ASSERT_TRUE (fullDisk.isActive());
            chooseSaveFile (chosen);
        }

        juce::MemoryBlock after;
        ASSERT_TRUE (old.loadFileAsData (after));
        EXPECT_EQ (after, oldBytes);
        EXPECT_TRUE (state() == before) << "no file, name, mark or sound changed";
        EXPECT_EQ (box().getText(), "a*");
        EXPECT_EQ (gain(), turnedGain);
        ASSERT_EQ (dialogs->messages.size(), 1u);
        EXPECT_EQ (dialogs->messages[0].title, "Save Preset");
        EXPECT_EQ (dialogs->messages[0].message, "The preset was not saved: " + chosen.getFullPathName() + " could not be written.");
    }
}

TEST_F (PresetBarTest, APresetNotInTheListShowsItsOwnNameAndStepsFromTheListsStart)
{
    writePreset ("Bank/a.ovpreset", 0.1f);
    writePreset ("Bank/b.ovpreset", 0.2f);
    writePreset ("Bank/c.ovpreset", 0.3f);

    struct Case { const char* button; const char* text; float gain; };
    // A preset not in the list steps from the list's start: next loads the first entry, "a",
    // previous loads the last, "c".
    for (const auto& c : { Case { "fxnextButton", "a", 0.1f }, Case { "fxprevButton", "c", 0.3f } })
    {
        SCOPED_TRACE (c.button);
        // A restored session whose preset is not in this machine's banks, changed since it was saved.
        editor.reset();
        processor = std::make_unique<KelvornAudioProcessor> (tree.root.get());
        // The restored state names a preset no bank holds, with GAIN at 0.7.
        processor->applyPresetXml (*juce::parseXML ("<Kelvorn_Preset presetName=\"From The Studio\" Gain=\"0.7\"/>"));
        processor->presetModified = true;
        open();
        EXPECT_EQ (box().getText(), "From The Studio*");
        EXPECT_EQ (box().currentIndex, -1);
        EXPECT_FLOAT_EQ (gain(), 0.7f);

        click ("fxresetButton");
        // With the box at index -1 there is no listed preset, so reset and delete ask nothing and
        // the gain stays 0.7.
        EXPECT_TRUE (dialogs->questions.empty()) << "no listed preset to go back to";
        click ("fxdelButton");
        EXPECT_TRUE (dialogs->questions.empty()) << "no listed preset to delete";
        EXPECT_FLOAT_EQ (gain(), 0.7f);

        click (c.button);
        EXPECT_EQ (box().getText(), c.text);
        EXPECT_FLOAT_EQ (gain(), c.gain);
    }
}

TEST_F (PresetBarTest, WithNoPresetAMovedKnobShowsDefaultAndNothingIsAskedOrDeleted)
{
    ASSERT_TRUE (tree.presets().getChildFile ("Empty Bank").createDirectory());
    // A preset loose in the presets folder is not in any bank, so the list stays empty.
    tree.write ("Orvanel/Presets/Kelvorn/loose.ovpreset", "<Kelvorn_Preset presetName=\"loose\"/>");
    open();
    turnGain (0.6);
    // With no preset the moved knob marks the "Default" text.
    EXPECT_EQ (box().getText(), "Default*");

    const auto before = state();
    for (const char* button : { "fxdelButton", "fxresetButton" })
    {
        SCOPED_TRACE (button);
        click (button);
        EXPECT_TRUE (dialogs->questions.empty());
        EXPECT_TRUE (dialogs->messages.empty());
        EXPECT_TRUE (state() == before);
    }
}

TEST_F (PresetBarTest, ALongNameStaysOnOneLine)
{
    writePreset ("Bank/A very long preset name that cannot fit the box in one line at all.ovpreset", 0.1f);
    open();
    velquor::QX_PresetMenu::presetMenuChosen (1, &box());
    dispatchPendingMessages();
    ASSERT_EQ (box().getWidth(), 150);
    ASSERT_EQ (box().getHeight(), 40);

    // Painted into a transparent image so every drawn pixel has alpha above zero.
    juce::Image image (juce::Image::ARGB, box().getWidth(), box().getHeight(), true);
    {
        juce::Graphics g (image);
        box().paintEntireComponent (g, false);
    }
    // Starts inverted; bottom stays -1 if no pixel was drawn, which the next assertion catches.
    int top = image.getHeight(), bottom = -1, left = image.getWidth(), right = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
                left = std::min (left, x);
                right = std::max (right, x);
            }
    ASSERT_GE (bottom, top) << "nothing drawn";
    const auto font = dynamic_cast<juce::ComboBox::LookAndFeelMethods&> (box().getLookAndFeel()).getComboBoxFont (box());
    // The drawn height must fit one line of the box's font, and the drawn width must stay inside
    // the 150-pixel box.
    EXPECT_LE (static_cast<float> (bottom - top + 1), font.getHeight()) << "one line of text";
    EXPECT_LT (right - left + 1, box().getWidth()) << "cut short, within the box";
}

TEST_F (PresetBarTest, ResetReloadsTheFileAtTheBoxsPosition)
{
    writePreset ("Bank/a.ovpreset", 0.1f);
    const auto b = writePreset ("Bank/b.ovpreset", 0.2f);
    openOnFirstPresetAndTurnGain();
    ASSERT_EQ (box().getText(), "a*");
    // The processor's file is pointed at b while the box still shows a, to see which one reset
    // follows.
    processor->currentPresetFile = b.getFullPathName();

    click ("fxresetButton");
    ASSERT_EQ (dialogs->questions.size(), 1u);
    EXPECT_EQ (dialogs->questions[0].title, "PROGRAM RESET");
    EXPECT_EQ (dialogs->questions[0].message, "This preset will be reset to last saved version. Are you sure?");
    EXPECT_EQ (gain(), turnedGain) << "not before OK";

    answerLastQuestion (true);
    // Gain 0.1 shows that a, the file at the box's position, was reloaded.
    EXPECT_FLOAT_EQ (gain(), 0.1f);
    EXPECT_FALSE (processor->presetModified);
    EXPECT_EQ (box().getText(), "a");
    EXPECT_EQ (processor->currentPresetFile, b.getFullPathName()) << "reset does not change it";
}

TEST_F (PresetBarTest, CancelChangesNothing)
{
    writePreset ("Bank/a.ovpreset", 0.1f);
    writePreset ("Bank/b.ovpreset", 0.2f);

    struct Case { const char* button; std::function<void (PresetBarTest&)> cancel; };
    // Each button's cancel: an empty save choice, or a No answer to the question.
    const Case cases[] { { "fxsaveButton", [] (PresetBarTest& t) { t.chooseSaveFile ({}); } },
                         { "fxdelButton", [] (PresetBarTest& t) { t.answerLastQuestion (false); } },
                         { "fxresetButton", [] (PresetBarTest& t) { t.answerLastQuestion (false); } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        openOnFirstPresetAndTurnGain();
        const auto before = state();

        click (c.button);
        c.cancel (*this);
        EXPECT_TRUE (state() == before);
    }
}

TEST_F (PresetBarTest, AnswerAfterTheEditorClosedDoesNothing)
{
    writePreset ("Bank/a.ovpreset", 0.1f);
    writePreset ("Bank/b.ovpreset", 0.2f);

    struct Case { const char* button; bool save; };
    for (const auto& c : { Case { "fxsaveButton", true }, Case { "fxdelButton", false }, Case { "fxresetButton", false } })
    {
        SCOPED_TRACE (c.button);
        openOnFirstPresetAndTurnGain();

        click (c.button);
        // Callbacks are copied before the editor closes; `save` is empty for delete and reset, and
        // `answer` is empty for save.
        auto save = dialogs->save;
        auto answer = dialogs->questions.empty() ? nullptr : dialogs->questions.back().answer;
        editor.reset();
        const auto before = processor->currentPresetFile.get();

        if (c.save)
            save (presetFile ("Bank/new.ovpreset"));
        else
            answer (true);
        // Pumped so any work the late answer posted would have run before the checks.
        dispatchPendingMessages();

        EXPECT_FALSE (presetFile ("Bank/new.ovpreset").exists());
        EXPECT_TRUE (presetFile ("Bank/a.ovpreset").existsAsFile());
        // The gain, mark and file show that the late answer loaded, saved or deleted nothing.
        EXPECT_EQ (gain(), turnedGain);
        EXPECT_TRUE (processor->presetModified);
        EXPECT_EQ (processor->currentPresetFile, before);
    }
}
} // namespace
