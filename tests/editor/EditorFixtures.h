#pragma once

#include "core/presets/PresetManager.h"
#include "core/resources/PluginResources.h"
#include "editor/assets/GuiAssets.h"
#include "editor/QorsEditor.h"
#include "product/ProductTestEnvironment.h"
#include "product/QorsSetup.h"
#include "product/Resources.h"
#include "support/JuceFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace qor::test
{

// The smallest product editor: the line's base on the installed note archive, with a 40-point strip on top that
// notes stay out of, as the product's toolbar is.
class NotesEditor : public QorsEditor
{
public:
    static constexpr int toolbarHeight = 40;

    explicit NotesEditor(QorsCore* shown, const Options& toolbarOptions = {}) : QorsEditor(shown, toolbarOptions)
    {
        setSize(800, 500);
    }

    qx::box::Box& getScribbleBox() override { return scribbleBox(); }
    juce::Rectangle<int> getContentArea() override { return getLocalBounds().withTrimmedTop(toolbarHeight); }
};

// The product's core on a user folder of its own, with the installed artwork checked.
struct EditorTest : testing::Test
{
    void SetUp() override
    {
        core = environment.createCore();
        ASSERT_NE(core, nullptr);
        ASSERT_TRUE(checkGuiAssets());
        preferences = qx::PluginResources::getInstance()->getPreferences();
        ASSERT_NE(preferences, nullptr);
    }

    void TearDown() override
    {
        editor.reset();
        core.reset();
    }

    // An editor as the shell opens it: built, then its opening update run.
    NotesEditor& openEditor(const QorsEditor::Options& options = {})
    {
        editor = std::make_unique<NotesEditor>(core.get(), options);
        pumpOpening();
        return *editor;
    }

    // The opening update is asynchronous; one round of the message loop delivers it.
    static void pumpOpening() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

    void setPreference(int id, const juce::var& value) { preferences->set(id, value, false, true); }

    [[nodiscard]] QorsSetup& setup() const { return *dynamic_cast<QorsSetup*>(core->getCurrentSetup()); }
    [[nodiscard]] const ScribbleData& note(int id) const { return *setup().getScribble(id); }

    ProductEnvironment environment;
    std::unique_ptr<Core> core;
    qx::PreferencesSet* preferences = nullptr;
    std::unique_ptr<NotesEditor> editor;
};

// Looks at the database after every insertion or change of a preset: what it holds then is what a kill at that
// moment would leave.
struct EmptySlotWatch : qx::PresetManager::Listener
{
    void presetInserted(qx::PresetManager* manager, int bank, int) override { look(*manager, bank); }
    void presetChanged(qx::PresetManager* manager, int bank, int) override { look(*manager, bank); }
    void look(qx::PresetManager& manager, int bank)
    {
        ++changes;
        for (int p = 0; p < manager.getNumPresets(bank); ++p)
            emptySeen = emptySeen || manager.isPresetEmpty(bank, p);
    }
    int changes = 0;
    bool emptySeen = false;
};

} // namespace qor::test
