// The editing actions and context menus of the banks-and-presets panel.

#include "core/platform/FileReplacement.h"
#include "core/processor/PluginCore.h"
#include "core/processor/PluginSetup.h"
#include "core/resources/PluginResources.h"
#include "core/resources/PreferencesSet.h"
#include "core/util/FileNames.h"
#include "core/util/ForeignXml.h"
#include "core/util/UserDialogs.h"
#include "editor/presets/PluginPresetManagerComponent.h"
#include "editor/presets/PresetListBoxes.h"

#include <functional>
#include <vector>

namespace qx
{

namespace
{

// Names for the flags of the database and preference calls below.
constexpr bool reloading = true;
constexpr bool notifying = true;
constexpr bool savingNow = true;

// Yields null both when there is no resources instance and when that instance hands out no
// preferences, so callers test the result before reading or writing a value.
PreferencesSet* preferenceSet()
{
    auto* resources = PluginResources::getInstance();
    return resources != nullptr ? resources->getPreferences() : nullptr;
}

// Falls back to the desktop when there are no preferences or when the stored path is not an
// existing directory, for example because the folder has been removed since. A file dialog thus
// starts in a place that exists.
juce::File lastDialogFolder()
{
    if (auto* prefs = preferenceSet())
    {
        const juce::File folder(prefs->get(PreferencesSet::lastDialogDirectory).toString());
        if (folder.isDirectory())
            return folder;
    }
    return juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
}

// Keeps just the element of the parse result. The paste actions read a null element as invalid
// clipboard content and test it before they move it into the database call.
std::unique_ptr<juce::XmlElement> parseText(const juce::String& text)
{
    return parseForeignXml(text).element;
}

} // namespace

// Dialog helpers

bool PluginPresetManagerComponent::askYesNo(const juce::String& title, const juce::String& message)
{
    // "Yes" is the first button, so an answer of 0 means yes. Every other result counts as a
    // refusal, and the calling action then ends without changing anything.
    UserDialogs::Question question;
    question.icon = UserDialogs::Icon::none;
    question.title = title;
    question.message = message;
    question.buttons = {"Yes", "No"};
    question.associatedComponent = alertParent;
    return UserDialogs::get().ask(question) == 0;
}

void PluginPresetManagerComponent::showMessage(const juce::String& title, const juce::String& message)
{
    UserDialogs::get().showAlert(UserDialogs::Icon::none, title, message, "OK", alertParent);
}

// Serves both directions and returns an empty File when the user cancels, which callers test
// before they go on. A chosen file's folder is remembered in the preferences, so the next dialog
// can start there.
juce::File PluginPresetManagerComponent::chooseFile(bool save, const juce::String& title, const juce::String& extension,
                                                    const juce::String& suggestedName)
{
    UserDialogs::FileRequest request;
    request.kind = save ? UserDialogs::ChooserKind::saveFile : UserDialogs::ChooserKind::openFile;
    request.title = title;
    const auto folder = lastDialogFolder();
    // Saving proposes a complete file made from the suggested name, while opening has no name to
    // offer and passes just the folder.
    request.initialFile = save ? fileInFolderFromName(folder, suggestedName, extension) : folder;
    request.patterns = "*." + extension;
    // The chooser could only warn about the name it returns, not the one with the extension added: the exports ask
    // themselves about the final file.
    request.warnAboutOverwriting = false;

    auto chosen = UserDialogs::get().chooseFile(request);
    if (chosen == juce::File())
        return {};
    if (auto* prefs = preferenceSet())
        prefs->set(PreferencesSet::lastDialogDirectory, chosen.getParentDirectory().getFullPathName(), !savingNow,
                   notifying);
    // An extension is added only where the user typed none: "Lead" with the extension "tbk" comes
    // back as "Lead.tbk", while "Lead.xml" stays as it is. This has to happen before the return,
    // since the exports look for an existing file under the returned name.
    if (chosen.getFileExtension().isEmpty())
        chosen = chosen.withFileExtension(extension);
    return chosen;
}

// Returns nothing because both exports call it as their last step; a failed write is reported
// here, together with the reason carried by the result.
void PluginPresetManagerComponent::writeExport(const juce::File& file, const juce::XmlElement& xml,
                                               const juce::String& title)
{
    if (const auto written = replaceFileText(file, xml.toString()); written.failed())
        showMessage(title, "The file " + file.getFullPathName().quoted() +
                               " could not be written: " + written.getErrorMessage());
}

// Proposes the name of the preset that the current setup came from. Without a setup or a source
// name it makes one from the slot, counted from one: slot index 4 gives "New preset 5".
juce::String PluginPresetManagerComponent::startingName(int slotIndex) const
{
    auto* setup = core.getCurrentSetup();
    if (setup != nullptr && setup->getSourcePresetName().isNotEmpty())
        return setup->getSourcePresetName();
    return "New preset " + juce::String(slotIndex + 1);
}

// The name is input and output at once: it fills the text field, and it is overwritten with the
// trimmed entry only when the dialog is confirmed. After a cancel it keeps its old value and the
// result is false. The modal loop handles other events meanwhile, so a caller has to check that
// the panel still exists before it uses a member.
bool PluginPresetManagerComponent::askForName(juce::String& name, NameMode mode, NameKind kind, bool withCancelButton)
{
    const juce::String kindWord = kind == NameKind::bank ? "bank" : "preset";
    const juce::String title = (mode == NameMode::rename ? "Rename " : "New ") + kindWord;
    const juce::String message =
        "Enter a " + juce::String(mode == NameMode::rename ? "new name for the " : "name for the new ") + kindWord;

    auto& look = alertParent != nullptr ? alertParent->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    std::unique_ptr<juce::AlertWindow> window(
        look.createAlertWindow(title, message, {}, {}, {}, juce::MessageBoxIconType::NoIcon, 0, alertParent));
    window->addTextEditor("name", name, {}, false);
    window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    if (withCancelButton)
        window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));

    // Zero is the value of the Cancel button and its Escape key, and also what a dialog dismissed
    // without a button gives; OK returns 1.
    if (window->runModalLoop() == 0)
        return false;
    name = window->getTextEditorContents("name").trim();
    return true;
}

// Guards the menu entries that count through the factory database: the pointer may be null, the
// database may be closed, or it may hold no banks.
bool PluginPresetManagerComponent::hasFactoryBanks() const
{
    return factoryPresets != nullptr && factoryPresets->isOpen() && factoryPresets->getNumBanks() > 0;
}

juce::PopupMenu::Options PluginPresetManagerComponent::menuOptions() const
{
    return juce::PopupMenu::Options().withMousePosition().withStandardItemHeight(menuItemHeight);
}

// Without a look and feel of its own for menus, the panel's current one is used, so the menu
// matches its surroundings in either case.
juce::PopupMenu PluginPresetManagerComponent::createMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(menuLookAndFeel != nullptr ? menuLookAndFeel : &getLookAndFeel());
    return menu;
}

// The caller supplies the ids so that the same items fit into menus with different numbering.
// Factory bank i gets firstFactoryId + i, and the caller subtracts the first id again to find the
// bank: with a first id of 4, the third factory bank has id 6 and decodes to index 2. Without
// factory banks one plain item takes the place of the submenu.
void PluginPresetManagerComponent::addCreateBankItems(juce::PopupMenu& menu, int emptyBankId, int firstFactoryId) const
{
    if (!hasFactoryBanks())
    {
        menu.addItem(emptyBankId, "Create new");
        return;
    }
    juce::PopupMenu sub;
    sub.addItem(emptyBankId, "Empty bank");
    sub.addSeparator();
    // A factory bank that is not allowed stays in the list but cannot be chosen.
    for (int i = 0; i < factoryPresets->getNumBanks(); ++i)
        sub.addItem(firstFactoryId + i, "From factory bank: " + factoryPresets->getBankName(i),
                    factoryPresets->isBankAllowed(i));
    menu.addSubMenu("Create new...", sub);
}

// Bank actions

void PluginPresetManagerComponent::createBank(int atIndex)
{
    // The name dialog runs a nested event loop in which the panel can be deleted. The SafePointer
    // turns null in that case, so it is tested after the dialog and before userPresets is touched.
    // Several actions below follow the same pattern.
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    juce::String name = "New bank";
    if (askForName(name, NameMode::create, NameKind::bank, true) && alive != nullptr)
        userPresets.insertBank(atIndex, name, {}, true);
}

void PluginPresetManagerComponent::deleteBank(int bankIndex, bool askFirst)
{
    // With askFirst false no dialog opens and the bank goes at once. The pointer is tested after
    // the question because the panel may have vanished while it was open.
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    if (askFirst && !askYesNo("Delete bank", "Do you really want to delete this bank? This operation cannot be undone"))
        return;
    if (alive != nullptr)
        userPresets.deleteBank(bankIndex, true);
}

void PluginPresetManagerComponent::renameBank(int bankIndex)
{
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    // The current name is the starting text of the dialog, so confirming without typing hands the
    // same name back.
    juce::String name = userPresets.getBankName(bankIndex);
    if (askForName(name, NameMode::rename, NameKind::bank, true) && alive != nullptr)
        userPresets.renameBank(bankIndex, name, true);
}

// Copy and cut share one path: the text reaches the clipboard first, and only then does a cut
// delete the bank. A closed database ends both early and leaves the clipboard as it was.
void PluginPresetManagerComponent::copyBank(bool cut, int bankIndex)
{
    if (!userPresets.isOpen())
        return;
    const auto xml = userPresets.createBankXml(userPresets.getBankId(bankIndex), false);
    // Without a copy on the clipboard a cut would lose the bank.
    if (xml == nullptr)
        return;
    UserDialogs::get().setClipboardText(xml->toString());
    if (cut)
        userPresets.deleteBank(bankIndex, true);
}

void PluginPresetManagerComponent::pasteBank(int atIndex)
{
    // Text that is not XML and XML that the database refuses end in the same message. The null
    // test has to come first, because the second operand moves the element away.
    auto xml = parseText(UserDialogs::get().getClipboardText());
    if (xml == nullptr || !userPresets.insertBankFromXml(atIndex, std::move(xml), {}, true))
        showMessage("Invalid bank", "The clipboard content is not a valid bank for this product");
}

void PluginPresetManagerComponent::importBank(int atIndex)
{
    // The file dialog can outlive the panel, and so can the message about an invalid file. The
    // pointer is therefore tested after each of them, before the database or the list is used
    // again.
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    const auto file = chooseFile(false, "Choose file", "tbk", {});
    if (file == juce::File() || alive == nullptr)
        return;

    auto xml = readForeignXmlFile(file).element;
    if (xml == nullptr || !userPresets.insertBankFromXml(atIndex, std::move(xml), {}, true))
        showMessage("Invalid bank", "The file does not contain a valid bank for this product");
    if (alive == nullptr)
        return;

    // A negative index asks for a place at the end, so the bank to select is then the last one:
    // with five banks after the import that is bank 4. Any other index is the place of the
    // insertion itself.
    const int bank = atIndex < 0 ? userPresets.getNumBanks() - 1 : atIndex;
    // A bank may have no row in the list, which a negative row reports; the selection is then left
    // alone.
    if (const int row = bankRowOf(bank); row >= 0)
        selectBankRow(row);
}

void PluginPresetManagerComponent::exportBank(int bankIndex, bool inlineXml)
{
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    const auto file = chooseFile(true, "Choose destination file", "tbk", userPresets.getBankName(bankIndex));
    if (file == juce::File() || alive == nullptr)
        return;
    // The XML is created before the question about replacing an existing file, so the user is not
    // asked about a file for which there is nothing to write.
    const auto xml = userPresets.createBankXml(userPresets.getBankId(bankIndex), inlineXml);
    if (xml == nullptr)
    {
        showMessage("Export bank", "The bank could not be read from the database");
        return;
    }
    if (file.existsAsFile() && !askYesNo("Export bank", "The file " + file.getFullPathName().quoted() +
                                                            " already exists. Do you want to replace it?"))
        return;
    writeExport(file, *xml, "Export bank");
}

void PluginPresetManagerComponent::copyFactoryBank(int atIndex, int factoryBankIndex)
{
    if (factoryPresets == nullptr)
        return;
    // The bank travels between the two databases as XML, the same form that paste and import use,
    // so all three store it through insertBankFromXml. The factory index is turned into the bank's
    // id first, because createBankXml works by id.
    auto xml = factoryPresets->createBankXml(factoryPresets->getBankId(factoryBankIndex), false);
    if (xml == nullptr || !userPresets.insertBankFromXml(atIndex, std::move(xml), {}, true))
        showMessage("Copy factory bank", "The factory bank could not be copied");
}

void PluginPresetManagerComponent::restoreFactoryBank(int bankIndex, int factoryBankIndex)
{
    if (factoryPresets == nullptr)
        return;
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    // An empty bank is replaced without a question, since it has no content to lose.
    if (!userPresets.isBankEmpty(bankIndex, false) &&
        !askYesNo("Restore bank",
                  "The current content of this bank will be entirely replaced with factory presets. Continue?"))
        return;
    if (alive == nullptr)
        return;

    auto xml = factoryPresets->createBankXml(factoryPresets->getBankId(factoryBankIndex), false);
    if (xml == nullptr)
        return;
    // The copy goes in first and the old bank, now one further down, goes only once the copy is stored.
    if (!userPresets.insertBankFromXml(bankIndex, std::move(xml), {}, true))
    {
        showMessage("Restore bank", "The factory bank could not be stored; the bank is unchanged");
        return;
    }
    // Inserting at bankIndex moved the old bank down by one. Restoring bank 3 puts the copy at 3
    // and the old bank at 4, so 4 is the one to delete; deleting at bankIndex would remove the
    // fresh copy.
    userPresets.deleteBank(bankIndex + 1, true);
}

// Preset actions

void PluginPresetManagerComponent::savePreset(int bankIndex, int presetIndex)
{
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    juce::String name = startingName(presetIndex);

    // The two branches settle the name in different ways: an empty slot asks for one, while a
    // filled slot keeps the name it has and may ask for permission to overwrite.
    if (userPresets.isPresetEmpty(bankIndex, presetIndex))
    {
        if (!askForName(name, NameMode::create, NameKind::preset, true) || alive == nullptr)
            return;
    }
    else
    {
        // Without preferences the answer is taken to be yes, so a missing settings object leads to
        // one question more and not to a silent overwrite.
        auto* prefs = preferenceSet();
        const bool confirm =
            prefs == nullptr || static_cast<bool>(prefs->get(PreferencesSet::confirmOverwritingPreset));
        auto* setup = core.getCurrentSetup();
        // No question is asked when the slot holds the very preset that the current setup names as
        // its source. Saving an edited preset back to its own place therefore goes through
        // directly, while any other filled slot needs consent if confirmation is on.
        const auto sourceId = setup != nullptr ? setup->getSourcePresetId() : juce::String();
        if (confirm && juce::String(userPresets.getPresetId(bankIndex, presetIndex)) != sourceId &&
            !askYesNo("Overwriting preset",
                      "You are overwriting this preset, its previous content will be lost. Continue?"))
            return;
        if (alive == nullptr)
            return;
        // Replaces the proposal from startingName, so overwriting a slot changes its content but
        // not its name.
        name = userPresets.getPresetName(bankIndex, presetIndex);
    }

    if (!core.savePreset(userPresets, bankIndex, presetIndex, name))
    {
        showMessage("Save preset", "The preset could not be saved");
        return;
    }
    // The callback is a member, so the pointer must be tested before it is read. A failed save has
    // already returned, which means the callback hears of successful saves only.
    if (alive != nullptr && onPresetSaved)
        onPresetSaved(bankIndex, presetIndex);
}

void PluginPresetManagerComponent::addPreset(int bankIndex, int atIndex)
{
    // Nothing is overwritten here, as the preset gets a slot of its own at atIndex. That is why a
    // name is asked for but no consent, unlike in savePreset.
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    juce::String name = startingName(atIndex);
    if (!askForName(name, NameMode::create, NameKind::preset, true) || alive == nullptr)
        return;

    // The new slot and its content in one transaction, so that a failure leaves no empty slot behind.
    if (!core.saveNewPreset(userPresets, bankIndex, atIndex, name))
    {
        showMessage("Add preset", "The preset could not be added");
        return;
    }
    if (alive != nullptr && onPresetSaved)
        onPresetSaved(bankIndex, atIndex);
}

void PluginPresetManagerComponent::loadPreset(int bankIndex, int presetIndex)
{
    // An empty slot is passed over before any question about unsaved changes, unless the panel is
    // set to load empty presets too.
    if (!loadsEmptyPresets && userPresets.isPresetEmpty(bankIndex, presetIndex))
        return;
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    // The question appears only if there are changes to lose and the core wants them confirmed.
    // Both tests come before the dialog, so a clean setup is replaced at once.
    if (core.isSetupDirty() && core.shouldConfirmLosingChanges() &&
        !askYesNo("Unsaved changes", "Loading a new preset will discard unsaved changes. Continue?"))
        return;
    if (alive == nullptr)
        return;

    // A failed result is shown as a warning and does not end the action: onPresetLoaded is called
    // after it as well, provided the panel still exists.
    if (const auto result = core.loadPreset(userPresets, bankIndex, presetIndex); result.failed())
        showMessage("Warning", result.getErrorMessage());
    if (alive != nullptr && onPresetLoaded)
        onPresetLoaded(bankIndex, presetIndex);
}

void PluginPresetManagerComponent::renamePreset(int bankIndex, int presetIndex)
{
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    juce::String name = userPresets.getPresetName(bankIndex, presetIndex);
    if (askForName(name, NameMode::rename, NameKind::preset, true) && alive != nullptr)
        userPresets.renamePreset(bankIndex, presetIndex, name, true);
}

void PluginPresetManagerComponent::clearPreset(int bankIndex, int presetIndex, bool askFirst)
{
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    if (askFirst &&
        !askYesNo("Clear preset", "Do you really want to clear this preset? This operation cannot be undone"))
        return;
    // Clearing empties the slot but keeps it, so the presets behind it hold their positions. This
    // is the form of removal that fits banks of a fixed size.
    if (alive != nullptr)
        userPresets.clearPreset(bankIndex, presetIndex, true);
}

void PluginPresetManagerComponent::deletePreset(int bankIndex, int presetIndex, bool askFirst)
{
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    if (askFirst &&
        !askYesNo("Delete preset", "Do you really want to delete this preset? This operation cannot be undone"))
        return;
    // The state of the database is tested after the question, because it can change while the
    // dialog is open. Fixed-size banks are turned away here too, since deleting would take a slot
    // from them.
    if (alive != nullptr && userPresets.isOpen() && userPresets.isWritable() && !hasFixedSizeBanks())
        userPresets.deletePresetAt(bankIndex, presetIndex, reloading, notifying);
}

// One entry point for both kinds of bank, so the row menu needs a single action whose label alone
// depends on the kind.
void PluginPresetManagerComponent::clearOrDeletePreset(int bankIndex, int presetIndex, bool askFirst)
{
    if (hasFixedSizeBanks())
        clearPreset(bankIndex, presetIndex, askFirst);
    else
        deletePreset(bankIndex, presetIndex, askFirst);
}

void PluginPresetManagerComponent::copyPreset(bool cut, int bankIndex, int presetIndex)
{
    // Copying or cutting an empty slot clears the clipboard, so that a following paste cannot
    // bring back some earlier content as if it had come from this slot.
    if (userPresets.isPresetEmpty(bankIndex, presetIndex))
    {
        UserDialogs::get().setClipboardText({});
        return;
    }
    const auto xml = userPresets.createPresetXml(bankIndex, presetIndex, false);
    // Without a copy on the clipboard a cut would lose the preset.
    if (xml == nullptr)
        return;
    UserDialogs::get().setClipboardText(xml->toString());
    if (!cut)
        return;
    // Makes the same choice as clearOrDeletePreset, but without a question, since the content is
    // on the clipboard by now.
    if (hasFixedSizeBanks())
        userPresets.clearPreset(bankIndex, presetIndex, true);
    else if (userPresets.isOpen() && userPresets.isWritable())
        userPresets.deletePresetAt(bankIndex, presetIndex, reloading, notifying);
}

void PluginPresetManagerComponent::pastePreset(int bankIndex, int presetIndex)
{
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    // In a fixed-size bank the pasted preset replaces the slot; elsewhere it gets a new one, which
    // is what !fixed tells storePresetFromXml. Consent is therefore needed only if the bank is
    // fixed and the slot is filled.
    const bool fixed = hasFixedSizeBanks();
    if (fixed && !userPresets.isPresetEmpty(bankIndex, presetIndex) &&
        !askYesNo("Replacing preset", "You are replacing this preset, its previous content will be lost. Continue?"))
        return;
    if (alive == nullptr)
        return;
    // The clipboard is read after the question, so what gets stored is its content at the moment
    // of consent.
    auto xml = parseText(UserDialogs::get().getClipboardText());
    if (xml == nullptr || !userPresets.storePresetFromXml(!fixed, bankIndex, presetIndex, std::move(xml), {}, true))
        showMessage("Invalid preset", "The clipboard content is not a valid preset for this product");
}

void PluginPresetManagerComponent::importPreset(int bankIndex, int presetIndex)
{
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    const auto file = chooseFile(false, "Choose file", "tpr", {});
    if (file == juce::File() || alive == nullptr)
        return;

    // The file is chosen before the question about replacing, so cancelling the file dialog spares
    // the user that question. Each of the two dialogs is followed by its own test of the pointer.
    const bool fixed = hasFixedSizeBanks();
    if (fixed && !userPresets.isPresetEmpty(bankIndex, presetIndex) &&
        !askYesNo("Replacing preset", "You are replacing this preset, its previous content will be lost. Continue?"))
        return;
    if (alive == nullptr)
        return;

    // The file's name without its extension goes along with the content, so "Lead.tpr" passes
    // "Lead"; a paste has no such name to give.
    auto xml = readForeignXmlFile(file).element;
    if (xml == nullptr || !userPresets.storePresetFromXml(!fixed, bankIndex, presetIndex, std::move(xml),
                                                          file.getFileNameWithoutExtension(), true))
        showMessage("Invalid preset", "The file does not contain a valid preset for this product");
    if (alive == nullptr)
        return;

    // presetRowOf takes no bank, so the bank row is selected before the preset's row is looked up.
    const int bank = bankIndex < 0 ? userPresets.getNumBanks() - 1 : bankIndex;
    if (const int row = bankRowOf(bank); row >= 0)
        selectBankRow(row);
    // A negative index stands for the end of the bank: with twelve presets after the import,
    // preset 11 is selected.
    const int preset = presetIndex < 0 ? userPresets.getNumPresets(bank) - 1 : presetIndex;
    if (const int row = presetRowOf(preset); row >= 0)
        selectPresetRow(row);
}

void PluginPresetManagerComponent::exportPreset(int bankIndex, int presetIndex, bool inlineXml)
{
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    const auto file =
        chooseFile(true, "Choose destination file", "tpr", userPresets.getPresetName(bankIndex, presetIndex));
    if (file == juce::File() || alive == nullptr)
        return;
    // A null result ends the export quietly, whereas exportBank reports it. As there, it is
    // settled before the question about an existing file.
    const auto xml = userPresets.createPresetXml(bankIndex, presetIndex, inlineXml);
    if (xml == nullptr)
        return; // an empty slot writes nothing
    if (file.existsAsFile() && !askYesNo("Export preset", "The file " + file.getFullPathName().quoted() +
                                                              " already exists. Do you want to replace it?"))
        return;
    writeExport(file, *xml, "Export preset");
}

// Menus

void PluginPresetManagerComponent::showBankBackgroundMenu()
{
    // The ids start at 1 because 0 is the result of a dismissed menu. firstFactory must stay the
    // highest, as each result from it on is read as a factory bank: 6 means factory bank 2.
    enum
    {
        paste = 1,
        import = 2,
        create = 3,
        firstFactory = 4
    };
    // Paste is offered for any text at all; whether it really is a bank shows only when pasteBank
    // tries to insert it.
    const bool hasText = UserDialogs::get().getClipboardText().isNotEmpty();
    auto menu = createMenu();
    addCreateBankItems(menu, create, firstFactory);
    menu.addItem(import, "Import from file");
    menu.addSeparator();
    menu.addItem(paste, "Paste", hasText);

    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    const int result = UserDialogs::get().showMenu(menu, menuOptions());
    if (alive == nullptr || result == 0)
        return;
    // The click hit no row, so there is no position to insert at, and each action gets -1 for the
    // end of the list.
    if (result == paste)
        pasteBank(-1);
    else if (result == import)
        importBank(-1);
    else if (result == create)
        createBank(-1);
    else if (result >= firstFactory)
        copyFactoryBank(-1, result - firstFactory);
}

void PluginPresetManagerComponent::showPresetBackgroundMenu()
{
    // The bank is read once before the menu opens, so the chosen action applies to it even if the
    // selection changes meanwhile. Without a current bank, or with fixed-size banks, no menu
    // appears, because both of its items add a preset to the bank.
    const int bank = presetModel->currentBank;
    if (bank < 0 || hasFixedSizeBanks())
        return;
    auto menu = createMenu();
    menu.addItem(2, "Import from file");
    menu.addSeparator();
    menu.addItem(1, "Paste", UserDialogs::get().getClipboardText().isNotEmpty());

    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    const int result = UserDialogs::get().showMenu(menu, menuOptions());
    if (alive == nullptr)
        return;
    // A dismissed menu gives 0, which matches neither test, so nothing happens.
    if (result == 1)
        pastePreset(bank, -1);
    else if (result == 2)
        importPreset(bank, -1);
}

namespace
{

// Item ids of the bank row menu; the factory banks follow from their first ids on.
enum BankRowItem
{
    renameBankItem = 1,
    createBankItem,
    deleteBankItem,
    copyBankItem,
    cutBankItem,
    pasteBankItem,
    importBankItem,
    exportBankItem,
    // The single items must stay below 100. Ids from 100 to 999 copy a factory bank and those from
    // 1000 on restore one, which leaves room for 900 banks in the copy range.
    firstFactoryCopyItem = 100,
    firstFactoryRestoreItem = 1000
};

} // namespace

// Only builds and opens the menu; performBankRowMenuItem interprets the result. The bank index and
// the Alt state are captured by value, so the action applies to the row and the key state from the
// moment of opening.
void PluginPresetManagerComponent::showBankRowMenu(int bankIndex, bool altHeld)
{
    const bool factory = hasFactoryBanks();
    auto menu = createMenu();
    menu.addItem(renameBankItem, "Rename");
    menu.addSeparator();
    addCreateBankItems(menu, createBankItem, firstFactoryCopyItem);
    menu.addItem(deleteBankItem, "Delete");
    if (factory)
    {
        juce::PopupMenu sub;
        for (int i = 0; i < factoryPresets->getNumBanks(); ++i)
            sub.addItem(firstFactoryRestoreItem + i, factoryPresets->getBankName(i), factoryPresets->isBankAllowed(i));
        menu.addSubMenu("Restore from factory bank...", sub);
    }
    menu.addSeparator();
    menu.addItem(copyBankItem, "Copy");
    menu.addItem(cutBankItem, "Cut");
    menu.addItem(pasteBankItem, "Paste", UserDialogs::get().getClipboardText().isNotEmpty());
    menu.addSeparator();
    menu.addItem(importBankItem, "Import from file");
    menu.addItem(exportBankItem, altHeld ? "Export to file (inline XML)" : "Export to file");

    // The menu does not block: the chosen action runs once it has closed, and only while the panel is still there.
    const juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    UserDialogs::get().showMenuAsync(menu, menuOptions(),
                                     [alive, bankIndex, altHeld](int chosen)
                                     {
                                         if (auto* panel = alive.getComponent())
                                             panel->performBankRowMenuItem(chosen, bankIndex, altHeld);
                                     });
}

void PluginPresetManagerComponent::performBankRowMenuItem(int itemId, int bankIndex, bool altHeld)
{
    if (itemId == 0)
        return;
    const bool enabled = isBankEnabled(bankIndex);
    // Rename, copy, cut, export and restore go through this check, and for a disabled bank they
    // call disabledBankActivated instead. Create, paste, import and the factory copy use the index
    // only as a place to insert, so they run regardless, and delete is open for disabled banks
    // too. The action is called before the function returns, so its captures by reference stay
    // valid.
    const auto ifEnabled = [this, bankIndex, enabled](auto action)
    {
        if (enabled)
            action();
        else
            disabledBankActivated(bankIndex);
    };
    // The order of the last two tests matters, because an id of 1000 or more would pass the copy
    // test as well. An id of 1002 restores factory bank 2, while 103 copies factory bank 3.
    if (itemId == renameBankItem)
        ifEnabled([&] { renameBank(bankIndex); });
    else if (itemId == createBankItem)
        createBank(bankIndex);
    else if (itemId == deleteBankItem)
        deleteBank(bankIndex, true);
    else if (itemId == copyBankItem)
        ifEnabled([&] { copyBank(false, bankIndex); });
    else if (itemId == cutBankItem)
        ifEnabled([&] { copyBank(true, bankIndex); });
    else if (itemId == pasteBankItem)
        pasteBank(bankIndex);
    else if (itemId == importBankItem)
        importBank(bankIndex);
    else if (itemId == exportBankItem)
        ifEnabled([&] { exportBank(bankIndex, altHeld); });
    else if (itemId >= firstFactoryRestoreItem)
        ifEnabled([&] { restoreFactoryBank(bankIndex, itemId - firstFactoryRestoreItem); });
    else if (itemId >= firstFactoryCopyItem)
        copyFactoryBank(bankIndex, itemId - firstFactoryCopyItem);
}

void PluginPresetManagerComponent::showPresetRowMenu(int bankIndex, int presetIndex, bool altHeld)
{
    // One entry per item, in menu order; an entry without text is a separator. The ids are the menu's results.
    struct Entry
    {
        int id = 0;
        juce::String text;
        bool enabled = true;
        std::function<void()> action;
    };
    // Its id of 0 can never be picked, as a result of 0 returns before the entries are searched.
    const Entry separator;

    // Governs the items that need content: rename, load, copy, cut and export are disabled for an
    // empty slot, while save and import stay available.
    const bool filled = !userPresets.isPresetEmpty(bankIndex, presetIndex);
    const bool fixed = hasFixedSizeBanks();
    const int b = bankIndex;
    const int p = presetIndex;
    std::vector<Entry> entries{
        {1, "Rename", filled, [this, b, p] { renamePreset(b, p); }},
        separator,
        {5, "Load", filled, [this, b, p] { loadPreset(b, p); }},
        {6, "Save", true, [this, b, p] { savePreset(b, p); }},
    };
    // Fixed-size banks clear a filled slot; banks of any size insert and delete presets.
    if (!fixed)
        entries.push_back({7, "Insert", true, [this, b, p] { addPreset(b, p); }});
    // In a fixed-size bank an empty slot has nothing to clear, so the item is disabled. In other
    // banks even an empty slot can be deleted, because the slot itself goes away.
    entries.push_back(
        {8, fixed ? "Clear" : "Delete", filled || !fixed, [this, b, p] { clearOrDeletePreset(b, p, true); }});
    entries.insert(
        entries.end(),
        {
            separator,
            {2, "Copy", filled, [this, b, p] { copyPreset(false, b, p); }},
            {3, "Cut", filled, [this, b, p] { copyPreset(true, b, p); }},
            {4, "Paste", UserDialogs::get().getClipboardText().isNotEmpty(), [this, b, p] { pastePreset(b, p); }},
            separator,
            {9, "Import from file", true, [this, b, p] { importPreset(b, p); }},
            {10, altHeld ? "Export to file (inline XML)" : "Export to file", filled,
             [this, b, p, altHeld] { exportPreset(b, p, altHeld); }},
        });

    auto menu = createMenu();
    for (const auto& entry : entries)
    {
        if (entry.text.isEmpty())
            menu.addSeparator();
        else
            menu.addItem(entry.id, entry.text, entry.enabled);
    }

    // This menu blocks until it is closed, unlike the bank row's, so the entries can stay local.
    // Their actions hold a plain pointer to the panel, which makes the test after the menu
    // necessary before one of them is called.
    juce::Component::SafePointer<PluginPresetManagerComponent> alive(this);
    const int result = UserDialogs::get().showMenu(menu, menuOptions());
    if (alive == nullptr || result == 0)
        return;
    for (const auto& entry : entries)
        if (entry.id == result && entry.action)
        {
            entry.action();
            return;
        }
}

} // namespace qx
