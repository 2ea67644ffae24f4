#pragma once

// The knobs, switches, meters and LEDs of the editor's panels, built from the rows of the panel layout table and
// bound to the core's parameters through carers.

#include "editor/assets/PanelLayout.h"

#include "core/resources/ScaledImage.h"
#include "ui/box/SpriteComponent.h"
#include "ui/carers/WidgetCarers.h"
#include "ui/widgets/SmallWidgets.h"

#include <array>
#include <memory>
#include <vector>

// One knob with its value label. Members are released in reverse order, so each carer goes before its widget.
struct KnobControl
{
    std::unique_ptr<qx::box::WithBoxHitTest<qx::ProSlider>> knob;
    std::unique_ptr<qx::ParameterSliderCarer> carer;
    std::unique_ptr<juce::Label> valueLabel;
    std::unique_ptr<qx::ParameterDisplayCarer> valueCarer;

    // Carers go before their widgets.
    void release();
};

struct SwitchControl
{
    std::unique_ptr<qx::box::WithBoxHitTest<qx::RichTextButton>> button;
    std::unique_ptr<qx::ParameterSwitchCarer> carer;

    void release();
};

// A panel: its background, the component that paints it and carries the controls, and the controls in table order.
// The master panel has no drive LED and no gain-reduction meter.
struct PanelRecord
{
    qx::ScaledImage background;
    tesk::WithLambdaPaint<juce::Component> panel;
    std::vector<KnobControl> knobs;
    std::vector<SwitchControl> switches;
    std::unique_ptr<qx::box::SpriteComponent> driveLed;
    std::unique_ptr<qx::box::SpriteComponent> levelMeter1;
    std::unique_ptr<qx::box::SpriteComponent> levelMeter2;
    std::unique_ptr<qx::box::SpriteComponent> gainReductionMeter;

    // The sprite that a meter or LED row of the layout table stands for; null for knobs and switches.
    [[nodiscard]] qx::box::SpriteComponent* spriteFor(ControlKind kind) const;

    // Draws the background at the point. Where a point takes one device pixel or less, it draws a copy averaged
    // down to one pixel a point: resampling the finer image by four would make the lettering sparkle at 50 %.
    void paintBackground(juce::Graphics& g, PanelPoint at);

private:
    qx::ScaledImage reducedBackground;
    juce::Image reducedFrom;
};

// Each output pixel is the mean of a block of factor by factor pixels.
[[nodiscard]] juce::Image averagedDown(const juce::Image& image, int factor);

constexpr std::size_t countOf(std::span<const ControlRow> rows, ControlKind kind)
{
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [kind](const ControlRow& row) { return row.kind == kind; }));
}

// The looks of the knob and switch archives, one per archive, made on first use and shared by every editor of the
// process. Their frames are decoded in the background after the first one is drawn and are never purged.
class ControlLooks
{
public:
    static ControlLooks& getInstance();

    [[nodiscard]] qx::box::KnobLaF& knobLook(GuiAsset asset) const;
    [[nodiscard]] qx::box::SwitchLaF& switchLook(GuiAsset asset) const;

private:
    ControlLooks();

    std::array<std::unique_ptr<qx::box::LookAndFeelBase>, guiAssetCount> looks;
};

// Builds one knob on the panel at the top-left position, with its carer and its value label, which shows only
// while the parameter is being edited.
void addParameterKnob(qx::PluginCore& core, KnobControl& control, juce::Component& panel, const juce::String& id,
                      juce::Point<int> topLeft, qx::box::KnobLaF& look);
void addParameterSwitch(qx::PluginCore& core, SwitchControl& control, juce::Component& panel, const juce::String& id,
                        juce::Point<int> topLeft, qx::box::SwitchLaF& look);

// Builds every control of the panel's table rows on the record's panel, in row order (back to front).
void buildPanelControls(qx::PluginCore& core, Panel panel, PanelRecord& record);
