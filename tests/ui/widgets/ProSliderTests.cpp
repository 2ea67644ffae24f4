/*
 * Checks what the slider adds to juce::Slider: snap points, modifiers for fine dragging, for no
 * snapping and for reset, an inverted length, and wheel steps that get past snap points. Most
 * tests call the mouse handlers directly with made-up events, so down, drag and up must come in
 * that order. Drag distances are given as fractions of the base sensitivity, which is the number
 * of pixels for the full range, so the expected values do not depend on its actual size.
 */
#include "ui/widgets/ProSlider.h"

#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

using juce::ModifierKeys;

namespace
{

// Leaves the limits at their defaults, 0 to 1 in these tests, and gives each function its own
// modifier so that a test can trigger one without the others.
qx::ProSlider::Options unitRange()
{
    qx::ProSlider::Options options;
    options.style = juce::Slider::RotaryVerticalDrag;
    options.resetModifiers = ModifierKeys::commandModifier;
    options.noSnapModifiers = ModifierKeys::shiftModifier;
    options.fineModifiers = ModifierKeys::altModifier;
    return options;
}

// Drags from (50, 100) to (50, 100 - pixels) with the given modifiers held.
void drag(qx::ProSlider& slider, float pixels, int modifiers = 0)
{
    using fixtures::mouseEvent;
    const juce::Point<float> start{50.0f, 100.0f};
    const int left = ModifierKeys::leftButtonModifier;
    slider.mouseDown(mouseEvent(slider, start, left | modifiers, start, false));
    slider.mouseDrag(mouseEvent(slider, start.translated(0.0f, -pixels), left | modifiers, start, true));
    // Released where the drag ended, so that letting go adds no further movement.
    slider.mouseUp(mouseEvent(slider, start.translated(0.0f, -pixels), left | modifiers, start, true));
}

// Press and release fall on the same point with no drag event between them, which is what
// separates a click from a drag for the reset.
void click(qx::ProSlider& slider, int modifiers)
{
    using fixtures::mouseEvent;
    const juce::Point<float> at{50.0f, 50.0f};
    const int left = ModifierKeys::leftButtonModifier;
    slider.mouseDown(mouseEvent(slider, at, left | modifiers, at, false));
    slider.mouseUp(mouseEvent(slider, at, left | modifiers, at, false));
}

} // namespace

TEST(ProSlider, SnapRangesPullValuesOntoTheirPoint)
{
    qx::ProSlider slider("knob", unitRange());
    // The second number is the full width of the range: 0.04 around 0.5 reaches from 0.48 to 0.52,
    // so 0.485 snaps and 0.47 does not.
    slider.addSnapPoint(0.5, 0.04);
    slider.addSnapPoint(0.25, 0.25); // bounds 0.125 and 0.375, exact in single precision
    slider.addSnapPoint(0.3, 0.2);   // overlaps the one before, which wins

    // 0.125 and 0.375 lie exactly on the bounds and still snap, while 0.1249 is just outside. 0.36
    // lies in both overlapping ranges and goes to 0.25, which was added first; 0.39 is only in the
    // range from 0.2 to 0.4 and goes to 0.3.
    const std::pair<double, double> cases[] = {
        {0.485, 0.5},  {0.47, 0.47}, {0.53, 0.53}, {0.5, 0.5},       {0.125, 0.25},
        {0.375, 0.25}, {0.36, 0.25}, {0.39, 0.3},  {0.1249, 0.1249}, {0.9, 0.9},
    };
    for (const auto& [attempted, snapped] : cases)
        EXPECT_DOUBLE_EQ(slider.snapValue(attempted, juce::Slider::notDragging), snapped) << attempted;
}

TEST(ProSlider, ANoSnapModifierSuspendsSnappingWhileDragging)
{
    qx::ProSlider slider("knob", unitRange());
    slider.setSize(100, 100);
    slider.addSnapPoint(0.5, 0.2);
    const int fullDrag = slider.getBaseDragSensitivity();

    // 0.45 of a full drag gives 0.45, which lies in the snap range from 0.4 to 0.6 and so ends on
    // 0.5.
    drag(slider, 0.45f * static_cast<float>(fullDrag));
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.5);

    // A drag starts from the current value, so the slider goes back to 0 to make the second drag
    // comparable with the first.
    slider.setValue(0.0);
    drag(slider, 0.45f * static_cast<float>(fullDrag), ModifierKeys::shiftModifier);
    EXPECT_NEAR(slider.getValue(), 0.45, 1e-6);

    // Typed values are not drags and still snap.
    EXPECT_DOUBLE_EQ(slider.snapValue(0.45, juce::Slider::notDragging), 0.5);
}

TEST(ProSlider, TheFineModifierMakesDraggingTenTimesFiner)
{
    qx::ProSlider slider("knob", unitRange());
    slider.setSize(100, 100);
    const int fullDrag = slider.getBaseDragSensitivity();

    drag(slider, 0.1f * static_cast<float>(fullDrag));
    EXPECT_NEAR(slider.getValue(), 0.1, 1e-6);

    slider.setValue(0.0);
    drag(slider, 0.1f * static_cast<float>(fullDrag), ModifierKeys::altModifier);
    EXPECT_NEAR(slider.getValue(), 0.01, 1e-6);
    // Sensitivity counts pixels for the full range, so a larger number means a finer drag: a tenth
    // of the base distance now moves the value by 0.01 instead of 0.1.
    EXPECT_EQ(slider.getMouseDragSensitivity(), fullDrag * 10);

    // The next drag event without the modifier goes back to the base sensitivity.
    drag(slider, 1.0f);
    EXPECT_EQ(slider.getMouseDragSensitivity(), fullDrag);

    auto options = unitRange();
    options.dragSensitivity = 40;
    EXPECT_EQ(qx::ProSlider("fixed", options).getBaseDragSensitivity(), 40);
}

TEST(ProSlider, TheFineModifierChangedMidDragCarriesOnFromTheValueReached)
{
    using fixtures::mouseEvent;
    const int left = ModifierKeys::leftButtonModifier;
    const int fine = ModifierKeys::altModifier;

    // Each style moves the pointer along its own drag direction: up for vertical drags, right for horizontal ones.
    for (const auto& [style, direction] : {std::pair{juce::Slider::RotaryVerticalDrag, juce::Point<float>(0, -1)},
                                           {juce::Slider::RotaryHorizontalDrag, juce::Point<float>(1, 0)},
                                           {juce::Slider::LinearVertical, juce::Point<float>(0, -1)}})
    {
        auto options = unitRange();
        options.style = style;
        qx::ProSlider slider("knob", options);
        slider.setSize(100, 100);
        const auto full = static_cast<float>(slider.getBaseDragSensitivity());
        const juce::Point<float> start{50.0f, 50.0f};
        // Positions are counted from where the drag began, as in a real drag. If a modifier change
        // applied to the whole distance, the value at 0.6 would jump to 0.06 instead of going on
        // from 0.4 to 0.42.
        const auto at = [&](float pixels) { return start + direction * pixels; };

        slider.mouseDown(mouseEvent(slider, start, left, start, false));
        slider.mouseDrag(mouseEvent(slider, at(0.4f * full), left, start, true));
        EXPECT_NEAR(slider.getValue(), 0.4, 1e-6) << style;

        // A further fifth of the base drag with the fine modifier adds a tenth of that.
        slider.mouseDrag(mouseEvent(slider, at(0.6f * full), left | fine, start, true));
        EXPECT_NEAR(slider.getValue(), 0.4 + 0.02, 1e-6) << style << ": pressing the modifier";

        // Released again, the next fifth counts in full.
        slider.mouseDrag(mouseEvent(slider, at(0.8f * full), left, start, true));
        EXPECT_NEAR(slider.getValue(), 0.42 + 0.2, 1e-6) << style << ": releasing it";

        // Past the end and back: the value turns at the end rather than where the pointer went.
        slider.mouseDrag(mouseEvent(slider, at(2.0f * full), left, start, true));
        // From 0.62 at position 0.8, the move to 2.0 would add up to 1.82 without the limit, and a
        // small step back would leave the value stuck at 1. Counting from the end instead gives 1
        // - 0.1 / 10 = 0.99.
        slider.mouseDrag(mouseEvent(slider, at(1.9f * full), left | fine, start, true));
        EXPECT_NEAR(slider.getValue(), 1.0 - 0.01, 1e-6) << style << ": from the end";
        slider.mouseUp(mouseEvent(slider, at(1.9f * full), left | fine, start, true));
    }
}

TEST(ProSlider, OnlyAModifierClickResetsToTheDefault)
{
    qx::ProSlider slider("knob", unitRange());
    slider.setSize(100, 100);
    slider.setValue(0.8);

    click(slider, ModifierKeys::commandModifier);
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.8) << "no default value yet";

    slider.setDefaultValue(0.3);
    click(slider, 0);
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.8) << "a plain click never resets";

    // The value moves with the drag even though the reset modifier is held; only a release without
    // a drag resets.
    drag(slider, 10.0f, ModifierKeys::commandModifier);
    EXPECT_NE(slider.getValue(), 0.3) << "a drag does not reset";

    click(slider, ModifierKeys::commandModifier);
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.3);
}

TEST(ProSlider, InvertedRunsTheLengthTheOtherWay)
{
    auto options = unitRange();
    options.style = juce::Slider::LinearVertical;
    options.inverted = true;
    qx::ProSlider slider("fader", options);
    // Both conversions mirror the length, p becoming 1 - p. They have to do so together to stay
    // each other's inverse, or the thumb would not sit where the pointer put it.
    EXPECT_DOUBLE_EQ(slider.valueToProportionOfLength(0.0), 1.0);
    EXPECT_DOUBLE_EQ(slider.valueToProportionOfLength(0.25), 0.75);
    EXPECT_DOUBLE_EQ(slider.proportionOfLengthToValue(1.0), 0.0);
    EXPECT_DOUBLE_EQ(slider.proportionOfLengthToValue(0.25), 0.75);
}

TEST(ProSlider, TheWheelCrossesSnapPoints)
{
    // Two snap points that reach 0.0625 across, as on a shelf-frequency knob, and wheel notches smaller than that.
    qx::ProSlider slider("knob", unitRange());
    slider.setSize(100, 100);
    slider.addSnapPoint(0.25, 0.0625);
    slider.addSnapPoint(0.75, 0.0625);
    slider.setValue(0.0);

    juce::MouseWheelDetails notch{};
    notch.deltaY = 0.2f;
    auto when = juce::Time::getCurrentTime();
    std::vector<double> values;
    // The step limit lets a slider caught on a snap point fail the checks below instead of looping
    // forever.
    for (int step = 0; step < 200 && slider.getValue() < 1.0; ++step)
    {
        // Each event needs its own time, as juce::Slider ignores a wheel event with the same time
        // stamp as the one before.
        when = when + juce::RelativeTime::milliseconds(50);
        slider.mouseWheelMove(fixtures::mouseEvent(slider, {50, 50}, 0, {50, 50}, false, when), notch);
        values.push_back(slider.getValue());
    }

    ASSERT_GE(values.size(), 2u);
    const double firstStep = values[0];
    EXPECT_GT(firstStep, 0.0);
    EXPECT_LT(firstStep, 0.0625) << "a notch is smaller than a snap range";
    EXPECT_DOUBLE_EQ(slider.getValue(), 1.0) << "the wheel reaches the end";
    // The range around 0.25 reaches from 0.21875 to 0.28125, so the next notch can still land
    // inside it. Snapping again there would pull the value back to 0.25 each time, and the wheel
    // would never get out.
    EXPECT_EQ(std::count(values.begin(), values.end(), 0.25), 1) << "entering a range snaps once";
    EXPECT_EQ(std::count(values.begin(), values.end(), 0.75), 1);

    // And back down through both.
    for (int step = 0; step < 200 && slider.getValue() > 0.0; ++step)
    {
        when = when + juce::RelativeTime::milliseconds(50);
        notch.deltaY = -0.2f;
        slider.mouseWheelMove(fixtures::mouseEvent(slider, {50, 50}, 0, {50, 50}, false, when), notch);
    }
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.0);
}

TEST(ProSlider, WheelEventsFromTheWindowCrossSnapPoints)
{
    if (!fixtures::hasDisplay())
        GTEST_SKIP() << "needs a display";

    qx::ProSlider slider("knob", unitRange());
    slider.addSnapPoint(0.25, 0.0625);
    slider.addSnapPoint(0.75, 0.0625);
    fixtures::OnScreen screen(slider, 60, 60);
    // Runs the same crossing through the window's own event handling, where the test does not set
    // the time stamps itself.
    for (int step = 0; step < 200 && slider.getValue() < 1.0; ++step)
        screen.wheel({30, 30}, 0.2f);
    EXPECT_DOUBLE_EQ(slider.getValue(), 1.0);
}

TEST(ProSlider, OptionsAreApplied)
{
    auto options = unitRange();
    options.minimum = -10.0;
    options.maximum = 10.0;
    options.interval = 0.5;
    options.colours[juce::Slider::thumbColourId] = juce::Colours::pink;
    options.properties.set("row", 7);
    qx::ProSlider slider("gain", options);
    EXPECT_EQ(slider.getName(), "gain");
    EXPECT_EQ(slider.getRange(), juce::Range<double>(-10.0, 10.0));
    EXPECT_DOUBLE_EQ(slider.getInterval(), 0.5);
    EXPECT_EQ(slider.findColour(juce::Slider::thumbColourId), juce::Colours::pink);
    EXPECT_EQ(static_cast<int>(slider.getProperties()["row"]), 7);
    // By default JUCE lets ctrl, alt or command switch a drag to velocity mode, which would clash
    // with the modifiers this slider uses for its own functions.
    EXPECT_FALSE(slider.getVelocityModeIsSwappable());
}
