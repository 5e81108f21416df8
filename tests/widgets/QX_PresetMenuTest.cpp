/*
 * Tests a preset combo box that scans a folder of bank sub-folders, builds a nested popup menu
 * from them, and tracks a selected index, an unlisted name and a modified mark in its text. Each
 * test builds a temporary folder tree with makeFiles, points the box at it with setPresetFolder,
 * and then checks several things: the scanned names and files, the menu as flattened by outline,
 * the box's text and the change notifications counted by a listener. Popup results are fed in
 * directly through the static presetMenuChosen, or come from a real popup shown on a desktop
 * window. Messages are dispatched after each step so that queued notifications reach the counter
 * before it is read.
 */
#include "QX_PresetMenu.h"

#include "../processor/TestFiles.h"
#include "PresetFolders.h"
#include "DesktopWindow.h"

#include <gtest/gtest.h>

namespace
{
/** The menu as text: "name{...}" for a sub-menu, "id:text" for an item, "-" for a disabled one. */
juce::String outline (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    // Sub-menus recurse, so nested banks become nested braces: a bank holding one preset with id 2
    // reads "Bank{2:p}".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            parts.add (item.text + "{" + outline (*item.subMenu) + "}");
        else
            parts.add ((item.isEnabled ? juce::String (item.itemID) : juce::String ("-")) + ":" + item.text);
    }
    // Siblings are joined by semicolons; an empty sub-menu gives an empty string, as in "Empty
    // Bank{}".
    return parts.joinIntoString (";");
}

/** The tree as the plug-in lists it. */
velquor::QX_PresetMenu::Listing pluginListing()
{
    // Binds the real PresetFolders functions, so the ordering and filtering asserted below are
    // those of the real listing rules and not of a test double.
    return { PresetFolders::listBanks, PresetFolders::listPresets };
}

/** Counts the box's change notifications. */
struct ChangeCounter final : juce::ComboBox::Listener
{
    // Every call counts; tests reset changes to 0 after their setup so that only the step under
    // test is measured.
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

class PresetMenuTest : public ::testing::Test
{
protected:
    // The counter is registered before any step, so notifications from selections made in setup
    // are counted too, until a test resets them.
    void SetUp() override { box.addListener (&counter); }

    /** Creates the files (and their folders) under the presets folder. */
    void makeFiles (std::initializer_list<const char*> paths)
    {
        for (const auto* path : paths)
        {
            // The path is relative to the temporary presets folder, so "Bank 2/Deeper/c.ovpreset"
            // lands two levels below it.
            const auto file = tree.get().getChildFile (path);
            // An ASSERT in a void helper returns only from makeFiles; the test carries on, already
            // marked failed. Repeated calls for a shared bank must pass on a folder that exists.
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            // Every file gets the same body; only names, extensions and places matter to the
            // listing.
            ASSERT_TRUE (file.replaceWithText ("<Kelvorn_Preset/>"));
        }
    }

    juce::String presetsPath() const { return tree.get().getFullPathName(); }

    TemporaryFolder tree;
    velquor::QX_PresetMenu box { pluginListing() };
    ChangeCounter counter;
};

TEST_F (PresetMenuTest, StartsWithNoPresetAtIndexOne)
{
    // A fresh box holds index 1 although it lists nothing; later tests treat 1 as the untouched
    // value, as after a dismissed popup.
    EXPECT_EQ (box.currentIndex, 1);
    EXPECT_TRUE (box.presetFolder.isEmpty());
    EXPECT_TRUE (box.presetFiles.isEmpty());
    EXPECT_FALSE (box.modified);
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (box.getText(), "");
}

TEST_F (PresetMenuTest, ListsBanksInNaturalOrderWithNestedBanksAfterTheirPresets)
{
    // The tree covers several rules at once: files loose in the presets folder and non-preset
    // files are skipped, and banks sort naturally and without regard to case. A bank's presets
    // come before its nested banks, an empty bank still appears, and a dot folder is listed like
    // any other.
    makeFiles ({ "loose.ovpreset",                 // directly in the presets folder: never listed
                 "Bank 10/a.ovpreset",
                 "Bank 2/Preset 10.ovpreset",
                 "Bank 2/preset 9.ovpreset",
                 "Bank 2/notes.txt",
                 "Bank 2/Deeper/Inner/x.ovpreset",
                 "Bank 2/Deeper/c.ovpreset",
                 "bank 3/b.ovpreset",
                 ".hidden/h.ovpreset" });
    ASSERT_TRUE (tree.file ("Empty Bank").createDirectory());

    box.setPresetFolder (presetsPath());
    // Ids run from 1 in menu order across all banks: "Deeper" takes 4 and 5 after its parent's 2
    // and 3, so id n maps to presetFiles[n - 1].
    EXPECT_EQ (outline (box.makePopupMenu()), ".hidden{1:h};"
                                              "Bank 2{2:preset 9;3:Preset 10;Deeper{4:c;Inner{5:x}}};"
                                              "bank 3{6:b};"
                                              "Bank 10{7:a};"
                                              "Empty Bank{}");

    // Names are file names without extension, in their own case, in the same order as the menu
    // ids.
    const juce::StringArray expectedNames { "h", "preset 9", "Preset 10", "c", "x", "b", "a" };
    EXPECT_EQ (box.presetNames, expectedNames);
    ASSERT_EQ (box.presetFiles.size(), expectedNames.size());
    for (int i = 0; i < expectedNames.size(); ++i)
        EXPECT_EQ (box.presetFiles[i].getFileNameWithoutExtension(), expectedNames[i]);
    // Index 3 is id 4, the preset inside "Deeper", so the full nested path is kept and not just
    // the name.
    EXPECT_EQ (box.presetFiles[3], tree.file ("Bank 2/Deeper/c.ovpreset"));
}

TEST_F (PresetMenuTest, FolderWithoutBanksListsNothing)
{
    makeFiles ({ "loose.ovpreset" });

    // The real folder holding only a loose file, a missing folder, an empty string and a relative
    // path must all give an empty listing.
    for (const auto& folder : { presetsPath(), tree.file ("missing").getFullPathName(), juce::String(), juce::String ("relative/path") })
    {
        SCOPED_TRACE (folder);
        box.setPresetFolder (folder);
        EXPECT_TRUE (box.presetFiles.isEmpty());
        // With no presets the menu still has one entry, the disabled placeholder.
        EXPECT_EQ (outline (box.makePopupMenu()), "-:(no choices)");
    }
}

TEST_F (PresetMenuTest, LinkBackUpTheTreeIsListedOnce)
{
    makeFiles ({ "Bank/p.ovpreset" });
    // createSymbolicLink is called on the target, so this makes "Bank/Loop" a link pointing back
    // at "Bank".
    ASSERT_TRUE (tree.file ("Bank").createSymbolicLink (tree.file ("Bank/Loop"), false));

    box.setPresetFolder (presetsPath());
    // Neither a "Loop" sub-menu nor a second copy of p appears, so the scan does not follow the
    // link into itself.
    EXPECT_EQ (outline (box.makePopupMenu()), "Bank{1:p}");
}

TEST_F (PresetMenuTest, SetPresetFolderRescansAndKeepsSelectionAndText)
{
    makeFiles ({ "Bank/a.ovpreset", "Bank/b.ovpreset" });
    box.setPresetFolder (presetsPath());
    box.selectIndex (0);
    // "0" sorts before "a", so the rescan shifts "a" from index 0 to index 1.
    makeFiles ({ "Bank/0.ovpreset" });

    box.setPresetFolder (presetsPath());
    EXPECT_EQ (box.presetFolder, presetsPath());
    EXPECT_EQ (box.presetNames, juce::StringArray ({ "0", "a", "b" }));
    // The index is kept as a number and not followed by name: index 0 now names "0", yet the text
    // still reads "a".
    EXPECT_EQ (box.currentIndex, 0);
    EXPECT_EQ (box.getText(), "a");
}

TEST_F (PresetMenuTest, ModifiedMarkFollowsTheCurrentName)
{
    makeFiles ({ "Bank/a.ovpreset", "Bank/b.ovpreset" });
    box.setPresetFolder (presetsPath());

    // Past the list the unlisted name stands in; with none, the text for nothing selected.
    struct Case { int index; const char* unlisted; const char* nothingText; bool flag; const char* text; };
    // Index 0 with unlisted "x" still reads "a*", so a listed entry wins. Index 2 of two entries
    // is past the list: with no names it reads just "*", and with "Default" it reads "Default*".
    // Index -1 with "Mine" shows "Mine".
    for (const auto& c : { Case { 1, "", "", true, "b*" }, Case { 1, "", "", false, "b" }, Case { 0, "x", "", true, "a*" },
                           Case { 2, "", "", true, "*" }, Case { -1, "", "", false, "" },
                           Case { 2, "", "Default", true, "Default*" }, Case { -1, "", "Default", false, "" },
                           Case { -1, "Mine", "Default", true, "Mine*" }, Case { -1, "Mine", "Default", false, "Mine" } })
    {
        SCOPED_TRACE (juce::String (c.index) + " " + c.unlisted + " " + c.nothingText + (c.flag ? " modified" : ""));
        // The fields are written directly, without selectIndex; the setModified call that follows
        // is what the expected text is checked after.
        box.currentIndex = c.index;
        box.unlistedName = c.unlisted;
        box.setTextWhenNothingSelected (c.nothingText);
        box.setModified (c.flag);
        EXPECT_EQ (box.modified, c.flag);
        EXPECT_EQ (box.getText(), c.text);
    }
}

TEST_F (PresetMenuTest, ChoosingFromThePopupNotifiesOnlyWhenTheTextChanges)
{
    makeFiles ({ "One/same.ovpreset", "Two/other.ovpreset", "Two/same.ovpreset" });
    box.setPresetFolder (presetsPath());
    // The selection's own notification is dispatched and then cleared, so the first case starts
    // from zero.
    box.selectIndex (0);
    dispatchPendingMessages();
    counter.changes = 0;
    int chosenAgain = 0;
    // Counts the repeat choices that arrive instead of a change notification.
    box.onChosenAgain = [&chosenAgain] { ++chosenAgain; };

    struct Case { int result; int index; const char* text; int changes; int again; };
    // Result 0 is a dismissal. Result n selects index n - 1: result 3 picks "same" in bank Two.
    // Its text is unchanged, so there is neither a notification nor a chosen-again call. Result 9
    // points past the seven-entry-free list of three, so the index becomes 8 with empty text.
    for (const auto& c : { Case { 0, 0, "same", 0, 0 },      // dismissed
                           Case { 3, 2, "same", 0, 0 },      // same name in another bank
                           Case { 2, 1, "other", 1, 0 },
                           Case { 2, 1, "other", 0, 1 },     // the shown preset again
                           Case { 9, 8, "", 1, 0 },          // an id past the list
                           Case { 9, 8, "", 0, 0 } })        // and again: no entry to load
    {
        SCOPED_TRACE (c.result);
        // Called directly with the id a popup would report, so no popup needs to be shown.
        velquor::QX_PresetMenu::presetMenuChosen (c.result, &box);
        dispatchPendingMessages();
        EXPECT_EQ (box.currentIndex, c.index);
        EXPECT_EQ (box.getText(), c.text);
        EXPECT_EQ (counter.changes, c.changes);
        EXPECT_EQ (chosenAgain, c.again);
        counter.changes = 0;
        chosenAgain = 0;
    }
}

TEST_F (PresetMenuTest, UnlistedPresetShowsItsOwnNameUntilAnEntryIsSelected)
{
    makeFiles ({ "Bank/a.ovpreset", "Bank/b.ovpreset" });
    box.setPresetFolder (presetsPath());
    box.selectIndex (1);
    dispatchPendingMessages();
    counter.changes = 0;

    // showUnlisted drops to index -1, shows the given name and notifies once, since the text
    // changed from "b".
    box.showUnlisted ("Saved Elsewhere");
    dispatchPendingMessages();
    EXPECT_EQ (box.currentIndex, -1);
    EXPECT_FALSE (box.hasListedPreset());
    EXPECT_EQ (box.getText(), "Saved Elsewhere");
    EXPECT_EQ (counter.changes, 1);

    box.setModified (true);
    EXPECT_EQ (box.getText(), "Saved Elsewhere*");

    // Selecting a listed entry replaces the unlisted name in the text.
    box.selectIndex (0);
    EXPECT_TRUE (box.hasListedPreset());
    EXPECT_EQ (box.getText(), "a");
    // Going back to -1 by hand shows "" and not "Saved Elsewhere", which proves selectIndex
    // cleared unlistedName.
    box.currentIndex = -1;
    box.setModified (false);
    EXPECT_EQ (box.getText(), "") << "a selection forgets the unlisted name";
}

TEST_F (PresetMenuTest, ChoosingTheShownPresetAgainDropsTheMark)
{
    makeFiles ({ "Bank/a.ovpreset" });
    box.setPresetFolder (presetsPath());
    box.selectIndex (0);
    box.setModified (true);
    dispatchPendingMessages();
    counter.changes = 0;

    // The text changes from "a*" to "a", so this repeat counts as a change and notifies, unlike an
    // unmodified repeat, which only calls onChosenAgain.
    velquor::QX_PresetMenu::presetMenuChosen (1, &box);
    dispatchPendingMessages();
    EXPECT_EQ (box.getText(), "a");
    EXPECT_EQ (counter.changes, 1);
}

TEST_F (PresetMenuTest, PopupScansAfreshEachTime)
{
    DesktopWindow window;
    window.addAndMakeVisible (box);
    box.setBounds (10, 10, 150, 20);

    // The folder is set while it is still empty, so "new" can only appear through the scan made by
    // showPopup.
    box.setPresetFolder (presetsPath());
    makeFiles ({ "Bank/new.ovpreset" });

    box.showPopup();
    EXPECT_EQ (box.presetNames, juce::StringArray ({ "new" }));

    // The popup is the other window on the desktop: at least as wide as the box, 20-pixel items.
    juce::Component* popup = nullptr;
    // The popup is taken to be whichever desktop component is not the test window.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &window)
            popup = c;
    ASSERT_NE (popup, nullptr);
    EXPECT_GE (popup->getWidth(), box.getWidth());
    EXPECT_FALSE (popup->getChildren().isEmpty());
    // Each child of the popup window is taken as a menu item and must be 20 pixels high.
    for (auto* item : popup->getChildren())
        EXPECT_EQ (item->getHeight(), 20);

    // Returns true only if a menu was open, which confirms that showPopup really opened one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // The dismissal result arrives through the message loop, so messages are pumped for 100 ms
    // before checking.
    dispatchMessagesFor (100);
    EXPECT_EQ (box.currentIndex, 1) << "a dismissed popup chooses nothing";
    EXPECT_EQ (counter.changes, 0);
}

TEST_F (PresetMenuTest, PopupOutlivingItsBoxDoesNothing)
{
    DesktopWindow window;
    makeFiles ({ "Bank/a.ovpreset" });

    // This box is heap-allocated so it can be destroyed while its popup is still open.
    auto doomed = std::make_unique<velquor::QX_PresetMenu> (pluginListing());
    window.addAndMakeVisible (*doomed);
    doomed->setBounds (10, 10, 150, 20);
    doomed->setPresetFolder (presetsPath());
    doomed->showPopup();
    dispatchMessagesFor (100);

    doomed.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // The test passes if nothing crashes; there are no expectations here.
    dispatchMessagesFor (100); // the result callback runs with the box gone
    // A null box must be ignored, which is the state the popup's result handler is left in once
    // the box is deleted.
    velquor::QX_PresetMenu::presetMenuChosen (1, nullptr);
}

TEST_F (PresetMenuTest, KeysAreNotTaken)
{
    makeFiles ({ "Bank/a.ovpreset", "Bank/b.ovpreset" });
    box.setPresetFolder (presetsPath());
    box.selectIndex (0);
    dispatchPendingMessages();
    counter.changes = 0;

    for (const auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey,
                            juce::KeyPress::rightKey, juce::KeyPress::returnKey })
    {
        SCOPED_TRACE (key);
        // false means the key is passed on; none of these keys may change the selection, open the
        // popup or notify.
        EXPECT_FALSE (box.keyPressed (juce::KeyPress (key)));
        dispatchPendingMessages();
        EXPECT_EQ (box.getText(), "a");
        EXPECT_FALSE (box.isPopupActive());
        EXPECT_EQ (counter.changes, 0);
    }
}
} // namespace
