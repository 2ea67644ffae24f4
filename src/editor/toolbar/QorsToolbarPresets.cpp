// The toolbar's preset actions: the preset menu, saving, stepping and the initial preset, with their dialogs.

#include "editor/QorsEditor.h"
#include "editor/toolbar/QorsToolbar.h"

#include "core/platform/FileReplacement.h"
#include "core/resources/PluginResources.h"
#include "core/resources/PreferencesSet.h"
#include "core/util/UserDialogs.h"
#include "ui/looks/QorsLookAndFeels.h"
#include "ui/widgets/SmallWidgets.h"

namespace
{

// Handles presets from the toolbar: choosing, renaming, deleting, saving and stepping, plus an
// initial preset kept as a file outside the database. Two lookups find the current preset: the
// name index gives a slot in bank 0, and the preset id gives a bank and a slot. Saving and
// stepping use the id in multi-bank mode and the name otherwise. Loads first pass through
// confirmDiscardingChanges, and refused database changes are explained by refusalReason.
constexpr int maxPresetNameLength = 63;

juce::String quoted(const juce::String& text)
{
    return "\"" + text + "\"";
}

// Why the user database refused a change, in the user's words.
juce::String refusalReason(const qx::PresetManager* presets)
{
    // Called after a change has failed, with the more specific causes tested first. A null
    // database counts as not open, so callers may pass the pointer as it is. The phrase has no
    // capital and no full stop because callers set it between a colon and a full stop.
    if (presets == nullptr || !presets->isOpen())
        return "the preset database is not open";
    if (!presets->isWritable())
        return "the preset database " + quoted(presets->getDatabaseFile().getFullPathName()) + " is read-only";
    return "the preset database " + quoted(presets->getDatabaseFile().getFullPathName()) + " refused the change";
}

// The preset index of the entry after the one named exactly so, wrapping at the end; the first entry when none is.
// Walked backwards, "after" is "before".
template <typename Entries>
int entryAfter(Entries first, Entries last, const juce::String& name)
{
    // With entries A in slot 3, B in slot 0 and C in slot 5, the entry after "A" gives 0 and the
    // one after "C" wraps to 3. Reverse iterators visit C, B, A, so the same code gives 3 for "B"
    // and wraps from "A" to 5. An empty name ends the search at once.
    for (auto entry = first; name.isNotEmpty() && entry != last; ++entry)
        if (entry->first == name)
        {
            const auto after = std::next(entry);
            return (after != last ? after : first)->second;
        }
    // Reads the first entry without a test, so the range must not be empty; the caller checks that
    // the index holds something.
    return first->second;
}

} // namespace

//==============================================================================
// Dialogs

bool QorsToolbar::askYesNo(const juce::String& title, const juce::String& message, const juce::String& yesText,
                           const juce::String& noText)
{
    qx::UserDialogs::Question question{
        qx::UserDialogs::Icon::none, title,   message,
        {yesText, noText},           &editor, &QorsAlertWindowLookAndFeel::getInstance()};
    // The answer is the position of the button, so the "yes" text has to stay first in the list.
    // Any other answer counts as no.
    return qx::UserDialogs::get().ask(question) == 0;
}

void QorsToolbar::showMessageBox(const juce::String& title, const juce::String& message, const juce::String& buttonText)
{
    qx::UserDialogs::Question question{
        qx::UserDialogs::Icon::none, title, message, {buttonText}, &editor, &QorsAlertWindowLookAndFeel::getInstance()};
    qx::UserDialogs::get().ask(question);
}

// Asks until it has a usable name or the user gives up. An empty result means no name was given,
// and callers then stop without an error message.
juce::String QorsToolbar::askPresetName(bool rename, const juce::String& initialName)
{
    qx::UserDialogs::TextQuestion question;
    question.question = {qx::UserDialogs::Icon::none,
                         rename ? "Rename preset" : "New preset",
                         rename ? "Enter a new name for the preset" : "Enter the name for the new preset",
                         {"OK", "Cancel"},
                         &editor,
                         &QorsAlertWindowLookAndFeel::getInstance()};
    question.editorName = "name";
    question.text = initialName;
    question.maxLength = maxPresetNameLength;

    for (;;)
    {
        // The toolbar can be deleted while the dialog is open. The pointer is tested right after
        // askText returns, before the members used below are read.
        juce::Component::SafePointer<QorsToolbar> self(this);
        if (qx::UserDialogs::get().askText(question) != 0 || self == nullptr)
            return {};
        // Outer spaces are dropped, so "  Lead " becomes "Lead", and an entry of spaces alone
        // counts as empty and brings the dialog back.
        const auto name = question.text.trim();
        if (name.equalsIgnoreCase(initialPresetName))
        {
            // The field keeps the rejected text when the dialog comes back.
            showMessageBox("Reserved name",
                           quoted(name) + " is a reserved name and it cannot be used for a regular preset", "OK");
            continue;
        }
        if (name.isNotEmpty())
            return name;
    }
}

juce::Result QorsToolbar::writeStateFile(QorsCore& qorsCore, const juce::File& file, bool makeCurrent,
                                         const juce::String& presetName, const juce::String& presetId)
{
    return qorsCore.saveStateToFile(file, makeCurrent, presetName, presetId);
}

bool QorsToolbar::confirmDiscardingChanges(const juce::String& message)
{
    // No question is needed when nothing is unsaved or when the core says that losing changes need
    // not be confirmed; both count as consent.
    if (!core().isSetupDirty() || !core().shouldConfirmLosingChanges())
        return true;
    return askYesNo("Unsaved changes", message, "Yes", "No");
}

//==============================================================================
// Looking presets up

int QorsToolbar::findInIndex(const juce::String& name) const
{
    // Gives the slot in bank 0, or -1 for an empty or unknown name. Slot 0 is a valid answer, so
    // callers compare with zero and do not test for truth.
    if (name.isEmpty())
        return -1;
    const auto found = presetIndex.find(name);
    return found != presetIndex.end() ? found->second : -1;
}

bool QorsToolbar::findSourcePreset(int& bank, int& preset) const
{
    const auto id = sourcePresetId();
    // An empty id is ruled out first because it would convert to the number 0 and be looked up as
    // if it were real. Use bank and preset only when the result is true.
    return userPresets != nullptr && id.isNotEmpty() &&
           userPresets->findPresetPosition(id.getLargeIntValue(), bank, preset);
}

//==============================================================================
// The preset menu

juce::PopupMenu QorsToolbar::createPresetMenu(int current) const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&QorsPopupMenuLookAndFeel::getInstance());
    // A current of -1 means the loaded state's name is not in the index, so there is nothing to
    // rename or delete.
    menu.addItem(renameItem, "Rename", current >= 0);
    menu.addItem(deleteItem, "Delete", current >= 0);
    // Offered only while Alt is held and only if there is a default file to copy from.
    if (core().getDefaultFile().existsAsFile() && juce::ModifierKeys::currentModifiers.isAltDown())
        menu.addItem(restoreInitialItem, "Restore " + initialPresetName + " to default settings");
    menu.addItem(saveInitialItem, "Save as " + initialPresetName);
    menu.addSeparator();
    menu.addItem(loadInitialItem, initialPresetName, core().getInitialFile().existsAsFile());
    menu.addSeparator();
    // Preset ids are the slot plus firstPresetItem, so slot 4 becomes firstPresetItem + 4 and
    // performPresetMenuItem subtracts the offset again. The fixed items need ids below that
    // offset, or a preset would trigger one of them.
    for (const auto& [name, index] : presetIndex)
        menu.addItem(index + firstPresetItem, name, true, index == current);
    return menu;
}

void QorsToolbar::popupPresetMenu()
{
    // Looked up once, before the menu opens, and passed along, so rename and delete act on the
    // preset that was ticked.
    const int current = findInIndex(sourcePresetName());
    const auto menu = createPresetMenu(current);
    juce::Component::SafePointer<QorsToolbar> self(this);
    const int chosen =
        qx::UserDialogs::get().showMenu(menu, juce::PopupMenu::Options().withTargetComponent(openMenuButton.get()));
    // The menu ran a loop of its own, in which the editor may have gone.
    if (self != nullptr)
        performPresetMenuItem(chosen, current);
}

void QorsToolbar::performPresetMenuItem(int itemId, int current)
{
    switch (itemId)
    {
    // The menu was closed without a choice.
    case 0:
        return;
    case renameItem:
        // The core has to learn the new name while keeping the id. With the old name, the lookup
        // by name would fail and the next save would ask for a new preset.
        if (const auto renamed = renameCurrentPreset(current); renamed.isNotEmpty())
            core().setSourcePreset({}, renamed, sourcePresetId(), true);
        return;
    case deleteItem:
        if (deleteCurrentPreset(current))
        {
            // The sound stays, under its old name, as an unsaved state.
            core().setSourcePreset({}, sourcePresetName(), {}, true);
            // The sound no longer exists in the database, so marking it unsaved lets a later load
            // ask before it is lost.
            core().setSetupDirty(true, true);
        }
        return;
    case saveInitialItem:
        saveInitialPreset();
        return;
    case restoreInitialItem:
        restoreInitialPreset();
        return;
    case loadInitialItem:
        loadInitialPreset();
        return;
    default:
        // An id that is neither a fixed item nor a preset is ignored.
        if (itemId >= firstPresetItem)
            loadPresetConfirmingDiscard(0, itemId - firstPresetItem);
        return;
    }
}

juce::String QorsToolbar::renameCurrentPreset(int presetIndexToRename)
{
    if (userPresets == nullptr)
        return {};
    juce::String renamed = userPresets->getPresetName(0, presetIndexToRename);
    // A name already taken is passed back into the dialog, so the user can edit it and need not
    // start again.
    for (;;)
    {
        renamed = askPresetName(true, renamed);
        if (renamed.isEmpty())
            return {};
        // Two presets of one name would leave one out of the index, and "SAVE" would write over the other.
        if (const int other = findInIndex(renamed); other < 0 || other == presetIndexToRename)
            break;
        showMessageBox("Rename preset", quoted(renamed) + " is the name of another preset", "OK");
    }
    if (!userPresets->renamePreset(0, presetIndexToRename, renamed, true))
    {
        showMessageBox("Save error",
                       "Unable to rename the preset to " + quoted(renamed) + ": " + refusalReason(userPresets) + ".",
                       "OK");
        // Empty tells performPresetMenuItem to leave the core's preset name alone.
        return {};
    }
    return renamed;
}

bool QorsToolbar::deleteCurrentPreset(int presetIndexToDelete)
{
    if (userPresets == nullptr)
        return false;
    // Read before the deletion, since the messages need the name and the slot will no longer hold
    // it.
    const auto name = userPresets->getPresetName(0, presetIndexToDelete);
    if (!askYesNo("Delete preset", "You are deleting " + quoted(name) + ", its content will be lost. Continue?", "Yes",
                  "No"))
        return false;
    if (!userPresets->deletePreset(0, presetIndexToDelete, true))
    {
        showMessageBox("Save error", "Unable to delete " + quoted(name) + ": " + refusalReason(userPresets) + ".",
                       "OK");
        // False keeps the caller from detaching the loaded state from a preset that is still
        // stored.
        return false;
    }
    return true;
}

//==============================================================================
// The initial preset

void QorsToolbar::saveInitialPreset()
{
    if (!askYesNo("Overwriting " + initialPresetName,
                  "You are overwriting the " + initialPresetName + ", its previous content will be lost. Continue?",
                  "Yes", "No"))
        return;
    // Written with an empty id, because the initial preset is a file and has no slot in the
    // database. The write also makes it the current preset.
    if (const auto result = writeStateFile(core(), core().getInitialFile(), true, initialPresetName, {});
        result.failed())
        showMessageBox("Save error", result.getErrorMessage(), "OK");
}

void QorsToolbar::restoreInitialPreset()
{
    // Only the file is replaced. The loaded sound stays as it is until the initial preset is
    // loaded again.
    if (!askYesNo("Restore " + initialPresetName,
                  "You are restoring the " + initialPresetName +
                      " to its default state, its previous content will be lost. Continue?",
                  "Yes", "No"))
        return;
    // Replaced whole or not at all, so a failed copy keeps the old start-up preset.
    if (qx::replaceFileWithCopy(core().getDefaultFile(), core().getInitialFile()).failed())
        showMessageBox("Restore error", "Unable to restore default content for initial preset", "OK");
}

void QorsToolbar::loadInitialPreset()
{
    if (!confirmDiscardingChanges("Loading a new preset will discard unsaved changes. Continue?"))
        return;
    if (const auto result = core().loadStateFromFile(core().getInitialFile(), initialPresetName, {}); result.failed())
        showMessageBox("Load error", result.getErrorMessage(), "OK");
}

//==============================================================================
// Loading and saving

void QorsToolbar::loadPresetConfirmingDiscard(int bankIndex, int presetIndexToLoad)
{
    // The database is tested first, so the user is not asked about losing changes when nothing
    // could be loaded.
    if (userPresets == nullptr ||
        !confirmDiscardingChanges("Loading a new preset will discard unsaved changes. Continue?"))
        return;
    if (const auto result = core().loadPreset(*userPresets, bankIndex, presetIndexToLoad); result.failed())
        showMessageBox("Load error", result.getErrorMessage(), "OK");
}

bool QorsToolbar::saveCurrentPreset()
{
    const auto name = sourcePresetName();
    int bank = 0, slot = -1;
    // In multi-bank mode the id supplies both bank and slot. Otherwise the name supplies the slot,
    // assigned inside the condition, and bank stays 0. A state that matches no stored preset, such
    // as one whose preset was deleted, is saved as a new one.
    if (multiBank() ? !findSourcePreset(bank, slot) : (slot = findInIndex(name)) < 0)
        return savePresetAs();
    if (core().savePreset(*userPresets, bank, slot, name))
        return true;
    showMessageBox("Save error", "Unable to save " + quoted(name) + ": " + refusalReason(userPresets) + ".", "OK");
    // The user has already been told why; exportAllPresets relies on this result to stop.
    return false;
}

bool QorsToolbar::savePresetAs()
{
    auto defaultName = sourcePresetName();
    // askPresetName would refuse the reserved name, so the current date and time are offered in
    // its place.
    if (defaultName.isEmpty() || defaultName.equalsIgnoreCase(initialPresetName))
        defaultName = juce::Time::getCurrentTime().toString(true, true, true, false);
    const auto name = askPresetName(false, defaultName);
    if (name.isEmpty())
        return false;
    // Without a database the message still works, because refusalReason accepts null.
    if (userPresets == nullptr)
    {
        showMessageBox("Save error", "Unable to save " + quoted(name) + ": " + refusalReason(userPresets) + ".", "OK");
        return false;
    }

    // A new preset goes into the bank of the current one in bank mode, else into the first.
    int bank = 0;
    if (int sourceBank = 0, sourceSlot = 0; multiBank() && findSourcePreset(sourceBank, sourceSlot))
        bank = sourceBank;
    // Slots count from zero, so the count is also the first position after the last preset: with
    // 12 presets in slots 0 to 11, a new one goes to 12.
    const int count = userPresets->getNumPresets(bank);

    bool saved = false;
    // In multi-bank mode the name is not looked up, so saving under an existing name adds a second
    // preset and overwrites nothing. An index entry at or beyond the count has no preset behind it
    // and is treated as new, at that slot.
    if (const int existing = multiBank() ? -1 : findInIndex(name); existing >= 0 && existing < count)
    {
        auto* preferences = qx::PluginResources::getInstance()->getPreferences();
        // The question is asked only if the user's preference wants it. Answering "No" ends the
        // save without an error message.
        if (preferences != nullptr &&
            static_cast<bool>(preferences->get(qx::PreferencesSet::confirmOverwritingPreset)) &&
            !askYesNo("Overwriting preset",
                      "You are overwriting " + quoted(name) + ", its previous content will be lost. Continue?", "Yes",
                      "No"))
            return false;
        saved = core().savePreset(*userPresets, bank, existing, name);
    }
    else
        // The new slot and its content in one transaction: nothing can leave an empty slot behind.
        saved = core().saveNewPreset(*userPresets, bank, existing >= 0 ? existing : count, name);

    if (saved)
        return true;
    showMessageBox("Save error", "Unable to save " + quoted(name) + ": " + refusalReason(userPresets) + ".", "OK");
    return false;
}

void QorsToolbar::performPresetLoadOfAdjacent_(bool next)
{
    if (!multiBank())
    {
        if (presetIndex.empty())
            return;
        const auto name = sourcePresetName();
        // Both directions share one search; reversed iterators turn "next" into "previous". A name
        // outside the index starts at the first entry going forward and at the last going back.
        const int target = next ? entryAfter(presetIndex.begin(), presetIndex.end(), name)
                                : entryAfter(presetIndex.rbegin(), presetIndex.rend(), name);
        if (target >= 0)
            loadPresetConfirmingDiscard(0, target);
        return;
    }

    int bank = 0, preset = 0;
    // Stepping here needs a stored position to start from, so without one it does nothing, unlike
    // the lookup by name above.
    if (!findSourcePreset(bank, preset))
        return;
    auto* presets = userPresets;
    tesk::RangeTraverser<int, int> traverser;
    // The number of slots differs from bank to bank, so the inner range is worked out for each
    // bank visited. A negative count becomes an empty range.
    traverser.innerRangeFunction = [presets](const int& b)
    { return juce::Range<int>(0, std::max(0, presets->getNumPresets(b))); };
    traverser.outer = tesk::RangeTraverser<int>(presets->getNumBanks());
    // Lets a step past the last bank go on in the first, and the other way round.
    traverser.outer.wrapAround = true;
    // The step moves preset and bank to the next slot the test accepts, passing over empty ones.
    // If it finds none, nothing is loaded.
    if (traverser.step(next, preset, bank,
                       [presets](const int& p, const int& b) { return !presets->isPresetEmpty(b, p); }))
        loadPresetConfirmingDiscard(bank, preset);
}
