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
    if (options.dragSensitivity > 0)
        baseDragSensitivity = options.dragSensitivity;
}

void ProSlider::addSnapPoint(double value, double width)
{
    snapPoints.add({value, value - width / 2.0, value + width / 2.0});
}

void ProSlider::setDefaultValue(double value)
{
    defaultValue = value;
    hasDefaultValue = true;
}

void ProSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    const int held = e.mods.getRawFlags();
    snappingSuspended = (held & noSnapModifiers) != 0;
    const int sensitivity = (held & fineModifiers) != 0 ? baseDragSensitivity * 10 : baseDragSensitivity;
    if (sensitivity != getMouseDragSensitivity())
        setMouseDragSensitivity(sensitivity);
    juce::Slider::mouseDrag(e);
}

void ProSlider::mouseUp(const juce::MouseEvent& e)
{
    if (isEnabled())
    {
        const int held = e.mods.getRawFlags();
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
    wheelStepStart = getValue();
    juce::Slider::mouseWheelMove(e, wheel);
    wheelStepStart.reset();
}

bool ProSlider::hitTest(int x, int y)
{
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
        source->enableUnboundedMouseMovement(false, false);
        if (restoreMousePositionAfterDrag)
            source->setScreenPosition(localPointToGlobal(dragStartPosition));
    }
}

double ProSlider::proportionOfLengthToValue(double proportion)
{
    return juce::Slider::proportionOfLengthToValue(inverted ? 1.0 - proportion : proportion);
}

double ProSlider::valueToProportionOfLength(double value)
{
    const double proportion = juce::Slider::valueToProportionOfLength(value);
    return inverted ? 1.0 - proportion : proportion;
}

const ProSlider::SnapPoint* ProSlider::findSnapPoint(double value) const
{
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
