#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velquor
{
/** The preset box: a combo box without items whose text is the current preset's name (with "*"
    while the sound differs from the file), and whose popup lists the preset banks under the presets
    folder, read from disk each time it opens.

    The box keeps its presets in two parallel lists in menu order; popup item i + 1 stands for entry
    i. Setting the text with asynchronous notification tells the listener (the editor) only when the
    text really changes; a choice of the entry already shown is told through onChosenAgain. */
class QX_PresetMenu : public juce::ComboBox
{
public:
    /** How the box reads the tree, in the order it shows it: the folders directly inside a folder
        (the banks, and the banks inside them) and the preset files directly inside a bank. */
    struct Listing
    {
        std::function<juce::Array<juce::File> (const juce::File& folder)> folders;
        std::function<juce::Array<juce::File> (const juce::File& bank)> presets;
    };

    explicit QX_PresetMenu (Listing listingToUse);
    ~QX_PresetMenu() override;

    /** The box takes no keys: arrows and return neither step nor open the menu. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Lists the banks afresh and shows them; an empty tree gives one disabled "no choices" item. */
    void showPopup() override;

    /** Remembers the presets folder and rebuilds the lists. The shown text and currentIndex stay. */
    void setPresetFolder (const juce::String& folder);

    /** Shows the current preset's name (the listed one, else the unlisted one), with "*" appended
        when `flag` is set. With no name at all the mark goes behind the text shown for nothing
        selected, so a lone "*" never stands in the box. */
    void setModified (bool flag);

    /** Shows a preset that is not in the lists (saved outside the banks, or restored by a name no
        file has) under its own name, at no position: currentIndex becomes -1, so stepping starts
        from either end of the list. Notifies asynchronously when the text changes. */
    void showUnlisted (const juce::String& name);

    /** Adds one sub-menu per folder inside `folder`, in natural order: the folder's presets, then
        its own folders as nested sub-menus. Appends each preset to the lists with the id that is
        the lists' new length. Files lying directly in `folder` are not listed. */
    void addFolderToMenu (juce::PopupMenu& menu, juce::String folder);

    /** The popup's result: 0 when it was dismissed, else the chosen id. A null box (deleted while
        the popup was open) does nothing. */
    static void presetMenuChosen (int result, QX_PresetMenu* box);

    /** The popup that showPopup shows: a fresh scan of presetFolder. */
    juce::PopupMenu makePopupMenu();

    /** presetNames[index], or an empty text when index lies outside the list. */
    juce::String nameAt (int index) const;

    /** currentIndex = index, then its name as the shown text, notifying asynchronously. */
    void selectIndex (int index);

    /** The user's choice of entry `index` (from the popup, or a step): selectIndex, then
        onChosenAgain when that entry was already the one shown. */
    void chooseIndex (int index);

    /** Whether currentIndex names an entry of the lists. */
    bool hasListedPreset() const;

    /** Called when the user's choice is the entry already at currentIndex: the shown text may not
        change then, so no change notification would say that the user asked for it. */
    std::function<void()> onChosenAgain;

    int currentIndex = 1;
    juce::String presetFolder;
    juce::Array<juce::File> presetFiles;
    juce::StringArray presetNames;
    bool modified = false;
    juce::String unlistedName; // shown while currentIndex lies outside the lists

    /** A crafted tree must not make the popup unusable or the scan endless: past these many bank
        folders, or presets, no more are listed. */
    static constexpr int maxFolders = 4096;
    static constexpr int maxPresets = 16384;

private:
    /** Empties the lists and lists presetFolder into `menu`. */
    void scan (juce::PopupMenu& menu);
    void addFolderToMenu (juce::PopupMenu& menu, const juce::File& folder, juce::StringArray& visited);
    juce::String shownName() const;

    Listing listing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QX_PresetMenu)
};
} // namespace velquor
