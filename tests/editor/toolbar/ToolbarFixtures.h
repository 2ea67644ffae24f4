/*
 * Runs a real QorsToolbar inside a small editor and lets tests drive it by button name and menu
 * text, without mouse events. A click calls the button's handler and then pumps the message loop,
 * during which the scripted dialogs pick a menu entry or give the prepared answers. Tests then
 * look at what the toolbar worked on: the user preset database, the core's current setup and the
 * record of questions asked. The database is emptied before each test and the editor is built by
 * openToolbar, so presets can be stored before or after the toolbar first sees them.
 */
#pragma once

#include "../EditorFixtures.h"

#include "core/platform/DesktopLauncher.h"
#include "core/presets/PresetManager.h"
#include "core/util/UserDialogs.h"
#include "editor/toolbar/QorsToolbar.h"
#include "product/Resources.h"

#include <vector>

namespace qor::test
{

// The toolbar on a small editor of the product line, with a preferences component to show and hide.
class ToolbarEditor : public NotesEditor
{
public:
    static constexpr int width = 1030;

    explicit ToolbarEditor(QorsCore* shown, const Options& toolbarOptions) : NotesEditor(shown, toolbarOptions)
    {
        setSize(width, 300);
        toolbar = std::make_unique<QorsToolbar>(*this);
        toolbar->setBounds(0, 0, width, toolbarHeight);
        addAndMakeVisible(*toolbar);
        // Added without being made visible, so the preferences start hidden and their menu entry
        // starts unticked.
        addChildComponent(preferences);
    }

    // The toolbar refers to this editor and is its child, so it goes first, while the editor and
    // the preferences are still whole.
    ~ToolbarEditor() override { toolbar.reset(); }

    juce::Component* getPreferencesComponent() override { return &preferences; }

    juce::Component preferences;
    std::unique_ptr<QorsToolbar> toolbar;
};

struct MenuEntry
{
    juce::String text; // a sub-menu's items are "Sub/Item"
    int id = 0;
    bool enabled = false;
    bool ticked = false;
};

// Flattens a menu depth first and in menu order. A sub-menu gives no entry of its own, its text
// becomes the prefix of its items: "Current state" under "Export..." comes out as
// "Export.../Current state". A separator is a bare "-" with id 0 and not enabled, also inside a
// sub-menu.
inline std::vector<MenuEntry> entriesOf(const juce::PopupMenu& menu, const juce::String& prefix = {})
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            entries.push_back({"-"});
        else if (item.subMenu != nullptr)
            for (auto& entry : entriesOf(*item.subMenu, prefix + item.text + "/"))
                entries.push_back(entry);
        else
            entries.push_back({prefix + item.text, item.itemID, item.isEnabled, item.isTicked});
    }
    return entries;
}

inline juce::StringArray textsOf(const std::vector<MenuEntry>& entries)
{
    juce::StringArray texts;
    for (const auto& entry : entries)
        texts.add(entry.text);
    return texts;
}

// Gives the first entry with exactly this text, or null. The pointer goes into the vector passed
// in, so with a temporary vector it must be used within the same expression.
inline const MenuEntry* findEntry(const std::vector<MenuEntry>& entries, const juce::String& text)
{
    for (const auto& entry : entries)
        if (entry.text == text)
            return &entry;
    return nullptr;
}

// Notes the targets in the order of the calls and reports success, so nothing is opened on the
// machine that runs the tests.
struct RecordingLauncher : qx::DesktopLauncher
{
    juce::Result launch(const juce::String& target) override
    {
        launched.add(target);
        return juce::Result::ok();
    }
    juce::StringArray launched;
};

// Holds the Alt key down, as the window system would report it, for its lifetime.
struct AltHeld
{
    AltHeld() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier); }
    // Sets no modifiers at all rather than those from before. The state is global to the process
    // and would otherwise reach the next test.
    ~AltHeld() { juce::ModifierKeys::currentModifiers = {}; }
};

struct ToolbarTest : EditorTest
{
    void SetUp() override
    {
        EditorTest::SetUp();
        // A fatal failure in the base class returns only from its own function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        db = qx::PluginResources::getInstance()->getUserPresetManager();
        ASSERT_NE(db, nullptr);
        // Deletes from the front until no bank is left. The assertion also ends the loop, which
        // would not stop by itself if a deletion failed.
        while (db->getNumBanks() > 0)
            ASSERT_TRUE(db->deleteBank(0, false));
    }

    void TearDown() override
    {
        // The editor was built on the base fixture's core, so it goes before the base class tears
        // down.
        toolbarEditor.reset();
        EditorTest::TearDown();
    }

    // Builds a new editor and toolbar and lets the opening finish. The manual is just a path here,
    // a test that wants it to exist has to write it.
    QorsToolbar& openToolbar(bool multiBank = false)
    {
        QorsEditor::Options options;
        options.presetNameWidth = 320;
        options.manualFile = environment.home.getChildFile("Manual.pdf");
        options.multiBankPresets = multiBank;
        options.importExportMenu = true;
        options.undoRedoButtons = true;
        toolbarEditor = std::make_unique<ToolbarEditor>(core.get(), options);
        pumpOpening();
        return *toolbarEditor->toolbar;
    }

    [[nodiscard]] QorsToolbar& toolbar() const { return *toolbarEditor->toolbar; }

    // Looks among the toolbar's direct children and gives null if none has the name, which is how
    // a test sees that a button was left out.
    [[nodiscard]] juce::Component* child(const juce::String& name) const
    {
        for (auto* c : toolbar().getChildren())
            if (c->getName() == name)
                return c;
        return nullptr;
    }

    [[nodiscard]] juce::Button& button(const juce::String& name) const
    {
        auto* found = dynamic_cast<juce::Button*>(child(name));
        // Also reached when the name belongs to a child that is no button. The exception fails the
        // test instead of going on with a null pointer.
        if (found == nullptr)
            throw std::runtime_error(("no button " + name).toStdString());
        return *found;
    }

    // The toolbar's response to a click, as the button hands it on.
    void click(const juce::String& name)
    {
        auto& clicked = button(name);
        if (clicked.onClick)
            clicked.onClick();
        else
            toolbar().buttonClicked(&clicked);
        settle();
    }

    // Lets the asynchronous menu and choosers answer.
    static void settle()
    {
        // Several short rounds, because one answer may post the next message, as when a menu
        // choice opens a chooser.
        for (int i = 0; i < 4; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }

    // The entries of the menu that the button opens (the menu is then dismissed).
    std::vector<MenuEntry> menuOf(const juce::String& buttonName)
    {
        std::vector<MenuEntry> seen;
        dialogs.menuHandler = [&](const juce::PopupMenu& menu)
        {
            seen = entriesOf(menu);
            // Zero is what a menu returns when it is dismissed, so no action runs.
            return 0;
        };
        click(buttonName);
        // The handler refers to a local variable, so it must be gone before this method returns.
        dialogs.menuHandler = nullptr;
        return seen;
    }

    std::vector<MenuEntry> presetMenu() { return menuOf("openMenuButton"); }
    std::vector<MenuEntry> burgerMenu() { return menuOf("burger menu"); }

    // Opens the menu of the button and chooses the entry by its text.
    void choose(const juce::String& buttonName, const juce::String& text)
    {
        bool found = false;
        dialogs.menuHandler = [&](const juce::PopupMenu& menu)
        {
            const auto entries = entriesOf(menu);
            const auto* entry = findEntry(entries, text);
            // A disabled entry counts as not found. The menu is then dismissed and the test fails
            // below, as it does if no menu opened.
            found = entry != nullptr && entry->enabled;
            return found ? entry->id : 0;
        };
        click(buttonName);
        dialogs.menuHandler = nullptr;
        EXPECT_TRUE(found) << "no enabled entry " << text;
    }

    // Appends a preset made from the core's present state, first adding banks until the index
    // exists. Bank 2 in an empty database gives "Presets", "Bank", "Bank". The core keeps the trim
    // set here, so a test that needs another value must set or load it afterwards.
    void storePreset(int bank, const juce::String& name, float outTrim = 0.5f)
    {
        while (db->getNumBanks() <= bank)
            ASSERT_TRUE(db->insertBank(-1, db->getNumBanks() == 0 ? "Presets" : "Bank", {}, false));
        setParameter("master_out_trim", outTrim);
        qx::PresetData data;
        data.name = name;
        data.productName = db->getProductName();
        core->getStateInformation(data.content, 1);
        ASSERT_TRUE(db->storePreset(true, bank, -1, data, true));
    }

    void setParameter(const juce::String& name, float normalised)
    {
        core->setParameterNormalised(qx::ParameterAddress(name), normalised, true);
    }

    [[nodiscard]] float parameter(const juce::String& name) const
    {
        auto* setup = core->getCurrentSetup();
        return setup->getParameterNormalised(qx::ParameterAddress(name));
    }

    // Names in slot order, not in menu order. An empty slot shows as "<empty>", so one left behind
    // breaks a comparison.
    [[nodiscard]] juce::StringArray presetNames(int bank = 0) const
    {
        juce::StringArray names;
        for (int p = 0; p < db->getNumPresets(bank); ++p)
            names.add(db->isPresetEmpty(bank, p) ? "<empty>" : db->getPresetName(bank, p));
        return names;
    }

    [[nodiscard]] static juce::MemoryBlock contentOf(const juce::File& file)
    {
        juce::MemoryBlock content;
        file.loadFileAsData(content);
        return content;
    }

    [[nodiscard]] juce::String sourceName() const { return core->getCurrentSetup()->getSourcePresetName(); }

    // Text questions and plain ones stand in this one list, in the order asked. The text questions
    // are also in dialogs.textQuestions.
    [[nodiscard]] juce::StringArray questionTitles() const
    {
        juce::StringArray titles;
        for (const auto& q : dialogs.questions)
            titles.add(q.title);
        return titles;
    }

    // Needs at least one question to have been asked.
    [[nodiscard]] const qx::UserDialogs::Question& lastQuestion() const { return dialogs.questions.back(); }

    void reopenUserDatabase(bool writable)
    {
        db->closePresetDatabase(true);
        ASSERT_TRUE(db->openPresetDatabase(writable, true));
    }

    // An answer is the index of the button, so 0 is "Yes" and 1 is "No". A name question with no
    // text prepared counts as cancelled.
    qx::ScriptedDialogs dialogs;
    // Taken from PluginResources in SetUp and not owned here.
    qx::PresetManager* db = nullptr;
    std::unique_ptr<ToolbarEditor> toolbarEditor;
};

} // namespace qor::test
