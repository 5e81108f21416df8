#include "QX_PresetMenu.h"

#include <filesystem>

namespace velquor
{
namespace
{
/** The folder's real path, links resolved, so a link back up the tree is seen as a folder already
    listed. Falls back to the path as given when it cannot be resolved. */
juce::String realPath (const juce::File& folder)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    return error ? folder.getFullPathName() : juce::String (resolved.string());
}
} // namespace

QX_PresetMenu::QX_PresetMenu (Listing listingToUse)
    : listing (std::move (listingToUse))
{
}

QX_PresetMenu::~QX_PresetMenu() = default;

bool QX_PresetMenu::keyPressed (const juce::KeyPress&)
{
    return false;
}

void QX_PresetMenu::setPresetFolder (const juce::String& folder)
{
    presetFolder = folder;
    juce::PopupMenu scratch;
    scan (scratch);
}

void QX_PresetMenu::setModified (bool flag)
{
    modified = flag;
    auto name = shownName();
    if (flag && name.isEmpty())
        name = getTextWhenNothingSelected();
    setText (name + (flag ? "*" : ""), juce::sendNotificationAsync);
}

void QX_PresetMenu::showUnlisted (const juce::String& name)
{
    currentIndex = -1;
    unlistedName = name;
    setText (name, juce::sendNotificationAsync);
}

juce::String QX_PresetMenu::shownName() const
{
    return hasListedPreset() ? nameAt (currentIndex) : unlistedName;
}

bool QX_PresetMenu::hasListedPreset() const
{
    return juce::isPositiveAndBelow (currentIndex, presetFiles.size());
}

juce::String QX_PresetMenu::nameAt (int index) const
{
    return presetNames[index]; // StringArray gives an empty text outside its range
}

void QX_PresetMenu::selectIndex (int index)
{
    currentIndex = index;
    unlistedName.clear();
    setText (nameAt (index), juce::sendNotificationAsync);
}

void QX_PresetMenu::scan (juce::PopupMenu& menu)
{
    presetFiles.clear();
    presetNames.clear();
    addFolderToMenu (menu, presetFolder);
}

void QX_PresetMenu::addFolderToMenu (juce::PopupMenu& menu, juce::String folder)
{
    // A relative path would name a folder inside whatever the host's working folder is.
    if (! juce::File::isAbsolutePath (folder))
        return;

    const juce::File root (folder);
    juce::StringArray visited { realPath (root) };
    addFolderToMenu (menu, root, visited);
}

void QX_PresetMenu::addFolderToMenu (juce::PopupMenu& menu, const juce::File& folder, juce::StringArray& visited)
{
    // Presets lying directly in `folder` are skipped: only its sub-folders hold listed presets.
    if (listing.folders == nullptr || listing.presets == nullptr)
        return;

    for (const auto& bank : listing.folders (folder))
    {
        const auto bankPath = realPath (bank);
        if (visited.size() >= maxFolders || visited.contains (bankPath))
            continue; // a link back into the tree, or a tree too large to show
        visited.add (bankPath);

        juce::PopupMenu bankMenu;
        for (const auto& preset : listing.presets (bank))
        {
            if (presetFiles.size() >= maxPresets)
                break;
            presetFiles.add (preset);
            presetNames.add (preset.getFileNameWithoutExtension());
            bankMenu.addItem (presetFiles.size(), preset.getFileNameWithoutExtension(), true, false);
        }

        addFolderToMenu (bankMenu, bank, visited);
        menu.addSubMenu (bank.getFileName(), bankMenu);
    }
}

juce::PopupMenu QX_PresetMenu::makePopupMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    scan (menu);

    if (menu.getNumItems() == 0)
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);

    return menu;
}

void QX_PresetMenu::showPopup()
{
    makePopupMenu().showMenuAsync (juce::PopupMenu::Options()
                                       .withTargetComponent (this)
                                       .withMinimumWidth (getWidth())
                                       .withMaximumNumColumns (1)
                                       .withStandardItemHeight (20),
                                   juce::ModalCallbackFunction::forComponent (presetMenuChosen, this));
}

void QX_PresetMenu::presetMenuChosen (int result, QX_PresetMenu* box)
{
    if (box == nullptr)
        return;

    box->hidePopup();

    if (result == 0)
        return;

    box->chooseIndex (result - 1);
}

void QX_PresetMenu::chooseIndex (int index)
{
    const bool again = index == currentIndex && hasListedPreset();
    selectIndex (index);
    if (again && onChosenAgain != nullptr)
        onChosenAgain();
}
} // namespace velquor
