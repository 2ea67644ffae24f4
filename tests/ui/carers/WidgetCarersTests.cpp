/*
 * Binds real widgets to a real core and checks both directions: user input must reach the
 * parameter and the undo history, and core changes must reach the widget. The first fixture puts a
 * panel on screen and drives it with simulated mouse and wheel events, counting history entries
 * after each action. The second needs no display; it builds single carers on a core and checks
 * ranges, inversion, switches, gesture counting and detachment. In both, carers are declared after
 * the widgets they point to, so they are destroyed first.
 */
#include "ui/carers/WidgetCarers.h"

#include "core/TestProduct.h"
#include "ui/UiFixtures.h"
#include "ui/widgets/ProSlider.h"

#include <gtest/gtest.h>

using juce::ModifierKeys;
using namespace qor::test;

namespace
{

// The modifier state of a held left button; the mouse calls below take 0 for no button.
constexpr int left = ModifierKeys::leftButtonModifier;

// A strip of real widgets on a real core: a knob for "gain", a switch for "invert", undo and redo.
struct Panel : juce::Component
{
    explicit Panel(GainCore& core)
        : knob("knob", qx::ProSlider::Options{})
        , knobCarer(&core, "gain", &knob)
        , switchCarer(&core, "invert", &toggle)
        , undoCarer(&core, &undoButton, qx::UndoRedoButtonCarer::undo)
        , redoCarer(&core, &redoButton, qx::UndoRedoButtonCarer::redo)
    {
        // Without this a click on a TextButton would leave its toggle state as it was, and the
        // switch could not follow the user.
        toggle.setClickingTogglesState(true);
        for (auto* c : std::initializer_list<juce::Component*>{&knob, &toggle, &undoButton, &redoButton})
            addAndMakeVisible(c);
        // The tests click at fixed points that depend on these bounds: the knob's centre is (30,
        // 30), the toggle's (90, 30), undo's (135, 25) and redo's (175, 25).
        knob.setBounds(0, 0, 60, 60);
        toggle.setBounds(70, 10, 40, 40);
        undoButton.setBounds(120, 10, 30, 30);
        redoButton.setBounds(160, 10, 30, 30);
        // Brings the widgets in line with the core before any input; the undo and redo buttons
        // must start disabled.
        for (auto* carer :
             std::initializer_list<qx::PluginWidgetCarer*>{&knobCarer, &switchCarer, &undoCarer, &redoCarer})
            carer->refresh();
    }

    qx::ProSlider knob;
    juce::TextButton toggle{"invert"}, undoButton{"undo"}, redoButton{"redo"};
    // After the widgets, so that they go first.
    qx::ParameterSliderCarer knobCarer;
    qx::ParameterSwitchCarer switchCarer;
    qx::UndoRedoButtonCarer undoCarer, redoCarer;
};

// Members are destroyed in reverse order: the screen lets go of the panel first, then the panel's
// carers leave the core, and the environment goes last.
struct CarersOnScreen : testing::Test
{
    void SetUp() override
    {
        if (!fixtures::hasDisplay())
            GTEST_SKIP() << "needs a display";
        // Created here and not as a plain member, so that nothing is put on screen when the test
        // is skipped.
        screen = std::make_unique<fixtures::OnScreen>(panel, 200, 60);
    }

    [[nodiscard]] float gain() const { return core.getCurrentSetup()->getParameterNormalised("gain"); }
    [[nodiscard]] bool inverted() const { return core.getCurrentSetup()->getParameterBool("invert"); }
    // A new core's history already holds one entry, so a single user action brings this to 2.
    [[nodiscard]] int steps() { return core.getUndoHistory().size(); }
    // Reads the entry at the current position, which is the newest one only while nothing has been
    // undone.
    [[nodiscard]] juce::String lastStep()
    {
        const auto& history = core.getUndoHistory();
        return history.getDescription(history.getPosition());
    }

    // Plays a whole drag: hover, press, a stop half way, the end point with the button held, then
    // the release. From (30, 40) to (30, 10) the middle stop is (30, 25).
    void drag(juce::Point<float> from, juce::Point<float> to)
    {
        screen->mouse(from, 0);
        screen->mouse(from, left);
        screen->mouse((from + to) / 2.0f, left);
        screen->mouse(to, left);
        screen->mouse(to, 0);
    }

    ProductEnvironment environment;
    GainCore core;
    Panel panel{core};
    std::unique_ptr<fixtures::OnScreen> screen;
};

TEST_F(CarersOnScreen, ADragIsOneUndoStepNamedAfterTheParameterAndUndoRedoRestoreBothSides)
{
    ASSERT_EQ(steps(), 1);
    EXPECT_FALSE(panel.undoButton.isEnabled());
    EXPECT_FALSE(panel.redoButton.isEnabled());

    drag({30, 40}, {30, 10});
    const float dragged = gain();
    EXPECT_GT(dragged, 0.5f) << "an upward drag turns the knob up";
    // A gesture left open after the release would tell listeners that the user is still editing.
    EXPECT_FALSE(core.isGestureOpen("gain"));
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(lastStep(), "Gain");
    EXPECT_TRUE(panel.undoButton.isEnabled());

    // Undo goes through the panel's own button, so the check covers its carer as well as the way
    // back from the core to the knob.
    screen->click({135, 25}, left);
    EXPECT_FLOAT_EQ(gain(), 0.5f);
    EXPECT_DOUBLE_EQ(panel.knob.getValue(), 0.5);
    EXPECT_FALSE(panel.undoButton.isEnabled());
    EXPECT_TRUE(panel.redoButton.isEnabled());

    screen->click({175, 25}, left);
    EXPECT_FLOAT_EQ(gain(), dragged);
    // The core keeps a float and the slider a double, so the dragged value is widened before the
    // exact comparison.
    EXPECT_DOUBLE_EQ(panel.knob.getValue(), static_cast<double>(dragged));
    EXPECT_FALSE(panel.redoButton.isEnabled());
    EXPECT_EQ(steps(), 2) << "stepping through the history adds no step";
}

TEST_F(CarersOnScreen, AClickOnASwitchIsOneUndoStepHoldingTheNewValue)
{
    screen->click({90, 30}, left);
    EXPECT_TRUE(inverted());
    EXPECT_TRUE(panel.toggle.getToggleState());
    EXPECT_FALSE(core.isGestureOpen("invert"));
    ASSERT_EQ(steps(), 2);
    EXPECT_EQ(lastStep(), "Invert");

    // Undo and redo show which value was stored: had the step been taken before the click changed
    // the parameter, redo would bring back false.
    screen->click({135, 25}, left);
    EXPECT_FALSE(inverted());
    EXPECT_FALSE(panel.toggle.getToggleState());
    screen->click({175, 25}, left);
    EXPECT_TRUE(inverted()) << "the step holds the value after the click";
    EXPECT_TRUE(panel.toggle.getToggleState());
}

// The press still lands on the button, so the carer itself must ignore it while the button is
// disabled; an opened gesture could leave a second history entry.
TEST_F(CarersOnScreen, AClickOnADisabledSwitchOpensNoGesture)
{
    panel.toggle.setEnabled(false);
    screen->click({90, 30}, left);
    EXPECT_FALSE(inverted());
    EXPECT_EQ(steps(), 1);
}

TEST_F(CarersOnScreen, WheelStepsMergeIntoOneStepAtTheNextPress)
{
    for (int i = 0; i < 3; ++i)
        screen->wheel({30, 30}, 0.2f);
    EXPECT_GT(gain(), 0.5f);
    EXPECT_EQ(steps(), 1) << "no step while the wheel turns";
    EXPECT_TRUE(panel.knobCarer.isWheelSnapshotPending());

    // The press takes the wheel's step and the release the click's own.
    screen->click({30, 30}, left);
    // Three entries: the starting state, the merged wheel step at index 1 and the click's own step
    // at index 2.
    ASSERT_EQ(steps(), 3);
    EXPECT_EQ(core.getUndoHistory().getDescription(1), "Gain");
    EXPECT_FALSE(panel.knobCarer.isWheelSnapshotPending());
}

TEST_F(CarersOnScreen, WheelStepsMergeIntoOneStepWhenTheWheelPauses)
{
    for (int i = 0; i < 3; ++i)
        screen->wheel({30, 30}, -0.2f);
    const float turned = gain();
    EXPECT_LT(turned, 0.5f);
    // No further input arrives, so the pending step can only be taken from the message loop once
    // the wheel has rested.
    EXPECT_TRUE(runMessagesUntil([this] { return steps() == 2; }, 4000));
    EXPECT_EQ(lastStep(), "Gain");

    screen->click({135, 25}, left);
    EXPECT_FLOAT_EQ(gain(), 0.5f) << "one undo takes back all three notches";
}

// A notch that is pulled back to the snap point it is leaving would hold the knob there for good.
// The wheel has to pass 0.25 and 0.75 in both directions and reach the ends of the range.
TEST_F(CarersOnScreen, TheWheelCrossesBothSnapPointsOnTheCore)
{
    panel.knob.addSnapPoint(0.25, 0.0625);
    panel.knob.addSnapPoint(0.75, 0.0625);
    // The limit of 200 turns makes a stuck knob fail the check below instead of looping for ever.
    for (int step = 0; step < 200 && gain() < 1.0f; ++step)
        screen->wheel({30, 30}, 0.2f);
    EXPECT_FLOAT_EQ(gain(), 1.0f);
    for (int step = 0; step < 200 && gain() > 0.0f; ++step)
        screen->wheel({30, 30}, -0.2f);
    EXPECT_FLOAT_EQ(gain(), 0.0f);
}

//==============================================================================
struct CarersOnCore : testing::Test
{
    ProductEnvironment environment;
    GainCore core;
};

TEST_F(CarersOnCore, TheSliderTakesItsStepAndDefaultFromTheParameter)
{
    struct Case
    {
        const char* parameter;
        bool inverted;
        double interval;
        double defaultValue;
    };
    // Range 0..10: a three-item list steps by 10 / 2, a switch by 10 / 1, the continuous gain not at all.
    for (const auto& c : {Case{"gain", false, 0.0, 0.5}, Case{"gain", true, 0.0, 0.5}, Case{"mode", false, 5.0, 1.0},
                          Case{"mode", true, 5.0, 0.0}, Case{"invert", false, 10.0, 0.0}})
    {
        qx::ProSlider::Options options;
        options.maximum = 10;
        qx::ProSlider slider("knob", options);
        qx::ParameterSliderCarer carer(&core, c.parameter, &slider);
        // The carer has already set up the slider in its constructor, so a later change of this
        // field needs syncSlider to take effect.
        carer.inverted = c.inverted;
        carer.syncSlider();
        EXPECT_EQ(slider.getRange(), juce::Range<double>(0, 10)) << c.parameter;
        EXPECT_DOUBLE_EQ(slider.getInterval(), c.interval) << c.parameter;
        EXPECT_TRUE(slider.getHasDefaultValue());
        // The default is not spread over 0..10: gain's stays 0.5. Inversion subtracts it from 1,
        // so mode's 1 becomes 0 while gain's 0.5 is its own mirror.
        EXPECT_DOUBLE_EQ(slider.getDefaultValue(), c.defaultValue) << c.parameter << (c.inverted ? " inverted" : "");
    }

    qx::ProSlider unboundSlider("knob", qx::ProSlider::Options{});
    unboundSlider.setDefaultValue(0.3);
    // An empty address binds to no parameter: the carer takes away the default set just before,
    // and moving the slider leaves the core's gain at 0.5.
    qx::ParameterSliderCarer unbound(&core, {}, &unboundSlider);
    EXPECT_FALSE(unboundSlider.getHasDefaultValue());
    unboundSlider.setValue(0.9);
    EXPECT_FLOAT_EQ(core.getCurrentSetup()->getParameterNormalised("gain"), 0.5f);
}

TEST_F(CarersOnCore, AnInvertedSliderAndItsConvertersMapBothWays)
{
    juce::Slider slider;
    slider.setRange(-100, 100);
    qx::ParameterSliderCarer carer(&core, "gain", &slider);
    carer.inverted = true;
    carer.normalisedToSlider = [](float n) { return n * 100.0; };
    carer.sliderToNormalised = [](double v) { return static_cast<float>(v / 100.0); };

    core.setParameterNormalised("gain", 0.25f, true);
    // 1 - 0.25 * 100, as written: the inversion works on the slider's value.
    EXPECT_DOUBLE_EQ(slider.getValue(), 1.0 - 25.0);
    // The way back undoes the steps in reverse: 1 - (-49) is 50, and the converter's 50 / 100
    // gives 0.5.
    slider.setValue(-49.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(core.getCurrentSetup()->getParameterNormalised("gain"), 0.5f);
}

TEST_F(CarersOnCore, SwitchesShowBoolsAndTwoItemListsOnly)
{
    juce::ToggleButton invertButton, modeButton;
    qx::ParameterSwitchCarer invert(&core, "invert", &invertButton);
    qx::ParameterSwitchCarer mode(&core, "mode", &modeButton);
    invert.inverted = true;

    core.setParameterBool("invert", true, true);
    EXPECT_FALSE(invertButton.getToggleState()) << "inverted: a true parameter shows off";
    // The synchronous notification runs the carer before the call returns, so the core can be read
    // on the next line.
    invertButton.setToggleState(true, juce::sendNotificationSync);
    EXPECT_FALSE(core.getCurrentSetup()->getParameterBool("invert")) << "and switching it on sets false";

    // "mode" has three items: no switch shows or changes it.
    core.setParameterIndex("mode", 1, true);
    EXPECT_FALSE(modeButton.getToggleState());
    // The button itself does turn on; what must hold is that the core's index stays at 1.
    modeButton.setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(core.getCurrentSetup()->findParameter("mode", false)->getIndex(), 1);
}

TEST_F(CarersOnCore, ATwoItemListIsASwitchAndASingleItemHasNoStep)
{
    // The two parameters are added straight to the effect, before the carers that look them up by
    // name are built.
    auto& effect = core.setup()->getEffect();
    effect.addParameter(
        std::make_unique<qx::DiscreteParameter>(-1, "pair", "Pair", juce::StringArray{"Off", "On"}, 0, ""), "");
    effect.addParameter(
        std::make_unique<qx::DiscreteParameter>(-1, "single", "Single", juce::StringArray{"Only"}, 0, ""), "");

    juce::ToggleButton button;
    qx::ParameterSwitchCarer pair(&core, "pair", &button);
    core.setParameterIndex("pair", 1, true);
    EXPECT_TRUE(button.getToggleState()) << "item 1 is on";
    button.setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(core.getCurrentSetup()->findParameter("pair", false)->getIndex(), 0);

    juce::Slider slider;
    slider.setRange(0, 1);
    qx::ParameterSliderCarer single(&core, "single", &slider);
    // The step is the range divided by the item count less one. For two items that is 1 / 1, but
    // one item would give 1 / 0, so the slider is left continuous.
    EXPECT_DOUBLE_EQ(slider.getInterval(), 0.0) << "one value leaves no step to divide";
    EXPECT_EQ(slider.getRange(), juce::Range<double>(0, 1));
}

TEST_F(CarersOnCore, ADisplayShowsTheValueAndStaysVisibleUntilEveryGestureEnded)
{
    juce::Label label;
    qx::ParameterDisplayCarer display(&core, "gain", &label);
    display.refresh();
    const auto* gain = core.getCurrentSetup()->findParameter("gain", false);
    EXPECT_EQ(label.getText(), gain->getValueText(true));
    core.setParameterNormalised("gain", 1.0f, true);
    EXPECT_EQ(label.getText(), gain->getValueText(true));
    EXPECT_TRUE(label.getText().contains("24"));
    // Changing the field does not redraw the label by itself, hence the refresh.
    display.includeUnit = false;
    display.refresh();
    EXPECT_EQ(label.getText(), gain->getValueText(false));

    // Shown first, so that the next call has to hide it: no gesture is open at that moment.
    label.setVisible(true);
    display.setVisibleOnlyWhileEditing(true);
    EXPECT_FALSE(label.isVisible());
    core.beginParameterGesture("gain", true);
    // Gestures are counted, not flagged: the count goes 2, 1, 0 and the label hides only at 0.
    core.beginParameterGesture("gain", true);
    EXPECT_TRUE(label.isVisible());
    core.endParameterGesture("gain", true);
    EXPECT_TRUE(label.isVisible()) << "one gesture is still open";
    core.endParameterGesture("gain", true);
    EXPECT_FALSE(label.isVisible());

    // Ends with no beginning, from gestures opened before the carer: the next gesture still shows the label.
    core.endParameterGesture("gain", true);
    // The count stops at 0. At -1 the next beginning would only bring it back to 0 and the label
    // would stay hidden.
    EXPECT_EQ(display.getOpenGestures(), 0);
    core.beginParameterGesture("gain", true);
    EXPECT_TRUE(label.isVisible());
    core.beginParameterGesture("invert", true);
    core.endParameterGesture("invert", true);
    EXPECT_TRUE(label.isVisible()) << "other parameters' gestures don't count";
    core.endParameterGesture("gain", true);
}

TEST_F(CarersOnCore, PerGestureSnapshotsOfTheCoreLeaveTheCarersNone)
{
    // This setting makes the core record each gesture itself, so a step from the carer as well
    // would put two entries in the history for one action.
    GainCore snapshotting{qx::PluginCore::Settings().withUndoSnapshotPerGesture(true)};
    juce::Slider slider;
    slider.setRange(0, 1);
    qx::ParameterSliderCarer carer(&snapshotting, "gain", &slider);
    const int before = snapshotting.getUndoHistory().size();
    // Calls the release handler directly, which is where a carer otherwise takes its undo step.
    carer.mouseUp(fixtures::mouseEvent(slider, {5, 5}, 0, {5, 5}, false));
    EXPECT_EQ(snapshotting.getUndoHistory().size(), before);
}

TEST_F(CarersOnCore, CarersFollowAnAppliedStateAndLeaveTheCoreWhenDestroyed)
{
    juce::Slider slider;
    slider.setRange(0, 1);
    auto carer = std::make_unique<qx::ParameterSliderCarer>(&core, "gain", &slider);
    core.setParameterNormalised("gain", 0.75f, true);
    const auto state = core.createStateXml(static_cast<int>(qx::StateMode::undo));
    // Moves the value away from the saved one, so that only the applied state can bring 0.75 back.
    core.setParameterNormalised("gain", 0.1f, true);
    ASSERT_TRUE(core.applyStateXml(*state, static_cast<int>(qx::StateMode::undo)).wasOk());
    EXPECT_DOUBLE_EQ(slider.getValue(), static_cast<double>(0.75f));

    // The carer must take itself off the core's listeners when destroyed; otherwise the next
    // change would reach a dead object. The slider survives and keeps its last value.
    carer.reset();
    core.setParameterNormalised("gain", 0.3f, true);
    EXPECT_DOUBLE_EQ(slider.getValue(), static_cast<double>(0.75f));
}

} // namespace
