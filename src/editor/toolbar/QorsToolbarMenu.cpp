// The toolbar menu: version, manual, preferences, audio settings, folders, notes and the state on the clipboard.

#include "editor/QorsEditor.h"
#include "editor/toolbar/QorsToolbar.h"

#include "core/parameters/PluginCatalog.h"
#include "core/platform/DesktopLauncher.h"
#include "core/resources/PluginResources.h"
#include "core/standalone/PluginStandaloneWindow.h"
#include "core/util/ForeignXml.h"
#include "core/util/UserDialogs.h"
#include "ui/looks/QorsLookAndFeels.h"
#include "ui/looks/SnowWhiteTheme.h"

#include "ProductInfo.h"

namespace
{

// Builds the toolbar's main menu and carries out what is picked from it. createBurgerMenu stores
// an action under the id of each item, and popupBurgerMenu_ shows the menu and runs the action
// found under the chosen id. Copying and pasting turn the processor's binary state into XML text
// and back, and text is accepted for pasting only when it names an effect the catalog knows. Ids
// start at 1 because JUCE reports 0 for a menu closed without a choice.
enum MenuItem
{
    versionItem = 1,
    manualItem,
    preferencesItem,
    audioSettingsItem,
    revealUserDataItem,
    revealApplicationItem,
    addScribbleItem,
    copyStateItem,
    pasteStateItem,
    exportCurrentItem,
    exportAllItem,
    importItem
};

// Mode for applying a pasted state to the core; a processor other than the core is given the state
// without a mode.
constexpr int hostState = static_cast<int>(qx::StateMode::host);
const juce::Colour audioSettingsBackground{0xfff1f0ed};
constexpr float newScribbleHeight = 29.5f; // the "Normal" note size

// How a menu item shows: enabled and without a tick unless it says otherwise.
struct ItemState
{
    // Callers name just the field that differs: {.ticked = true} leaves the item enabled, and {}
    // gives a plain one.
    bool enabled = true;
    bool ticked = false;
};

} // namespace

QorsToolbar::MenuWithActions QorsToolbar::createBurgerMenu(bool optionHeld)
{
    MenuWithActions built;
    auto& menu = built.menu;
    menu.setLookAndFeel(&QorsPopupMenuLookAndFeel::getInstance());

    // Each action runs once the menu has closed, and only while the toolbar still exists.
    const juce::Component::SafePointer<QorsToolbar> self(this);
    // The helper may capture locals by reference because it is used only inside this method. The
    // action it stores lives longer, so that one captures by value. Without a target menu the item
    // goes into the main one.
    const auto add =
        [&](int id, const juce::String& text, ItemState state, auto&& action, juce::PopupMenu* into = nullptr)
    {
        (into != nullptr ? *into : menu).addItem(id, text, state.enabled, state.ticked);
        // The id is the key, so using one id twice would replace the earlier action and leave two
        // items doing the same thing.
        built.actions[id] = [self, action]
        {
            if (auto* toolbar = self.getComponent())
                action(*toolbar);
        };
    };

    add(versionItem, "Ver. " + core().getVersionDescription(optionHeld), {},
        [](QorsToolbar& t) { t.copyVersionToClipboard(); });
    // The item depends on a path having been set, not on the file being there; openManual checks
    // that when the item is picked.
    if (manualFile != juce::File())
        add(manualItem, "Manual", {}, [](QorsToolbar& t) { t.openManual(); });
    if (auto* preferences = editor.getPreferencesComponent())
        add(preferencesItem, "Preferences", {.ticked = preferences->isVisible()},
            [](QorsToolbar& t) { t.togglePreferences(); });
    add(audioSettingsItem, "Audio settings", {}, [](QorsToolbar& t) { t.showAudioSettings(); });
    if (optionHeld)
    {
        add(revealUserDataItem, "Reveal user data files", {},
            [](QorsToolbar&)
            {
                if (auto* resources = qx::PluginResources::getInstance())
                    qx::openFolder(resources->getUserDataFolder()).wasOk();
            });
        add(revealApplicationItem, "Reveal application folder", {},
            [](QorsToolbar&) {
                qx::openFolder(juce::File::getSpecialLocation(juce::File::currentApplicationFile).getParentDirectory())
                    .wasOk();
            });
    }
    // Greyed out while scribbles are not shown.
    add(addScribbleItem, "Add Scribble", {.enabled = editor.areScribblesShown()},
        [](QorsToolbar& t) { t.addScribble(); });
    menu.addSeparator();
    add(copyStateItem, "Copy current state", {}, [](QorsToolbar& t) { t.copyStateToClipboard(); });

    // The clipboard is read once, now; the item keeps what it found.
    std::shared_ptr<const juce::XmlElement> clipboardState = readStateFromClipboard();
    // The action dereferences without a test because the item is disabled, and so cannot be
    // chosen, when the clipboard gave nothing usable.
    add(pasteStateItem, "Paste current state", {.enabled = clipboardState != nullptr},
        [clipboardState](QorsToolbar& t) { t.pasteState(*clipboardState); });

    if (editor.getEditorOptions().importExportMenu)
    {
        menu.addSeparator();
        // Items of the submenu draw on the same ids and the same action map, so a choice made
        // there is handled like any other.
        juce::PopupMenu exportMenu;
        exportMenu.setLookAndFeel(&QorsPopupMenuLookAndFeel::getInstance());
        add(
            exportCurrentItem, "Current state", {}, [](QorsToolbar& t) { t.exportCurrentState(); }, &exportMenu);
        add(
            exportAllItem, "All presets", {}, [](QorsToolbar& t) { t.exportAllPresets(); }, &exportMenu);
        // Added only after it is filled, since the parent menu takes the submenu by value and
        // would miss later items.
        menu.addSubMenu("Export...", exportMenu);
        add(importItem, "Import preset(s)", {}, [](QorsToolbar& t) { t.importPresets(); });
    }
    return built;
}

void QorsToolbar::popupBurgerMenu_()
{
    // The key is read at the moment of opening; pressing or releasing it afterwards does not
    // change the menu.
    auto built = createBurgerMenu(juce::ModifierKeys::currentModifiers.isAltDown());
    // The actions move into the callback because built is gone by the time the user chooses.
    qx::UserDialogs::get().showMenuAsync(built.menu, juce::PopupMenu::Options().withTargetComponent(&menuButton),
                                         [actions = std::move(built.actions)](int chosen)
                                         {
                                             // Closing the menu without a choice gives 0, which
                                             // has no entry, so nothing runs.
                                             if (const auto found = actions.find(chosen); found != actions.end())
                                                 found->second();
                                         });
}

void QorsToolbar::copyVersionToClipboard()
{
    auto& dialogs = qx::UserDialogs::get();
    // Copies the long description, even when the menu item showed the short one.
    dialogs.setClipboardText(juce::String(qor::build::productName) + " " + core().getVersionDescription(true));
    dialogs.showAlert(qx::UserDialogs::Icon::none, "Copied to the clipboard",
                      "Version information has been copied to the clipboard", "OK", &editor);
}

void QorsToolbar::openManual()
{
    // A missing manual opens nothing.
    if (manualFile.existsAsFile())
        qx::openFile(manualFile).wasOk();
}

void QorsToolbar::togglePreferences()
{
    // Looked up again because the component may have changed since the menu was built.
    if (auto* preferences = editor.getPreferencesComponent())
    {
        preferences->setVisible(!preferences->isVisible());
        // False brings the panel forward without taking the keyboard focus.
        preferences->toFront(false);
    }
}

void QorsToolbar::showAudioSettings()
{
    // The search up the parents succeeds only inside the standalone window. In a plugin host it
    // finds nothing and the command does nothing.
    auto* window = findParentComponentOfClass<qx::PluginStandaloneWindow>();
    if (window == nullptr)
        return;
    // The colour is set before the dialog is opened.
    window->setAudioSettingsDialogColour(audioSettingsBackground);
    window->showAudioSettingsDialog(&editor, &qx::SnowWhiteTheme::getInstance());
}

void QorsToolbar::addScribble()
{
    // The note is placed at the middle of the content area: an area at 10, 20 measuring 400 by 300
    // gives 210, 170.
    const auto area = editor.getContentArea();
    core().addScribble("New scribble", {area.getX() + area.getWidth() / 2, area.getY() + area.getHeight() / 2}, true,
                       newScribbleHeight);
}

void QorsToolbar::copyStateToClipboard()
{
    auto* processor = core().getEffectiveProcessor();
    if (processor == nullptr)
        return;
    juce::MemoryBlock block;
    processor->getStateInformation(block);
    // The binary state is converted to readable XML. If it cannot be parsed, the clipboard keeps
    // what it had.
    if (const auto state = qx::parseForeignXmlBinary(block); state.wasOk())
        qx::UserDialogs::get().setClipboardText(state.element->toString());
}

// Returns null for text that is not XML, for a missing catalog and for an unknown effect; a null
// result is what disables the paste item.
std::unique_ptr<juce::XmlElement> QorsToolbar::readStateFromClipboard() const
{
    auto parsed = qx::parseForeignXml(qx::UserDialogs::get().getClipboardText());
    if (!parsed.wasOk())
        return nullptr;
    auto* resources = qx::PluginResources::getInstance();
    auto* catalog = resources != nullptr ? resources->getCatalog() : nullptr;
    auto* effectXml = parsed.element->getChildByName("effect");
    // The order matters: catalog and effectXml are tested before either is used.
    if (catalog == nullptr || effectXml == nullptr || !catalog->hasEffect(effectXml->getStringAttribute("id")))
        return nullptr;
    // The element is a member of parsed and not a local of its own, so it has to be moved out
    // explicitly.
    return std::move(parsed.element);
}

void QorsToolbar::pasteState(const juce::XmlElement& state)
{
    // Asked before anything is touched, so a refusal leaves the present state as it was.
    if (!confirmDiscardingChanges("Pasting a new state will discard unsaved changes. Continue?"))
        return;
    juce::MemoryBlock block;
    qx::writeXmlBinary(state, block);
    auto* processor = core().getEffectiveProcessor();
    if (processor == nullptr)
        return;
    // The effective processor can be a different object from the core. Its setStateInformation
    // returns no result, so there is nothing to report; the core's own call below does return one.
    if (processor != &core())
    {
        processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        return;
    }
    if (const auto result = core().setStateFromBinary(block.getData(), static_cast<int>(block.getSize()), hostState);
        result.failed())
        showMessageBox("Paste error", "The state on the clipboard could not be applied: " + result.getErrorMessage(),
                       "OK");
}
