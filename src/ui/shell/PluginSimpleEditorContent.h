#pragma once

#include "core/processor/PluginCore.h"
#include "ui/widgets/LambdaAdapters.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

class PresetManager;

// A base of the product's editor content: it listens to the core, and once the editor is built it checks the
// preset databases and tells the user what is wrong with them.
class PluginSimpleEditorContent : public PluginCore::Listener
{
public:
    struct Options
    {
        // Kept for the product line; nothing in this program reads it.
        bool reserved = false;
        // Copy the factory banks that are newer than the user database into it when the editor opens.
        bool importFactoryBanks = false;
    };

    PluginSimpleEditorContent(PluginCore* coreToWatch, const Options& options);
    ~PluginSimpleEditorContent() override;

    PluginSimpleEditorContent(const PluginSimpleEditorContent&) = delete;
    PluginSimpleEditorContent& operator=(const PluginSimpleEditorContent&) = delete;

    void stateApplied(PluginCore*, int mode) override;

    // Called once, at the end of the start-up check.
    virtual void startupFinished() {}
    virtual void refreshAfterStateApplied(int /*mode*/) {}

    [[nodiscard]] PluginCore* getCore() const { return core; }
    [[nodiscard]] const Options& getOptions() const { return options; }

    // What the start-up check found wrong with a database, as the user is told.
    [[nodiscard]] static juce::String describeMissingFactoryDatabase(const juce::File& file);
    // Moves a damaged user database aside and says where it went; otherwise only says why it is not open.
    [[nodiscard]] static juce::String handleUnopenedUserDatabase(const PresetManager& user, juce::File& fileToShow);

    // The two database alerts show once per process; tests start afresh.
    static void resetAlertsShownForTesting();

private:
    void runStartupCheck();
    [[nodiscard]] juce::Component* getAssociatedComponent();

    PluginCore* const core;
    const Options options;
    LambdaAsyncUpdater startupUpdater;
    int newFactoryBanks = 0;
};

} // namespace qx
