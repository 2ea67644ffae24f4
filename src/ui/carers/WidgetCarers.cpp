/*
 * Ties buttons, labels and sliders to the core's parameters and undo history. A user's action
 * reaches the core through a widget listener; the core's notifications lead back to updateWidget,
 * which sets values with dontSendNotification so that they do not return to the core as new edits.
 * Parameters are looked up by address at each use, because the setup or the parameter can be
 * absent. Carers register with the core, and most also with their widget, and unregister on
 * destruction, so both must outlive them.
 */
#include "ui/carers/WidgetCarers.h"

#include "core/parameters/Parameter.h"
#include "core/processor/PluginSetup.h"
#include "ui/widgets/ProSlider.h"

namespace qx
{

namespace
{

bool isBoolKind(int type)
{
    return type == ParameterType::plainBool || type == ParameterType::engineBool;
}

bool isDiscreteKind(int type)
{
    // This range test relies on the order of the enumerators: a type inserted between discrete and
    // engineList counts as discrete.
    return type >= ParameterType::discrete && type <= ParameterType::engineList;
}

// A list of two items reads as a switch; with more it is no switch at all.
bool isTwoStateList(const Parameter& parameter)
{
    return isDiscreteKind(parameter.getType()) && parameter.getNumSteps() == 2;
}

// The slider step between the values of a parameter of `steps` values; a single value has no step to take.
double stepInterval(double minimum, double maximum, int steps)
{
    // Divides by the gaps, not the values: 5 values over 0 to 1 lie 1 / 4 = 0.25 apart. The guard
    // also avoids dividing by zero for a single value.
    return steps > 1 ? (maximum - minimum) / (steps - 1) : 0.0;
}

} // namespace

//==============================================================================
PluginWidgetCarer::PluginWidgetCarer(PluginCore* coreToWatch) : core(coreToWatch)
{
    core->addListener(this);
}

PluginWidgetCarer::~PluginWidgetCarer()
{
    core->removeListener(this);
}

//==============================================================================
SingleParameterWidgetCarer::SingleParameterWidgetCarer(PluginCore* coreToWatch, const ParameterAddress& boundAddress)
    : PluginWidgetCarer(coreToWatch)
    , address(boundAddress)
{
}

// Returns null when the carer is unbound, when the core has no setup, or when the setup lacks the
// parameter, so callers must test the result. They fetch it again each time instead of keeping the
// pointer across a change of setup.
Parameter* SingleParameterWidgetCarer::findParameter() const
{
    if (!isBound())
        return nullptr;
    auto* setup = core->getCurrentSetup();
    return setup != nullptr ? setup->findParameter(address, false) : nullptr;
}

void SingleParameterWidgetCarer::stateApplied(PluginCore*, int)
{
    if (refreshOnStateApplied && findParameter() != nullptr)
        refresh();
}

void SingleParameterWidgetCarer::parameterChanged(PluginCore*, const ParameterAddress& changed)
{
    if (matches(changed))
        refresh();
}

void SingleParameterWidgetCarer::auxiliaryParameterEvent(PluginCore*, const ParameterAddress& changed)
{
    if (matches(changed))
        refresh();
}

void SingleParameterWidgetCarer::takeUndoSnapshot()
{
    // A core that takes a snapshot for each gesture needs none from here; a second one would add
    // another undo step for the same edit.
    if (core->takesUndoSnapshotPerGesture())
        return;
    const auto* parameter = findParameter();
    // The address supplies the snapshot's name when the parameter cannot be found.
    core->pushUndoSnapshot(parameter != nullptr ? parameter->getName() : address.parameterName);
}

//==============================================================================
ParameterButtonCarerBase::ParameterButtonCarerBase(PluginCore* coreToWatch, const ParameterAddress& boundAddress,
                                                   juce::Button* caredButton)
    : SingleParameterWidgetCarer(coreToWatch, boundAddress)
    , button(caredButton)
{
    button->addListener(this);
    // The button listener reports clicks, while the mouse listener adds the press and release that
    // bracket a gesture. Passing false leaves out events from child components.
    button->addMouseListener(this, false);
}

ParameterButtonCarerBase::~ParameterButtonCarerBase()
{
    button->removeMouseListener(this);
    button->removeListener(this);
}

void ParameterButtonCarerBase::mouseDown(const juce::MouseEvent&)
{
    if (!button->isEnabled() || !isBound())
        return;
    core->beginParameterGesture(address, true);
    // Records that this press opened a gesture, so that mouseUp closes only what was opened. A
    // press on a disabled button leaves its release without effect, and a button disabled during
    // the press still gets its gesture closed.
    gestureOpen = true;
}

void ParameterButtonCarerBase::mouseUp(const juce::MouseEvent&)
{
    if (!gestureOpen)
        return;
    // Cleared before the binding is tested, so that losing the binding during a press does not
    // leave the flag set for a later release.
    gestureOpen = false;
    if (!isBound())
        return;
    // JUCE runs the button's own mouseUp before its mouse listeners, so a click on release has
    // already passed through buttonClicked when the gesture ends and the snapshot follows.
    core->endParameterGesture(address, true);
    takeUndoSnapshot();
}

//==============================================================================
ParameterSwitchCarer::ParameterSwitchCarer(PluginCore* coreToWatch, const ParameterAddress& boundAddress,
                                           juce::Button* caredButton)
    : ParameterButtonCarerBase(coreToWatch, boundAddress, caredButton)
{
}

// A parameter that is neither a bool nor a list of exactly two items leaves the button untouched;
// buttonClicked ignores the same kinds.
void ParameterSwitchCarer::updateWidget()
{
    const auto* parameter = findParameter();
    if (parameter == nullptr)
        return;
    bool state = false;
    if (isBoolKind(parameter->getType()))
        state = parameter->getBoolValue();
    else if (isTwoStateList(*parameter))
        state = parameter->getIndex() != 0;
    else
        return;
    // Comparing with inverted flips the state only when inverted is set: true becomes off and
    // false becomes on. The same comparison in buttonClicked undoes it, so both directions must
    // change together.
    button->setToggleState(state != inverted, juce::dontSendNotification);
}

void ParameterSwitchCarer::buttonClicked(juce::Button*)
{
    const auto* parameter = findParameter();
    if (parameter == nullptr)
        return;
    const bool on = button->getToggleState() != inverted;
    // The core's notification refreshes every carer of the parameter, this one included.
    if (isBoolKind(parameter->getType()))
        core->setParameterBool(address, on, true, nullptr);
    else if (isTwoStateList(*parameter))
        core->setParameterIndex(address, on ? 1 : 0, true, nullptr);
}

//==============================================================================
ParameterDisplayCarer::ParameterDisplayCarer(PluginCore* coreToWatch, const ParameterAddress& boundAddress,
                                             juce::Label* caredLabel)
    : SingleParameterWidgetCarer(coreToWatch, boundAddress)
    , label(caredLabel)
{
}

void ParameterDisplayCarer::updateWidget()
{
    if (const auto* parameter = findParameter())
        label->setText(parameter->getValueText(includeUnit), juce::dontSendNotification);
}

// Gestures are counted by address alone, bound or not.
void ParameterDisplayCarer::parameterGestureBegan(PluginCore*, const ParameterAddress& a)
{
    if (a != address)
        return;
    // A count, not a flag, because gestures can overlap: two beginnings and one end leave 1, and
    // the label stays visible. It is kept even while the visibility option is off, so that
    // switching the option on during a gesture shows the label at once.
    ++openGestures;
    if (visibleOnlyWhileEditing)
        showWhileEditing();
}

void ParameterDisplayCarer::parameterGestureEnded(PluginCore*, const ParameterAddress& a)
{
    if (a != address)
        return;
    // An end without its beginning (a gesture opened before this carer existed) must not hide the next one.
    openGestures = juce::jmax(0, openGestures - 1);
    if (visibleOnlyWhileEditing)
        showWhileEditing();
}

void ParameterDisplayCarer::setVisibleOnlyWhileEditing(bool onlyWhileEditing)
{
    visibleOnlyWhileEditing = onlyWhileEditing;
    if (visibleOnlyWhileEditing)
        showWhileEditing();
}

void ParameterDisplayCarer::showWhileEditing()
{
    const bool visible = openGestures > 0;
    label->setVisible(visible);
    // Passing false raises the label without taking keyboard focus from the control being edited.
    if (visible)
        label->toFront(false);
}

//==============================================================================
ParameterSliderCarer::ParameterSliderCarer(PluginCore* coreToWatch, const ParameterAddress& boundAddress,
                                           juce::Slider* caredSlider)
    : SingleParameterWidgetCarer(coreToWatch, boundAddress)
    , slider(caredSlider)
{
    syncSlider();
    slider->addListener(this);
    slider->addMouseListener(this, false);
}

ParameterSliderCarer::~ParameterSliderCarer()
{
    // A pending wheel step is dropped: the carer goes with its editor.
    stopTimer();
    slider->removeMouseListener(this);
    slider->removeListener(this);
}

// Takes the step and default from the parameter but keeps the slider's own minimum and maximum. A
// step of 0 means continuous movement in JUCE. An unbound slider becomes continuous and loses its
// default, while a bound one whose parameter is not found stays as it was.
void ParameterSliderCarer::syncSlider()
{
    const double minimum = slider->getMinimum();
    const double maximum = slider->getMaximum();
    auto* proSlider = dynamic_cast<ProSlider*>(slider);
    if (!isBound())
    {
        slider->setRange(minimum, maximum, 0);
        if (proSlider != nullptr)
            proSlider->setHasDefaultValue(false);
        return;
    }
    const auto* parameter = findParameter();
    if (parameter == nullptr)
        return;

    const int type = parameter->getType();
    if (isBoolKind(type) || isDiscreteKind(type))
        slider->setRange(minimum, maximum, stepInterval(minimum, maximum, parameter->getNumSteps()));
    else if (type == ParameterType::engineContinuous || type == ParameterType::plainFloat)
        slider->setRange(minimum, maximum, 0);
    else if (type == ParameterType::compound)
        slider->setRange(minimum, maximum,
                         parameter->isStepped() ? stepInterval(minimum, maximum, parameter->getNumSteps()) : 0.0);

    if (proSlider != nullptr)
    {
        const double normalisedDefault = parameter->getDefaultNormalisedValue();
        // The default is mirrored for an inverted slider: 0.25 becomes 0.75.
        proSlider->setDefaultValue(inverted ? 1.0 - normalisedDefault : normalisedDefault);
    }
}

void ParameterSliderCarer::updateWidget()
{
    const auto* parameter = findParameter();
    if (parameter == nullptr)
        return;
    const float normalised = parameter->getNormalisedValue();
    // Maps first and mirrors second; sliderValueChanged mirrors first and maps second, so each
    // undoes the other if the two mapping functions are inverses. The mirror assumes a slider
    // running from 0 to 1: a mapped 0.2 is shown at 0.8, and 0.8 is read back as 0.2.
    double value = normalisedToSlider ? normalisedToSlider(normalised) : static_cast<double>(normalised);
    if (inverted)
        value = 1.0 - value;
    slider->setValue(value, juce::dontSendNotification);
}

void ParameterSliderCarer::auxiliaryParameterEvent(PluginCore*, const ParameterAddress& changed)
{
    if (!matches(changed))
        return;
    // Unlike the base class, which only refreshes, this also reads the step and default again, so
    // an event that altered them reaches the slider.
    refresh();
    syncSlider();
}

void ParameterSliderCarer::reloadParameter()
{
    refresh();
    syncSlider();
}

void ParameterSliderCarer::sliderValueChanged(juce::Slider*)
{
    if (!isBound())
        return;
    double value = slider->getValue();
    if (inverted)
        value = 1.0 - value;
    const float normalised = sliderToNormalised ? sliderToNormalised(value) : static_cast<float>(value);
    core->setParameterNormalised(address, normalised, true, nullptr);
}

void ParameterSliderCarer::sliderDragStarted(juce::Slider*)
{
    if (isBound())
        core->beginParameterGesture(address, true);
}

void ParameterSliderCarer::sliderDragEnded(juce::Slider*)
{
    if (isBound())
        core->endParameterGesture(address, true);
}

// JUCE runs the slider's own mouseUp before this one, so a finished drag has already reported
// sliderDragEnded when the snapshot is requested.
void ParameterSliderCarer::mouseUp(const juce::MouseEvent&)
{
    if (isBound())
        takeUndoSnapshot();
}

void ParameterSliderCarer::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // An event without movement on either axis must not cause a snapshot.
    if (wheel.deltaX == 0.0f && wheel.deltaY == 0.0f)
        return;
    wheelSnapshotPending = true;
    // A wheel has no release to mark the end of an edit, so each event restarts the countdown and
    // a run of quick steps leaves one pending snapshot instead of many.
    startTimer(wheelSnapshotDelayMs);
}

void ParameterSliderCarer::flushWheelSnapshot()
{
    // Makes the call harmless when no wheel step is waiting, and a repeated call takes no second
    // snapshot.
    if (!wheelSnapshotPending)
        return;
    stopTimer();
    // Cleared even when the carer is unbound, so that a step made under one binding is not
    // recorded later under another.
    wheelSnapshotPending = false;
    if (isBound())
        takeUndoSnapshot();
}

//==============================================================================
UndoRedoButtonCarer::UndoRedoButtonCarer(PluginCore* coreToWatch, juce::Button* caredButton, int undoOrRedo)
    : PluginWidgetCarer(coreToWatch)
    , button(caredButton)
    , kind(undoOrRedo)
{
    button->addListener(this);
}

UndoRedoButtonCarer::~UndoRedoButtonCarer()
{
    button->removeListener(this);
}

void UndoRedoButtonCarer::updateWidget()
{
    const auto& history = core->getUndoHistory();
    // Any kind other than undo counts as redo, here and in buttonClicked, so the enabled state and
    // the action agree.
    button->setEnabled(kind == undo ? history.canUndo() : history.canRedo());
}

void UndoRedoButtonCarer::buttonClicked(juce::Button*)
{
    // At either end of the history there is nothing to do; the core's notifications refresh both buttons.
    if (kind == undo)
        core->undo();
    else
        core->redo();
}

} // namespace qx
