#pragma once

#include "editor/panels/PanelControls.h"
#include "editor/panels/PreferencesSection.h"
#include "editor/QorsEditor.h"
#include "editor/toolbar/QorsToolbar.h"
#include "product/Ticker.h"

#include "core/processor/LambdaListener.h"
#include "ui/carers/PresetCarers.h"

#include <memory>

class Core;

// The product's editor: the toolbar's strip on top, then either the mid and side strips or the stereo/mono strip,
// and the master panel under them. The mode switch chooses the strips and the window's height follows.
class Editor : public QorsEditor, public tesk::Ticker::Listener
{
public:
    using KnobControl = ::KnobControl;
    using SwitchControl = ::SwitchControl;
    using ChannelStripPanel = PanelRecord;
    using MasterPanel = PanelRecord;
    using PreferenceToggle = ::PreferenceToggle;
    using PreferencesSection = ::PreferencesSection;

    // The strip on top that the toolbar takes.
    static constexpr int toolbarHeight = 40;

    explicit Editor(Core* core);
    ~Editor() override;

    void paint(juce::Graphics& g) override;

    juce::Rectangle<int> getContentArea() override;
    juce::Component* getPreferencesComponent() override;
    qx::box::Box& getScribbleBox() override;
    void refreshAfterStateApplied(int mode) override;
    // Once the content is open: the notes, and in the first editor of the process the new-version check.
    void startupFinished() override;

    // Every 20 ms: the meters and LEDs follow the processor's readings.
    void tick(tesk::Ticker*) override { refreshMeters(); }
    void refreshMeters();

    // For tests and the toolbar: the panels as built.
    [[nodiscard]] const ChannelStripPanel& getMidStrip() const { return midStrip; }
    [[nodiscard]] const ChannelStripPanel& getSideStrip() const { return sideStrip; }
    [[nodiscard]] const ChannelStripPanel& getStereoStrip() const { return stereoStrip; }
    [[nodiscard]] const MasterPanel& getMasterPanel() const { return masterPanel; }
    [[nodiscard]] const PreferencesSection& getPreferencesSection() const { return preferences; }
    [[nodiscard]] QorsToolbar& getToolbar() const { return *toolbar; }

    // The product's number for the web service.
    static constexpr int productCode = 3016;

private:
    // Puts the panel at its bounds, painting its background at the panel's origin.
    void placePanel(PanelRecord& record, Panel panel, juce::Rectangle<int> bounds);
    void switchLayout();
    [[nodiscard]] int inputChannelCount();

    Core& core;
    std::unique_ptr<QorsToolbar> toolbar;
    PreferencesSection preferences;
    ChannelStripPanel midStrip;
    ChannelStripPanel sideStrip;
    ChannelStripPanel stereoStrip;
    MasterPanel masterPanel;
    std::unique_ptr<qx::LambdaParameterCarer> modeCarer;
    std::unique_ptr<qx::PluginCore::LambdaListener> busLayoutListener;
};

// Makes the product core build this editor, after the graphic asset check, for every window it opens.
void installProductEditor();
