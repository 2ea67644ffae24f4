#pragma once

#include "core/parameters/ParameterAddress.h"
#include "core/processor/PluginCore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qx
{

class Parameter;

// Binds one widget to the processor core both ways: the core's notifications refresh the widget, and the user's
// actions on it become parameter changes, gestures and undo steps. A carer registers with its core for its whole
// life; it does not own its widget and goes before it.
class PluginWidgetCarer : public PluginCore::Listener
{
public:
    explicit PluginWidgetCarer(PluginCore* coreToWatch);
    ~PluginWidgetCarer() override;

    PluginWidgetCarer(const PluginWidgetCarer&) = delete;
    PluginWidgetCarer& operator=(const PluginWidgetCarer&) = delete;

    virtual void refresh() { updateWidget(); }

protected:
    // Pushes the core's state into the widget.
    virtual void updateWidget() = 0;

    PluginCore* const core;
};

// A carer of one parameter of the current set-up. An empty parameter name leaves it unbound: it then ignores the
// user and the core. The parameter is looked up on every use, since a state load may replace the set-up.
class SingleParameterWidgetCarer : public PluginWidgetCarer
{
public:
    SingleParameterWidgetCarer(PluginCore* coreToWatch, const ParameterAddress& boundAddress);

    void stateApplied(PluginCore*, int mode) override;
    using PluginWidgetCarer::parameterChanged;
    void parameterChanged(PluginCore*, const ParameterAddress& changed) override;
    using PluginWidgetCarer::auxiliaryParameterEvent;
    void auxiliaryParameterEvent(PluginCore*, const ParameterAddress& changed) override;

    // Re-reads the bound parameter, after its description changed.
    virtual void reloadParameter() { refresh(); }

    [[nodiscard]] const ParameterAddress& getAddress() const { return address; }
    [[nodiscard]] bool isBound() const { return address.parameterName.isNotEmpty(); }

    bool refreshOnStateApplied = true;

protected:
    // The bound parameter in the current set-up; null when unbound or when the set-up has no such parameter.
    [[nodiscard]] Parameter* findParameter() const;
    [[nodiscard]] bool matches(const ParameterAddress& other) const { return isBound() && other == address; }
    // One undo step named after the parameter, unless the core already takes one per gesture.
    void takeUndoSnapshot();

    const ParameterAddress address;
};

// Opens a gesture while an enabled button is held, and closes it with an undo step at the release. The button's own
// mouse handling (and with it the click) runs before a mouse listener's, so the step holds the new value.
class ParameterButtonCarerBase : public SingleParameterWidgetCarer,
                                 public juce::MouseListener,
                                 public juce::Button::Listener
{
public:
    ParameterButtonCarerBase(PluginCore* coreToWatch, const ParameterAddress& boundAddress, juce::Button* caredButton);
    ~ParameterButtonCarerBase() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void buttonClicked(juce::Button*) override {}

protected:
    juce::Button* const button;
    bool gestureOpen = false;
};

// A toggle for a bool parameter, or for a list of exactly two items (item 1 is on).
class ParameterSwitchCarer : public ParameterButtonCarerBase
{
public:
    ParameterSwitchCarer(PluginCore* coreToWatch, const ParameterAddress& boundAddress, juce::Button* caredButton);

    void buttonClicked(juce::Button*) override;

    bool inverted = false;

protected:
    void updateWidget() override;
};

// Shows the parameter's value text; optionally only while an edit gesture is open on it.
class ParameterDisplayCarer : public SingleParameterWidgetCarer
{
public:
    ParameterDisplayCarer(PluginCore* coreToWatch, const ParameterAddress& boundAddress, juce::Label* caredLabel);

    void parameterGestureBegan(PluginCore*, const ParameterAddress& a) override;
    void parameterGestureEnded(PluginCore*, const ParameterAddress& a) override;
    void setVisibleOnlyWhileEditing(bool onlyWhileEditing);

    [[nodiscard]] int getOpenGestures() const { return openGestures; }

    bool includeUnit = true;

protected:
    void updateWidget() override;

private:
    void showWhileEditing();

    juce::Label* const label;
    bool visibleOnlyWhileEditing = false;
    int openGestures = 0;
};

// Keeps a slider's range step, default value and value in step with the parameter. A drag is one gesture and the
// release one undo step; a run of wheel steps becomes one undo step once it pauses, the mouse is pressed or leaves.
class ParameterSliderCarer : public SingleParameterWidgetCarer,
                             public juce::Slider::Listener,
                             public juce::MouseListener,
                             private juce::Timer
{
public:
    static constexpr int wheelSnapshotDelayMs = 1500;

    ParameterSliderCarer(PluginCore* coreToWatch, const ParameterAddress& boundAddress, juce::Slider* caredSlider);
    ~ParameterSliderCarer() override;

    using SingleParameterWidgetCarer::auxiliaryParameterEvent;
    void auxiliaryParameterEvent(PluginCore*, const ParameterAddress& changed) override;
    void reloadParameter() override;
    // Takes the parameter's step and default into the slider, keeping the range that the owner set.
    void syncSlider();

    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;

    void mouseDown(const juce::MouseEvent&) override { flushWheelSnapshot(); }
    void mouseUp(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override { flushWheelSnapshot(); }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override;

    [[nodiscard]] bool isWheelSnapshotPending() const { return wheelSnapshotPending; }

    bool inverted = false;
    // Between the slider's value and the normalised value; empty means the identity.
    std::function<float(double)> sliderToNormalised;
    std::function<double(float)> normalisedToSlider;

protected:
    void updateWidget() override;

private:
    void timerCallback() override { flushWheelSnapshot(); }
    void flushWheelSnapshot();

    juce::Slider* const slider;
    bool wheelSnapshotPending = false;
};

// Enables an undo (or redo) button while there is a step to take, and takes it when clicked.
class UndoRedoButtonCarer : public PluginWidgetCarer, public juce::Button::Listener
{
public:
    enum Kind
    {
        undo = 0,
        redo = 1,
    };

    UndoRedoButtonCarer(PluginCore* coreToWatch, juce::Button* caredButton, int undoOrRedo);
    ~UndoRedoButtonCarer() override;

    void undoHistoryChanged(PluginCore*) override { refresh(); }
    void stateApplied(PluginCore*, int) override { refresh(); }
    void buttonClicked(juce::Button*) override;

protected:
    void updateWidget() override;

private:
    juce::Button* const button;
    const int kind;
};

} // namespace qx
