#pragma once

#include "core/util/SettableHitArea.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <optional>

namespace qx
{

// The kit's knob: a JUCE slider with snap ranges, a fine-drag modifier, a reset click, unbounded dragging with the
// pointer put back afterwards, and an inverted mapping.
class ProSlider : public juce::Slider, public SettableHitArea
{
public:
    struct SnapPoint
    {
        double value = 0.0;
        std::optional<double> from;
        std::optional<double> to;
    };

    struct Options
    {
        double minimum = 0.0, maximum = 1.0, interval = 0.0;
        juce::Slider::SliderStyle style = juce::Slider::RotaryVerticalDrag;
        juce::Slider::IncDecButtonMode incDecButtonsMode = juce::Slider::incDecButtonsNotDraggable;
        bool unboundedMouseDrag = false;
        bool restoreMousePositionAfterDrag = false;
        bool snapsToMousePosition = false;
        bool inverted = false;
        int resetModifiers = 0;  // juce::ModifierKeys flags
        int noSnapModifiers = 0; // juce::ModifierKeys flags
        int fineModifiers = 0;   // juce::ModifierKeys flags
        int dragSensitivity = 0; // pixels for a full-range drag; 0 keeps JUCE's
        juce::Slider::TextEntryBoxPosition textBoxPosition = juce::Slider::NoTextBox;
        bool textBoxReadOnly = true;
        int textBoxWidth = 0, textBoxHeight = 0;
        juce::LookAndFeel* lookAndFeel = nullptr;
        std::map<int, juce::Colour> colours;
        juce::NamedValueSet properties;
    };

    ProSlider(const juce::String& name, const Options& options);

    void addSnapPoint(double value, double width);
    const juce::Array<SnapPoint>& getSnapPoints() const { return snapPoints; }
    void setDefaultValue(double value);
    void setHasDefaultValue(bool has) { hasDefaultValue = has; }
    double getDefaultValue() const { return defaultValue; }
    bool getHasDefaultValue() const { return hasDefaultValue; }
    int getBaseDragSensitivity() const { return baseDragSensitivity; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest(int x, int y) override;
    void startedDragging() override;
    void stoppedDragging() override;
    double proportionOfLengthToValue(double proportion) override;
    double valueToProportionOfLength(double value) override;
    double snapValue(double attemptedValue, DragMode dragMode) override;

private:
    const SnapPoint* findSnapPoint(double value) const;
    // How far along the drag a mouse movement goes, in pixels, for the styles whose drag runs by the sensitivity;
    // none for the others.
    std::optional<float> dragDistance(juce::Point<float> movement) const;
    void keepValueAcrossSensitivityChange(int oldSensitivity, int newSensitivity);

    juce::Array<SnapPoint> snapPoints;
    bool snappingSuspended = false;
    int noSnapModifiers = 0;
    double defaultValue = 0.0;
    bool hasDefaultValue = false;
    int resetModifiers = 0;
    int fineModifiers = 0;
    int baseDragSensitivity = 0;
    bool unboundedMouseDrag = false;
    bool restoreMousePositionAfterDrag = false;
    juce::Point<float> dragStartPosition;
    // JUCE measures a drag from the press at the sensitivity of the moment; the positions it is given are shifted,
    // so that a change of sensitivity during the drag carries on from the value reached.
    juce::Point<float> mouseDownPosition, lastDragPosition, dragOffset;
    double proportionOnMouseDown = 0.0;
    bool inverted = false;
    // Set while a wheel step runs, to the value it started from.
    std::optional<double> wheelStepStart;
};

} // namespace qx
