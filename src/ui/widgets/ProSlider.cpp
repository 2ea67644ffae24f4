/*
 * Extends the JUCE slider with snap points, a reset click, fine dragging, unbounded mouse movement
 * and an inverted direction. mouseDown() records where a drag began, and mouseDrag() feeds the
 * base slider positions shifted by an offset, so that the value holds still when the fine modifier
 * changes mid-drag. The base slider calls back into the proportion and snapping overrides, which
 * read the state that the mouse handlers left. Inversion lives in the two proportion methods
 * alone, so the drag arithmetic works in already mirrored proportions.
 */
#include "ui/widgets/ProSlider.h"

namespace qx
{

namespace
{

juce::MouseInputSource* firstMouseSource()
{
    return juce::Desktop::getInstance().getMouseSource(0);
}

} // namespace

ProSlider::ProSlider(const juce::String& name, const Options& options) : juce::Slider(name)
{
    setHitAreaToLookAndFeel();
    noSnapModifiers = options.noSnapModifiers;
    resetModifiers = options.resetModifiers;
    fineModifiers = options.fineModifiers;
    unboundedMouseDrag = options.unboundedMouseDrag;
    restoreMousePositionAfterDrag = options.restoreMousePositionAfterDrag;
    inverted = options.inverted;
    baseDragSensitivity = getMouseDragSensitivity();
    // The false argument stops modifier keys from switching the slider to velocity mode, which
    // leaves them free for snapping, reset and fine dragging.
    setVelocityModeParameters(1.0, 1, 0.0, false, juce::ModifierKeys::ctrlAltCommandModifiers);

    for (int i = options.properties.size(); --i >= 0;)
        getProperties().set(options.properties.getName(i), *options.properties.getVarPointerAt(i));

    setRange(options.minimum, options.maximum, options.interval);
    setSliderStyle(options.style);
    setIncDecButtonsMode(options.incDecButtonsMode);
    setSliderSnapsToMousePosition(options.snapsToMousePosition);
    setTextBoxStyle(options.textBoxPosition, options.textBoxReadOnly, options.textBoxWidth, options.textBoxHeight);
    if (options.lookAndFeel != nullptr)
        setLookAndFeel(options.lookAndFeel);
    for (const auto& [id, colour] : options.colours)
        setColour(id, colour);
    // Only stored here. mouseDrag() compares it with the slider's current sensitivity and applies
    // it on the first drag.
    if (options.dragSensitivity > 0)
        baseDragSensitivity = options.dragSensitivity;
}

void ProSlider::addSnapPoint(double value, double width)
{
    // The width is the full range, centred on the value: a point at 5 with width 2 catches values
    // from 4 to 6.
    snapPoints.add({value, value - width / 2.0, value + width / 2.0});
}

void ProSlider::setDefaultValue(double value)
{
    defaultValue = value;
    hasDefaultValue = true;
}

void ProSlider::mouseDown(const juce::MouseEvent& e)
{
    // Recorded before the base handler runs, since that may already move the value.
    mouseDownPosition = lastDragPosition = e.position;
    dragOffset = {};
    proportionOnMouseDown = valueToProportionOfLength(getValue());
    juce::Slider::mouseDown(e);
}

void ProSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    const int held = e.mods.getRawFlags();
    snappingSuspended = (held & noSnapModifiers) != 0;
    // JUCE's sensitivity is the number of pixels for the full range, so a larger number is slower:
    // 250 pixels become 2500 with the fine modifier held.
    const int sensitivity = (held & fineModifiers) != 0 ? baseDragSensitivity * 10 : baseDragSensitivity;
    if (sensitivity != getMouseDragSensitivity())
    {
        // lastDragPosition still holds the previous event's position here, the one that produced
        // the current value. It must not be updated before this call.
        keepValueAcrossSensitivityChange(getMouseDragSensitivity(), sensitivity);
        setMouseDragSensitivity(sensitivity);
    }
    lastDragPosition = e.position;
    juce::Slider::mouseDrag(e.withNewPosition(e.position + dragOffset));
}

std::optional<float> ProSlider::dragDistance(juce::Point<float> movement) const
{
    // The distance is in pixels, positive where the proportion grows; y is negated because it
    // increases downwards. No distance is given where the value does not follow from the travel
    // since the mouse went down, as in velocity mode or when a linear slider snaps to the mouse.
    if (getVelocityBasedMode())
        return std::nullopt;
    switch (getSliderStyle())
    {
    case RotaryHorizontalDrag:
        return movement.x;
    case RotaryVerticalDrag:
        return -movement.y;
    case RotaryHorizontalVerticalDrag:
        return movement.x - movement.y;
    case LinearHorizontal:
    case LinearBar:
        return getSliderSnapsToMousePosition() ? std::nullopt : std::optional(movement.x);
    case LinearVertical:
    case LinearBarVertical:
        return getSliderSnapsToMousePosition() ? std::nullopt : std::optional(-movement.y);
    default:
        return std::nullopt;
    }
}

// Pressing or releasing the fine modifier mid-drag would otherwise make JUCE measure the whole drag again at the new
// sensitivity, and the value would leap towards or away from where the drag began.
void ProSlider::keepValueAcrossSensitivityChange(int oldSensitivity, int newSensitivity)
{
    const auto travelled = dragDistance(lastDragPosition + dragOffset - mouseDownPosition);
    const auto moved = dragDistance(lastDragPosition - mouseDownPosition);
    if (!travelled.has_value() || !moved.has_value() || oldSensitivity <= 0)
        return;

    // Take a start at 0.3 and 50 pixels at sensitivity 250: the proportion reached is 0.5. At 2500
    // the shift becomes 0.2 * 2500 - 50 = 450, so the base slider sees 500 pixels, and 500 / 2500
    // is again 0.2.
    double reached = proportionOnMouseDown + static_cast<double>(*travelled) / oldSensitivity;
    // An endless rotary wraps, so 1.2 becomes 0.2. Other sliders stop at the ends, and travel
    // beyond an end is dropped.
    reached = isRotary() && !getRotaryParameters().stopAtEnd ? reached - std::floor(reached)
                                                             : juce::jlimit(0.0, 1.0, reached);
    // From here on the drag adds to the value reached, at the new sensitivity.
    const auto shift = static_cast<float>((reached - proportionOnMouseDown) * newSensitivity - *moved);
    // Picks a direction that dragDistance() counts as exactly +1: to the right where horizontal
    // movement counts, otherwise upwards.
    const auto unit = dragDistance({1.0f, 0.0f}).value_or(0.0f) != 0.0f ? juce::Point<float>(1.0f, 0.0f)
                                                                        : juce::Point<float>(0.0f, -1.0f);
    dragOffset = unit * shift;
}

void ProSlider::mouseUp(const juce::MouseEvent& e)
{
    if (isEnabled())
    {
        const int held = e.mods.getRawFlags();
        // Needs a click without a drag, a default value that was set, and a held reset modifier;
        // with no reset modifiers configured it never applies. The value is set before the base
        // handler finishes the gesture.
        if (hasDefaultValue && e.mouseWasClicked() && e.mods.isLeftButtonDown() && (held & resetModifiers) != 0)
            setValue(defaultValue, juce::sendNotificationSync);
        if (unboundedMouseDrag)
            if (auto* source = firstMouseSource())
                source->enableUnboundedMouseMovement(false, false);
    }
    juce::Slider::mouseUp(e);
}

void ProSlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Present only during the base call, which tells snapValue() that the change is a wheel step
    // and where it started.
    wheelStepStart = getValue();
    juce::Slider::mouseWheelMove(e, wheel);
    wheelStepStart.reset();
}

bool ProSlider::hitTest(int x, int y)
{
    // Both tests must accept the point, so the settable area can narrow the slider's own area but
    // not widen it.
    return juce::Slider::hitTest(x, y) && SettableHitArea::hitTest(x, y);
}

void ProSlider::startedDragging()
{
    juce::Slider::startedDragging();
    if (!unboundedMouseDrag)
        return;
    if (auto* source = firstMouseSource())
    {
        source->enableUnboundedMouseMovement(true, false);
        // Stored relative to the slider, so the pointer returns to the same spot on it even if the
        // slider has moved on screen meanwhile.
        dragStartPosition = getLocalPoint(nullptr, source->getScreenPosition());
    }
}

void ProSlider::stoppedDragging()
{
    juce::Slider::stoppedDragging();
    if (!unboundedMouseDrag)
        return;
    if (auto* source = firstMouseSource())
    {
        // Unbounded movement ends before the pointer is put back.
        source->enableUnboundedMouseMovement(false, false);
        if (restoreMousePositionAfterDrag)
            source->setScreenPosition(localPointToGlobal(dragStartPosition));
    }
}

double ProSlider::proportionOfLengthToValue(double proportion)
{
    // Must mirror exactly as valueToProportionOfLength() does. On an inverted linear range of 0 to
    // 10, the value 2 gives 0.8, and 0.8 has to lead back to 2.
    return juce::Slider::proportionOfLengthToValue(inverted ? 1.0 - proportion : proportion);
}

double ProSlider::valueToProportionOfLength(double value)
{
    const double proportion = juce::Slider::valueToProportionOfLength(value);
    return inverted ? 1.0 - proportion : proportion;
}

const ProSlider::SnapPoint* ProSlider::findSnapPoint(double value) const
{
    // The value is compared at float precision, and both edges count: a point at 0 with width 0.5
    // catches -0.25 and 0.25. Where ranges overlap, the point added first wins.
    const double f = static_cast<double>(static_cast<float>(value));
    for (const auto& point : snapPoints)
    {
        const bool inside = point.from.has_value() && point.to.has_value() && f > *point.from && f < *point.to;
        const bool onEdge = (point.from.has_value() && f == *point.from) || (point.to.has_value() && f == *point.to);
        if (inside || onEdge)
            return &point;
    }
    return nullptr;
}

double ProSlider::snapValue(double attemptedValue, DragMode dragMode)
{
    // The modifier suspends snapping for drags alone. Other changes still snap, whatever the last
    // drag left in the flag.
    if (snapPoints.isEmpty() || (dragMode != notDragging && snappingSuspended))
        return attemptedValue;
    // A wheel notch is smaller than a snap range: a step that starts inside one is left alone, or the wheel could
    // never leave the snap point.
    if (wheelStepStart.has_value() && findSnapPoint(*wheelStepStart) != nullptr)
        return attemptedValue;
    if (const auto* point = findSnapPoint(attemptedValue))
        return point->value;
    return attemptedValue;
}

} // namespace qx
