/*
 * Builds the controls of four panels on one live core and checks them against the row tables that
 * describe them. SetUp fills one PanelRecord per panel, and the visitors then walk a panel's rows
 * and its built controls side by side, so that a test has each control next to the row it came
 * from. Changes made to a control are read back through the core's current setup or through
 * another panel's control, because the panels share that core. Meter frames, label geometry and
 * overlap are tested on the same records. A separate test covers the block averaging of images.
 */
#include "editor/assets/GuiAssets.h"
#include "editor/panels/PanelMeters.h"

#include "product/Catalog.h"
#include "product/ProductTestEnvironment.h"
#include "support/JuceFixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace qor::test;

namespace
{

// The enumerators also serve as indices into the four records, so their values have to stay within
// 0 to 3.
constexpr Panel allPanels[] = {Panel::mid, Panel::side, Panel::stereo, Panel::master};

// The four panels' controls built on a real product core, from the installed artwork.
struct PanelControls : testing::Test
{
    // The order matters: building the controls dereferences the core and draws on the artwork, so
    // both are asserted first. A failed ASSERT leaves SetUp, and googletest then skips the test
    // body.
    void SetUp() override
    {
        core = environment.createCore();
        ASSERT_NE(core, nullptr);
        ASSERT_TRUE(checkGuiAssets());
        for (const auto panel : allPanels)
            buildPanelControls(*core, panel, recordOf(panel));
    }

    PanelRecord& recordOf(Panel panel) { return records[static_cast<std::size_t>(panel)]; }

    [[nodiscard]] float normalised(const juce::String& id) const
    {
        return core->getCurrentSetup()->getParameterNormalised(qx::ParameterAddress(id));
    }

    [[nodiscard]] qx::Parameter* parameter(const juce::String& id) const
    {
        return core->getCurrentSetup()->findParameter(qx::ParameterAddress(id), false);
    }

    // Each knob and switch with the row it was built from.
    template <typename Visit>
    void forEachControl(Panel panel, Visit&& visit)
    {
        // Knobs and switches lie in two separate arrays, each in row order, so each kind has its
        // own counter. For the rows knob, toggle, knob the visitor gets knobs[0], switches[0] and
        // knobs[1]. One of the two pointers it receives is null, and rows of other kinds advance
        // neither counter. A control built out of row order would be paired with the wrong row
        // here.
        auto& record = recordOf(panel);
        std::size_t knob = 0, button = 0;
        for (const auto& row : rowsOf(panel))
        {
            if (row.kind == ControlKind::knob)
                visit(row, &record.knobs[knob++], nullptr);
            else if (row.kind == ControlKind::toggle)
                visit(row, nullptr, &record.switches[button++]);
        }
    }

    template <typename Visit>
    void forEachKnob(Visit&& visit)
    {
        for (const auto panel : allPanels)
            forEachControl(panel,
                           [&](const ControlRow& row, KnobControl* knob, SwitchControl*)
                           {
                               if (knob != nullptr)
                                   visit(panel, row, *knob);
                           });
    }

    // Members are destroyed in reverse order: the controls go first, then the core they were built
    // on, then the environment that created it.
    ProductEnvironment environment;
    std::unique_ptr<Core> core;
    std::array<PanelRecord, 4> records;
};

// Drives each control through both of its end states and collects the ids met on the way, then
// compares that set with the parameters the catalog lists.
TEST_F(PanelControls, EveryPanelParameterIsReachedByItsControl)
{
    std::set<juce::String> reached;
    for (const auto panel : allPanels)
        forEachControl(panel,
                       [&](const ControlRow& row, KnobControl* knob, SwitchControl* button)
                       {
                           const juce::String id(parameterIdOf(panel, row));
                           SCOPED_TRACE(id.toStdString());
                           reached.insert(id);
                           if (knob != nullptr)
                           {
                               EXPECT_EQ(knob->knob->getName(), id);
                               // A slider notifies only when its value changes, so going to 1 and
                               // then to 0 produces a real change whatever the starting value was.
                               // The synchronous notification has the parameter updated before the
                               // next line reads it.
                               knob->knob->setValue(1.0, juce::sendNotificationSync);
                               EXPECT_FLOAT_EQ(normalised(id), 1.0f);
                               knob->knob->setValue(0.0, juce::sendNotificationSync);
                               EXPECT_FLOAT_EQ(normalised(id), 0.0f);
                           }
                           else
                           {
                               EXPECT_EQ(button->button->getName(), id);
                               const bool before = parameter(id)->getBoolValue();
                               button->button->setToggleState(!before, juce::sendNotificationSync);
                               EXPECT_EQ(parameter(id)->getBoolValue(), !before);
                               // Switching back checks the other direction too and restores the
                               // starting value for panels visited later that share the parameter.
                               button->button->setToggleState(before, juce::sendNotificationSync);
                               EXPECT_EQ(parameter(id)->getBoolValue(), before);
                           }
                       });

    // Comparing whole sets catches a parameter without a control as well as a control without a
    // listed parameter. Parameters shown on two panels count once, and "power" is left out because
    // no panel row is expected for it.
    const Catalog catalog;
    std::set<juce::String> expected;
    const auto* effect = catalog.findEffect(Catalog::effectId);
    for (int n = 0; n < effect->getNumParameters(); ++n)
        if (const auto id = effect->getParameter(n)->getId(); id != "power")
            expected.insert(id);
    EXPECT_EQ(reached, expected);
}

// Controls on different panels that stand for the same parameter have to agree at once, with no
// repaint or visibility needed to bring them into step.
TEST_F(PanelControls, TheMidAndStereoStripsFollowEachOtherEvenWhenHidden)
{
    auto& mid = recordOf(Panel::mid);
    auto& stereo = recordOf(Panel::stereo);
    stereo.panel.setVisible(false);
    // Knob 1 is the high-pass selector: four items, so the value lands on a third.
    mid.knobs[1].knob->setValue(0.4, juce::sendNotificationSync);
    // Four items sit at 0, 1/3, 2/3 and 1. The 0.4 set on the mid knob is 1.2 steps, which rounds
    // to step 1, so the hidden stereo knob reads 1/3 and not 0.4.
    EXPECT_DOUBLE_EQ(stereo.knobs[1].knob->getValue(), 1.0 / 3.0);
    stereo.switches[0].button->setToggleState(!mid.switches[0].button->getToggleState(), juce::sendNotificationSync);
    EXPECT_EQ(mid.switches[0].button->getToggleState(), stereo.switches[0].button->getToggleState());

    // The stereo/mono strip's first knob is the master input trim.
    stereo.knobs[0].knob->setValue(0.75, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(recordOf(Panel::master).knobs[0].knob->getValue(), 0.75);
    // The first knobs of mid and stereo belong to different parameters, so the trim must not leak
    // into the mid strip.
    EXPECT_NE(mid.knobs[0].knob->getValue(), 0.75);
}

TEST_F(PanelControls, ControlsSitAtTheirRowsAndAreDrawnFromTheirArchives)
{
    // Looks are compared by address below, so a widget has to use the very object this shared
    // instance hands out for its asset.
    const auto& looks = ControlLooks::getInstance();
    for (const auto panel : allPanels)
    {
        forEachControl(panel,
                       [&](const ControlRow& row, KnobControl* knob, SwitchControl* button)
                       {
                           juce::Component* widget =
                               knob != nullptr ? static_cast<juce::Component*>(knob->knob.get()) : button->button.get();
                           const auto expectedLook = knob != nullptr
                                                         ? static_cast<juce::LookAndFeel*>(&looks.knobLook(row.asset))
                                                         : &looks.switchLook(row.asset);
                           // The size comes from the kind of the asset, not from the row, which
                           // supplies just the top left corner.
                           const auto size = spriteSizeOf(infoOf(row.asset).kind);
                           EXPECT_EQ(widget->getBounds(),
                                     juce::Rectangle<int>(row.topLeft.x, row.topLeft.y, size.width, size.height))
                               << widget->getName();
                           EXPECT_EQ(&widget->getLookAndFeel(), expectedLook) << widget->getName();
                           EXPECT_TRUE(widget->isVisible());
                       });
        // The control visitor passes over rows that are neither knob nor toggle, so the sprites
        // need this second walk. Rows for which spriteFor gives null are skipped.
        for (const auto& row : rowsOf(panel))
            if (auto* sprite = recordOf(panel).spriteFor(row.kind))
            {
                const auto size = spriteSizeOf(infoOf(row.asset).kind);
                EXPECT_EQ(sprite->getBounds(),
                          juce::Rectangle<int>(row.topLeft.x, row.topLeft.y, size.width, size.height));
                EXPECT_EQ(sprite->getNumFrames(), meterFrameCount);
            }
    }
    // The lever is on ("Mid-Side") in its down position.
    const auto& lever = looks.switchLook(GuiAsset::switch3pos001);
    // Comparing two juce::Image objects tests whether they share the same pixel data, not whether
    // the pixels look alike, so both sides have to come from the one cached image.
    EXPECT_EQ(lever.getToggledImages().normal.getImage(), switch3pos001Box().getImage("down").getImage());
    EXPECT_EQ(lever.getUntoggledImages().normal.getImage(), switch3pos001Box().getImage("up").getImage());
}

// Knobs are discs, everything else its rectangle; nothing may cover another control, and every value label stays on
// its panel.
TEST_F(PanelControls, NoControlCoversAnotherAndTheValueLabelsStayOnTheirPanels)
{
    struct Shape
    {
        juce::String name;
        juce::Rectangle<float> bounds;
        bool disc = false;
    };
    // Two discs overlap when their centres are closer than one diameter. The comparison is strict,
    // so discs that just meet are allowed.
    const auto touches = [](const Shape& a, const Shape& b)
    {
        if (a.disc && b.disc)
            return a.bounds.getCentre().getDistanceFrom(b.bounds.getCentre()) < knobDiscDiameter;
        if (!a.disc && !b.disc)
            return a.bounds.intersects(b.bounds);
        const auto& circle = a.disc ? a : b;
        const auto& box = a.disc ? b : a;
        const auto c = circle.bounds.getCentre();
        // Clamping the centre to the box gives the box's nearest point. For a box from 0 to 10 on
        // both axes and a centre at (16, 4) that is (10, 4), at a distance of 6, so a disc with a
        // radius above 6 overlaps it. A centre inside the box gives distance 0.
        const juce::Point<float> nearest(juce::jlimit(box.bounds.getX(), box.bounds.getRight(), c.x),
                                         juce::jlimit(box.bounds.getY(), box.bounds.getBottom(), c.y));
        return nearest.getDistanceFrom(c) < knobDiscDiameter / 2.0f;
    };
    const juce::Rectangle<int> panelArea(0, 0, 1030, 205);
    for (const auto panel : allPanels)
    {
        std::vector<Shape> shapes;
        for (const auto* child : recordOf(panel).panel.getChildren())
        {
            // Value labels are meant to appear over other controls, so they are kept out of the
            // overlap test and need only stay inside the panel.
            if (dynamic_cast<const juce::Label*>(child) != nullptr)
            {
                EXPECT_TRUE(panelArea.contains(child->getBounds())) << child->getBounds().toString();
                continue;
            }
            const auto bounds = child->getBounds().toFloat();
            const bool knob = dynamic_cast<const qx::ProSlider*>(child) != nullptr;
            // For a knob the widget's own rectangle is replaced by a square of the disc's diameter
            // on the same centre, so neighbouring widget corners may overlap while the discs stay
            // apart.
            shapes.push_back(
                {child->getName(),
                 knob ? juce::Rectangle<float>(knobDiscDiameter, knobDiscDiameter).withCentre(bounds.getCentre())
                      : bounds,
                 knob});
        }
        for (std::size_t a = 0; a < shapes.size(); ++a)
            for (std::size_t b = a + 1; b < shapes.size(); ++b)
                EXPECT_FALSE(touches(shapes[a], shapes[b]))
                    << static_cast<int>(panel) << ": " << shapes[a].name << " and " << shapes[b].name;
    }
}

TEST_F(PanelControls, OnlyTheShelfFrequencyKnobsSnapToTheirThirds)
{
    forEachKnob(
        [](Panel, const ControlRow& row, KnobControl& knob)
        {
            auto& slider = *knob.knob;
            const bool shelf = juce::String(row.parameterId).endsWith("_freq");
            EXPECT_EQ(slider.getSnapPoints().size(), shelf ? 2 : 0) << slider.getName();
            if (shelf)
            {
                // The snap distance lies between the two cases: 0.30 is 0.033 away from its point
                // and jumps, 0.25 is 0.083 away and stays. The expected values carry the float
                // suffix because 0.333f widened to double differs from 0.333 by more than
                // EXPECT_DOUBLE_EQ tolerates.
                EXPECT_DOUBLE_EQ(slider.snapValue(0.30, juce::Slider::absoluteDrag), 0.333f);
                EXPECT_DOUBLE_EQ(slider.snapValue(0.70, juce::Slider::absoluteDrag), 0.667f);
                EXPECT_DOUBLE_EQ(slider.snapValue(0.25, juce::Slider::absoluteDrag), 0.25);
            }
        });
}

TEST_F(PanelControls, TheValueLabelShowsAboveTheDiscOnlyWhileEditing)
{
    auto& control = recordOf(Panel::mid).knobs[2]; // drive
    auto& label = *control.valueLabel;
    const auto disc = ControlLooks::getInstance().knobLook(GuiAsset::knob003).getOpaqueBounds(*control.knob);
    // The label is centred on the disc and ends 14 pixels above it. A disc at x 20 with width 60
    // has its centre at 50, and the label then starts at 20 + 30 - 32 = 18 and runs 65 pixels to
    // 83.
    EXPECT_EQ(label.getBounds(),
              juce::Rectangle<int>(disc.getX() + disc.getWidth() / 2 - 32, disc.getY() - 34, 65, 20));
    EXPECT_EQ(label.getParentComponent(), &recordOf(Panel::mid).panel);
    EXPECT_FALSE(label.isVisible());

    const qx::ParameterAddress drive("mid_drive");
    // The label follows the parameter's gesture in the core, not the mouse on the knob, so begin
    // and end have to come as a pair for it to vanish again.
    core->beginParameterGesture(drive, true);
    EXPECT_TRUE(label.isVisible());
    control.knob->setValue(0.5, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), parameter("mid_drive")->getValueText(true));
    // Over every other control of the panel.
    EXPECT_EQ(recordOf(Panel::mid).panel.getChildren().getLast(), &label);
    core->endParameterGesture(drive, true);
    EXPECT_FALSE(label.isVisible());
}

TEST_F(PanelControls, TheLongestValueFitsItsLabel)
{
    forEachKnob(
        [this](Panel panel, const ControlRow& row, KnobControl& knob)
        {
            const juce::String id(parameterIdOf(panel, row));
            const auto& label = *knob.valueLabel;
            // The text has just the area inside the label's border, so comparing with the full
            // bounds would accept text that gets squeezed.
            const auto room = label.getBorderSize().subtractedFrom(label.getLocalBounds()).toFloat();
            const auto font = label.getFont();
            float widest = 0.0f;
            juce::String widestText;
            // Samples 1001 evenly spaced positions including both ends, because the widest text
            // need not belong to the largest value. The widest one is kept for the failure
            // message.
            for (int n = 0; n <= 1000; ++n)
            {
                const auto text = parameter(id)->getTextForNormalisedValue(static_cast<float>(n) / 1000.0f, true);
                if (font.getStringWidthFloat(text) > widest)
                {
                    widest = font.getStringWidthFloat(text);
                    widestText = text;
                }
            }
            EXPECT_LE(widest, room.getWidth()) << id << ": \"" << widestText << "\"";
            EXPECT_LE(font.getHeight(), room.getHeight()) << id;
        });
}

TEST_F(PanelControls, MetersShowTheirSectionsReadings)
{
    // The expected frames put levels on a line from -60 at frame 0 to 0 at frame 256: -30 gives
    // 128, -45 gives 64, and 3 stays at 256. Gain reduction takes 16 frames per unit, so -16
    // reaches 256, and drive 0.5 gives 128.
    MeterReadings readings;
    readings.mainLeft = -30.0f;
    readings.mainRight = 0.0f;
    readings.mainGainReduction = -1.0f;
    readings.mainDrive = 0.5f;
    readings.sideLeft = -60.0f;
    readings.sideRight = -15.0f;
    readings.sideGainReduction = -16.0f;
    readings.sideDrive = 1.0f;
    readings.outputLeft = -45.0f;
    readings.outputRight = 3.0f;

    struct Case
    {
        // A frame of -1 below stands for a sprite the panel does not have.
        Panel panel;
        int inputChannels;
        std::array<int, 4> frames; // level 1, level 2, gain reduction, drive
    };
    // The stereo panel is listed twice because with one input channel its second meter repeats the
    // left level, 128, instead of showing the right one.
    const Case cases[] = {
        {Panel::mid, 2, {128, 256, 16, 128}},    {Panel::side, 2, {0, 192, 256, 256}},
        {Panel::stereo, 2, {128, 256, 16, 128}}, {Panel::stereo, 1, {128, 128, 16, 128}},
        {Panel::master, 2, {64, 256, -1, -1}},
    };
    for (const auto& c : cases)
    {
        const auto& record = recordOf(c.panel);
        // Frame 7 appears in none of the expected sets, so a sprite the refresh fails to touch
        // cannot pass by holding an old frame.
        for (auto* sprite : {record.levelMeter1.get(), record.levelMeter2.get(), record.gainReductionMeter.get(),
                             record.driveLed.get()})
            if (sprite != nullptr)
                sprite->setFrame(7);
        refreshPanelMeters(c.panel, record, readings, c.inputChannels);
        const qx::box::SpriteComponent* sprites[] = {record.levelMeter1.get(), record.levelMeter2.get(),
                                                     record.gainReductionMeter.get(), record.driveLed.get()};
        for (std::size_t n = 0; n < 4; ++n)
        {
            if (c.frames[n] < 0)
                EXPECT_EQ(sprites[n], nullptr);
            else
                EXPECT_EQ(sprites[n]->getFrame(), c.frames[n])
                    << static_cast<int>(c.panel) << " with " << c.inputChannels << " inputs, sprite " << n;
        }
    }
}

} // namespace

namespace
{

TEST(AveragedDown, EachPixelIsTheMeanOfItsBlockWithTransparencyWeighed)
{
    // The image starts out fully transparent, and column 3 is left that way on purpose.
    juce::Image image(juce::Image::ARGB, 4, 2, true);
    // Left block: black and white alternating. Right block: two opaque red pixels beside two transparent ones.
    for (int y = 0; y < 2; ++y)
    {
        image.setPixelAt(0, y, y == 0 ? juce::Colours::white : juce::Colours::black);
        image.setPixelAt(1, y, y == 0 ? juce::Colours::black : juce::Colours::white);
        image.setPixelAt(2, y, juce::Colours::red);
    }
    const auto reduced = averagedDown(image, 2);
    ASSERT_EQ(reduced.getWidth(), 2);
    ASSERT_EQ(reduced.getHeight(), 1);
    const auto grey = reduced.getPixelAt(0, 0);
    // Two white and two black pixels average to 510 / 4 = 127.5, hence the tolerance of 1 around
    // 128.
    EXPECT_EQ(grey.getAlpha(), 255);
    EXPECT_NEAR(grey.getRed(), 128, 1);
    EXPECT_NEAR(grey.getGreen(), 128, 1);
    const auto red = reduced.getPixelAt(1, 0);
    // Half of the block is opaque, so alpha falls to about 128 while red stays near 255. Averaging
    // the channels without weighing them by alpha would halve the red as well and darken the edges
    // of reduced artwork.
    EXPECT_NEAR(red.getAlpha(), 128, 1);
    EXPECT_NEAR(red.getRed(), 255, 2);
    EXPECT_EQ(red.getGreen(), 0);
}

} // namespace
