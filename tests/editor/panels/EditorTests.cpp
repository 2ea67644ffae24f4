/*
 * Builds the real editor on a test core and checks its layout, meters, preferences and mouse
 * handling against fixed numbers. ProductEditor creates the editor after the base fixture has made
 * the core and destroys it before the core goes; its helpers change parameters, play tones and
 * read backgrounds. ProductEditorOnScreen adds a window, so that simulated mouse events travel
 * through the editor to a control and on to the parameter, which the tests then read back from the
 * core. The core and the preferences are the state shared between editor and test: a test changes
 * one side and expects the other to follow. Tests that send mouse events are skipped when there is
 * no display.
 */
#include "editor/Editor.h"

#include "editor/EditorFixtures.h"
#include "ui/UiFixtures.h"

#include "core/processor/PluginEditorComponent.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <set>

using namespace qor::test;

namespace
{

// The strips and the master panel share this height. With the 40 points of the toolbar, stereo
// mode gives 40 + 2 * 205 = 450 and mid/side mode 40 + 3 * 205 = 655.
constexpr int panelHeight = 205;

struct ProductEditor : EditorTest
{
    void SetUp() override
    {
        EditorTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the editor would be built on a core that may not be ready.
        if (HasFatalFailure())
            return;
        product = std::make_unique<Editor>(core.get());
        pumpOpening();
    }
    void TearDown() override
    {
        // The editor was given a plain pointer to the core, so it has to go before the base
        // fixture tears down. Resetting is harmless when a test has already destroyed the editor
        // or SetUp never made one.
        product.reset();
        EditorTest::TearDown();
    }

    // Callers check visibility and bounds straight after this call without running the message
    // loop, so the editor has to follow the change synchronously.
    void setMidSide(bool midSide) { core->setParameterNormalised({"master_mid_side"}, midSide ? 1.0f : 0.0f, true); }

    // juce::Image compares equal when both refer to the same shared pixel data, not when the
    // pixels match. The comparisons therefore hold only if the panel shows the very image kept in
    // the backgrounds box.
    [[nodiscard]] juce::Image backgroundOf(const Editor::ChannelStripPanel& strip) const
    {
        return strip.background.getImage();
    }

    // A 1 kHz tone into the core as the audio device would play it, block by block, with the editor's ticks in
    // between: the processor takes a reading when the editor has asked for one.
    void playTone(std::initializer_list<float> levelsDb)
    {
        // One level per channel, in channel order. The number of levels must fit the bus layout in
        // force: one after the switch to mono, two for stereo.
        const int channels = static_cast<int>(levelsDb.size());
        core->prepareToPlay(44100.0, 512);
        juce::AudioBuffer<float> buffer(channels, 512);
        juce::MidiBuffer midi;
        // 40 blocks of 512 samples are 20480 samples, about 0.46 s of audio, with a turn of the
        // message loop after each block.
        for (int b = 0; b < 40; ++b)
        {
            int c = 0;
            for (const float db : levelsDb)
            {
                // The buffer is refilled for each block because processBlock works in place. The
                // phase counts from the start of the tone (b * 512 + i), so the sine runs on
                // across block borders without a jump that would disturb the level.
                for (int i = 0; i < 512; ++i)
                    buffer.setSample(c, i,
                                     juce::Decibels::decibelsToGain(db) *
                                         std::sin(2.0f * juce::MathConstants<float>::pi * 1000.0f *
                                                  static_cast<float>(b * 512 + i) / 44100.0f));
                ++c;
            }
            core->processBlock(buffer, midi);
            // Waiting 5 ms longer than a tick gives the ticker time to fire between two blocks, so
            // a reading asked for on one tick can be taken in a later block.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(tesk::Ticker::tickMs + 5);
        }
    }

    // Null until SetUp has finished and again after a test resets it.
    std::unique_ptr<Editor> product;
};

TEST_F(ProductEditor, StacksItsPanelsUnderTheToolbarStripAndFollowsTheMode)
{
    auto& e = *product;
    const auto bounds = [](const PanelRecord& record) { return record.panel.getBounds(); };
    EXPECT_EQ(e.getWidth(), 1030);
    // Mid and stereo strips occupy the same place, y 40 to 245, since one mode hides the one and
    // the other mode the other. The side strip follows at 245. Hidden strips keep their bounds, so
    // these checks hold before any mode change.
    EXPECT_EQ(bounds(e.getMidStrip()), juce::Rectangle<int>(0, 40, 1030, panelHeight));
    EXPECT_EQ(bounds(e.getSideStrip()), juce::Rectangle<int>(0, 40 + panelHeight, 1030, panelHeight));
    EXPECT_EQ(bounds(e.getStereoStrip()), juce::Rectangle<int>(0, 40, 1030, panelHeight));
    EXPECT_EQ(e.getContentArea(), juce::Rectangle<int>(0, 40, 1030, e.getHeight() - 40));
    const auto& midTrims = e.getMidStrip().knobs;

    // The stored state starts in stereo mode.
    EXPECT_FALSE(e.getMidStrip().panel.isVisible());
    EXPECT_FALSE(e.getSideStrip().panel.isVisible());
    EXPECT_TRUE(e.getStereoStrip().panel.isVisible());
    EXPECT_EQ(bounds(e.getMasterPanel()).getY(), 40 + panelHeight);
    EXPECT_EQ(e.getHeight(), 40 + 2 * panelHeight);
    // isVisible reports a component's own flag, which hiding its parent does not clear. The knobs'
    // flags therefore have to be switched along with the strip.
    EXPECT_FALSE(midTrims.front().knob->isVisible());
    EXPECT_FALSE(midTrims.back().knob->isVisible());

    setMidSide(true);
    EXPECT_TRUE(e.getMidStrip().panel.isVisible());
    EXPECT_TRUE(e.getSideStrip().panel.isVisible());
    EXPECT_FALSE(e.getStereoStrip().panel.isVisible());
    EXPECT_EQ(bounds(e.getMasterPanel()).getY(), 40 + 2 * panelHeight);
    EXPECT_EQ(e.getHeight(), 40 + 3 * panelHeight);
    EXPECT_TRUE(midTrims.front().knob->isVisible());
    EXPECT_TRUE(midTrims.back().knob->isVisible());
    EXPECT_EQ(e.getContentArea(), juce::Rectangle<int>(0, 40, 1030, 2 * panelHeight + panelHeight));

    // Going back must undo the taller layout too: the master panel returns from y 450 to 245 and
    // the height from 655 to 450.
    setMidSide(false);
    EXPECT_EQ(e.getHeight(), 40 + 2 * panelHeight);
    EXPECT_EQ(bounds(e.getMasterPanel()).getY(), 40 + panelHeight);
}

TEST_F(ProductEditor, TheShellTakesTheEditorsHeightAndZoom)
{
    // The factory is static and would outlast this test, so it is cleared as soon as the shell is
    // built. The shell must therefore have created its content in its constructor, which the cast
    // below confirms.
    Core::setEditorFactory([](Core& c) { return std::make_unique<Editor>(&c); });
    qx::PluginEditorComponent shell(core.get());
    Core::setEditorFactory({});
    ASSERT_NE(dynamic_cast<Editor*>(shell.getContent()), nullptr);
    EXPECT_EQ(shell.getHeight(), 40 + 2 * panelHeight);
    setMidSide(true);
    EXPECT_EQ(shell.getHeight(), 40 + 3 * panelHeight);
    // At 50 percent the width halves exactly, 1030 to 515, but the height of 655 is odd: 327.5 is
    // rounded up, so that (655 + 1) / 2 = 328 and no half row is cut off.
    setPreference(QorsResources::userScalePercentId, 50);
    EXPECT_EQ(shell.getWidth(), 515);
    EXPECT_EQ(shell.getHeight(), (40 + 3 * panelHeight + 1) / 2);
}

TEST_F(ProductEditor, AMonoInputShowsTheMonoBackgroundAndOneLevelOnBothMeters)
{
    auto& backgrounds = backgroundsBox();
    EXPECT_EQ(backgroundOf(product->getStereoStrip()), backgrounds.getImage("bg_stereo").getImage());

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    ASSERT_TRUE(core->setBusesLayout(mono));
    // The new layout need not reach the editor within setBusesLayout, so the message loop is
    // pumped until the background changes. The other three panels are compared after that, when a
    // wrong change would already show.
    ASSERT_TRUE(fixtures::pumpUntil(
        [&] { return backgroundOf(product->getStereoStrip()) == backgrounds.getImage("bg_mono").getImage(); }));
    EXPECT_EQ(backgroundOf(product->getMidStrip()), backgrounds.getImage("bg_mid").getImage());
    EXPECT_EQ(backgroundOf(product->getSideStrip()), backgrounds.getImage("bg_side").getImage());
    EXPECT_EQ(backgroundOf(product->getMasterPanel()), backgrounds.getImage("bg_master").getImage());

    // A tone at -30 dBFS lights the mono strip's two meters to half.
    playTone({-30.0f});
    // The single input channel has to drive both meters; a second meter left without a signal
    // would not come near 128.
    for (const auto* meter : {product->getStereoStrip().levelMeter1.get(), product->getStereoStrip().levelMeter2.get()})
        EXPECT_NEAR(meter->getFrame(), 128, 1);
}

TEST_F(ProductEditor, MetersFollowAToneOnTheTickerEvenOnHiddenPanels)
{
    // The two levels differ so that swapped channels would be noticed. The expected frames lie on
    // a scale linear in decibels: 15 dB more adds 64 frames, from 128 at -30 to 192 at -15. The
    // tolerance of 1 leaves room for rounding and for the measured level.
    playTone({-30.0f, -15.0f});
    const auto& stereo = product->getStereoStrip();
    const auto& master = product->getMasterPanel();
    EXPECT_NEAR(stereo.levelMeter1->getFrame(), 128, 1);
    EXPECT_NEAR(stereo.levelMeter2->getFrame(), 192, 1);
    EXPECT_NEAR(master.levelMeter1->getFrame(), 128, 1);
    EXPECT_NEAR(master.levelMeter2->getFrame(), 192, 1);
    // The hidden mid strip shows the same section.
    EXPECT_EQ(product->getMidStrip().levelMeter1->getFrame(), stereo.levelMeter1->getFrame());
}

TEST_F(ProductEditor, ARefreshThatMovesNoMeterAllocatesNothing)
{
    playTone({-30.0f, -15.0f});
    // This first refresh takes up any reading still waiting after the tone. Without it the counted
    // refresh below could move a meter and repaint, and the count would no longer describe the
    // idle case.
    product->refreshMeters();
    // The readings hold still without audio, so no frame changes and nothing repaints.
    const AllocationGuard guard;
    product->refreshMeters();
    EXPECT_EQ(guard.count(), 0);
}

TEST_F(ProductEditor, TheTickerStopsRefreshingWithTheEditor)
{
    // The ticker is one instance for the whole process, so the check relies on no other editor
    // being alive in this test.
    EXPECT_TRUE(tesk::Ticker::getInstance().isTicking());
    product.reset();
    EXPECT_FALSE(tesk::Ticker::getInstance().isTicking());
}

TEST_F(ProductEditor, ASecondEditorSharesTheLooksOfTheFirst)
{
    const Editor second(core.get());
    // Addresses are compared, so equal looks in separate objects would fail: both editors must use
    // the same LookAndFeel instances.
    const auto lookOf = [](const Editor& e, std::size_t knob)
    { return &e.getMasterPanel().knobs[knob].knob->getLookAndFeel(); };
    for (std::size_t n = 0; n < product->getMasterPanel().knobs.size(); ++n)
        EXPECT_EQ(lookOf(*product, n), lookOf(second, n));
    // Sharing also crosses strips: the knob at index 3 has the same look in one editor's stereo
    // strip as in the other's mid strip.
    EXPECT_EQ(&product->getStereoStrip().knobs[3].knob->getLookAndFeel(),
              &second.getMidStrip().knobs[3].knob->getLookAndFeel());
}

} // namespace

namespace
{

TEST_F(ProductEditor, ThePreferencesPanelHoldsItsFiveChoicesInAHiddenWindow)
{
    const auto& section = product->getPreferencesSection();
    ASSERT_NE(section.window, nullptr);
    EXPECT_EQ(product->getPreferencesComponent(), section.window.get());
    EXPECT_EQ(section.window->getParentComponent(), product.get());
    EXPECT_FALSE(section.window->isVisible());
    EXPECT_EQ(section.window->getName(), "Preferences");
    EXPECT_EQ(section.window->getContentComponent(), section.panel.get());
    EXPECT_EQ(section.panel->getName(), "preferencesPanel");
    EXPECT_EQ(section.panel->getBounds().getWidth(), 400);
    EXPECT_EQ(section.panel->getBounds().getHeight(), 212);

    struct Row
    {
        const juce::Component* component;
        const char* name;
        juce::Rectangle<int> bounds;
    };
    // The rectangles are relative to the panel and leave a margin of 30: the toggles span 30 + 340
    // + 30 = 400, the panel's width, and the last row ends at 156 + 26 = 182, which with 30 below
    // gives its height of 212. The names are checked apart from the visible texts, since the two
    // can differ.
    const Row rows[] = {
        {section.toggles[0].button.get(), "Ask confirmation when losing unsaved changes", {30, 30, 340, 20}},
        {section.toggles[1].button.get(), "Ask confirmation when overwriting another preset", {30, 60, 340, 20}},
        {section.toggles[2].button.get(), "Show scribbles", {30, 90, 340, 20}},
        {section.calibrationCaption.get(), "meterCalibrationCaption", {30, 120, 142, 26}},
        {section.calibrationComboBox.get(), "meterCalibrationComboBox", {182, 120, 100, 26}},
        {section.zoomCaption.get(), "Zoom percentage", {30, 156, 142, 26}},
        {section.zoomComboBox.get(), "Choose scale percent", {182, 156, 100, 26}},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.component->getName(), row.name);
        EXPECT_EQ(row.component->getBounds(), row.bounds) << row.name;
        EXPECT_EQ(row.component->getParentComponent(), section.panel.get()) << row.name;
    }
    EXPECT_EQ(section.toggles[2].button->getButtonText(), "Show scribbles");
    EXPECT_EQ(section.calibrationCaption->getText(), "Unit calibration:");
    EXPECT_EQ(section.zoomCaption->getText(), "Zoom:");

    // Joins items as text=id in display order, so one comparison covers texts, ids, order and
    // number of items.
    const auto texts = [](const juce::ComboBox& box)
    {
        juce::StringArray all;
        for (int n = 0; n < box.getNumItems(); ++n)
            all.add(box.getItemText(n) + "=" + juce::String(box.getItemId(n)));
        return all.joinIntoString(" ");
    };
    // An id is 1000000 plus 1000 times the level: -18 dBFS gives 1000000 - 18000 = 982000. The id
    // itself is what gets stored, so changing this mapping would change the meaning of saved
    // preferences.
    EXPECT_EQ(texts(*section.calibrationComboBox),
              "-8 dBFS=992000 -14 dBFS=986000 -16 dBFS=984000 -18 dBFS=982000 -21 dBFS=979000");
    EXPECT_EQ(texts(*section.zoomComboBox), "50%=50 75%=75 100%=100 125%=125 150%=150 175%=175 200%=200");
}

TEST_F(ProductEditor, EveryChoiceIsStoredAtOnceAndFollowedByWhatDependsOnIt)
{
    const auto& section = product->getPreferencesSection();
    // With sendNotificationSync the listeners run inside the call, so the stored value and the
    // transform can be read on the next lines without pumping messages.
    section.zoomComboBox->setSelectedId(150, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(preferences->get(QorsResources::userScalePercentId)), 150);
    EXPECT_EQ(product->getTransform(), juce::AffineTransform::scale(1.5f));

    // A stored zoom that is not a choice zooms all the same and selects nothing.
    setPreference(QorsResources::userScalePercentId, 60);
    // A combo box returns 0 when nothing is selected, so 0 cannot serve as the id of a choice.
    EXPECT_EQ(section.zoomComboBox->getSelectedId(), 0);
    EXPECT_EQ(product->getTransform(), juce::AffineTransform::scale(0.6f));

    section.calibrationComboBox->setSelectedId(982000, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(preferences->get(Resources::meterCalibrationId)), 982000);

    // What the file keeps for the next start.
    section.zoomComboBox->setSelectedId(175, juce::sendNotificationSync);
    preferences->save();
    juce::PropertiesFile::Options format;
    format.storageFormat = juce::PropertiesFile::storeAsXML;
    // A second PropertiesFile reads the file from disk, so the check does not merely see values
    // held in memory. Its storage format has to match the one the preferences were written in.
    const juce::PropertiesFile stored(preferences->getFile(), format);
    EXPECT_EQ(stored.getValue("userScalePercent"), "175");
    EXPECT_EQ(stored.getValue("meterCalibration"), "982000");

    // Pairs a toggle's position in the panel with the preference it edits. The loop goes both
    // ways: the button changes the preference, then the preference changes the button back.
    const std::pair<int, int> toggles[] = {{0, qx::PreferencesSet::confirmLosingChanges},
                                           {1, qx::PreferencesSet::confirmOverwritingPreset},
                                           {2, QorsResources::showScribblesId}};
    for (const auto& [index, id] : toggles)
    {
        auto& button = *section.toggles[static_cast<std::size_t>(index)].button;
        EXPECT_TRUE(button.getToggleState()) << id;
        button.setToggleState(false, juce::sendNotificationSync);
        EXPECT_FALSE(static_cast<bool>(preferences->get(id))) << id;
        setPreference(id, true);
        EXPECT_TRUE(button.getToggleState()) << id;
    }
}

// Real mouse events through the editor's window.
struct ProductEditorOnScreen : ProductEditor
{
    void SetUp() override
    {
        // GTEST_SKIP returns from this function before the editor or the base fixture is set up.
        // GoogleTest still calls TearDown, which then finds a null product.
        if (!fixtures::hasDisplay())
            GTEST_SKIP() << "no display";
        ProductEditor::SetUp();
    }

    // The window takes the editor's size at this moment, so tests that need the taller mid/side
    // layout switch the mode first. The returned object has to stay alive while mouse events are
    // sent.
    fixtures::OnScreen show() { return fixtures::OnScreen(*product, product->getWidth(), product->getHeight()); }

    // Gives the point in the editor's coordinates, as the mouse helpers expect. It has to be asked
    // for again once a layout change has moved the widget.
    [[nodiscard]] juce::Point<float> centreOf(const juce::Component& widget) const
    {
        return product->getLocalPoint(&widget, widget.getLocalBounds().getCentre()).toFloat();
    }

    // The id must name a parameter of the current setup, since the result is dereferenced at once.
    [[nodiscard]] qx::Parameter& parameter(const juce::String& id) const
    {
        return *core->getCurrentSetup()->findParameter(qx::ParameterAddress(id), false);
    }

    // A vertical drag on the knob, away from the nearer end of its travel; the value label shows all the while.
    void dragKnob(fixtures::OnScreen& screen, const KnobControl& control)
    {
        // A control's component name is also the id of its parameter, which lets one helper serve
        // different knobs.
        const auto& id = control.knob->getName();
        const float before = parameter(id).getNormalisedValue();
        const auto at = centreOf(*control.knob);
        // Screen y grows downwards, so a positive dy turns the knob down. A value of 0.8 is
        // dragged down by 100 and one of 0.2 up; exactly 0.5 goes up. Starting towards the nearer
        // end could leave a knob at its stop and the value unchanged.
        const float dy = before > 0.5f ? 100.0f : -100.0f;
        const int left = juce::ModifierKeys::leftButtonModifier;
        // Button flags of 0 move the pointer without pressing. Hovering must not bring up the
        // label, only the press that follows.
        screen.mouse(at, 0);
        EXPECT_FALSE(control.valueLabel->isVisible()) << id;
        screen.mouse(at, left);
        for (int step = 1; step <= 4; ++step)
            screen.mouse(at.translated(0.0f, dy * static_cast<float>(step) / 4.0f), left);
        EXPECT_TRUE(control.valueLabel->isVisible()) << id;
        EXPECT_EQ(control.valueLabel->getText(), parameter(id).getValueText(true)) << id;
        // The release comes at the point of the last drag step, so letting go adds no movement of
        // its own.
        screen.mouse(at.translated(0.0f, dy), 0);
        EXPECT_FALSE(control.valueLabel->isVisible()) << id;
        EXPECT_NE(parameter(id).getNormalisedValue(), before) << id;
    }

    void clickSwitch(fixtures::OnScreen& screen, const SwitchControl& control)
    {
        const auto& id = control.button->getName();
        const bool before = parameter(id).getBoolValue();
        screen.click(centreOf(*control.button), juce::ModifierKeys::leftButtonModifier);
        // The switch is left flipped; a second click would be needed to restore it.
        EXPECT_NE(parameter(id).getBoolValue(), before) << id;
    }
};

TEST_F(ProductEditorOnScreen, EveryPanelParameterIsReachedByTheMouse)
{
    setMidSide(true);
    auto screen = show();
    std::set<juce::String> reached;
    for (const auto* record : {&product->getMidStrip(), &product->getSideStrip(), &product->getMasterPanel()})
    {
        for (const auto& knob : record->knobs)
        {
            dragKnob(screen, knob);
            reached.insert(knob.knob->getName());
        }
        for (const auto& button : record->switches)
        {
            // The mode switch would take the strips away; it has its own test.
            if (button.button->getName() == "master_mid_side")
                continue;
            clickSwitch(screen, button);
            reached.insert(button.button->getName());
        }
    }
    // The set holds distinct names, so two controls wired to the same parameter would count once
    // and miss the 41. The skipped mode switch is not part of that number.
    EXPECT_EQ(reached.size(), 41u);
}

TEST_F(ProductEditorOnScreen, TheStereoStripsControlsMoveTheMidParametersAndTheMasterTrim)
{
    auto screen = show();
    const auto& stereo = product->getStereoStrip();
    ASSERT_TRUE(stereo.panel.isShowing());
    for (const auto& knob : stereo.knobs)
    {
        dragKnob(screen, knob);
        // The hidden mid strip follows, except for the trim that the stereo strip does not share with it.
        if (knob.knob->getName() != "master_in_trim")
        {
            // The knob's index comes from its address, which works because the loop variable is a
            // reference into contiguous storage. It also requires both strips to list their knobs
            // in the same order.
            const auto& mid = product->getMidStrip().knobs[static_cast<std::size_t>(&knob - stereo.knobs.data())];
            EXPECT_EQ(mid.knob->getValue(), knob.knob->getValue()) << knob.knob->getName();
        }
    }
    for (const auto& button : stereo.switches)
        clickSwitch(screen, button);
    // Confirms that the exception made in the loop applies to a knob that is really there, the
    // first one.
    EXPECT_EQ(stereo.knobs.front().knob->getName(), "master_in_trim");
}

// The staggered equaliser knobs' rectangles overlap; a press lands on the knob whose disc is under it.
TEST_F(ProductEditorOnScreen, APressWhereTwoKnobsOverlapTurnsTheOneWhoseDiscItHits)
{
    setMidSide(true);
    auto screen = show();
    const auto& strip = product->getMidStrip();
    const auto& gain = *strip.knobs[7].knob;
    // The index depends on the order in which the strip builds its knobs; the name check stops the
    // test if that order changes.
    ASSERT_EQ(gain.getName(), "mid_eq_high_gain");
    // Inside the high-shelf gain knob's rectangle, which lies in front, but on the frequency knob's disc.
    const juce::Point<int> corner(gain.getX() + 1, gain.getY());
    const auto at = product->getLocalPoint(&strip.panel, corner).toFloat();
    const float gainBefore = parameter("mid_eq_high_gain").getNormalisedValue();
    const float frequencyBefore = parameter("mid_eq_high_freq").getNormalisedValue();
    const int left = juce::ModifierKeys::leftButtonModifier;
    screen.mouse(at, 0);
    screen.mouse(at, left);
    screen.mouse(at.translated(0.0f, 60.0f), left);
    screen.mouse(at.translated(0.0f, 60.0f), 0);
    // Exact equality is right here, as a knob that never received the press must not write its
    // parameter at all.
    EXPECT_EQ(parameter("mid_eq_high_gain").getNormalisedValue(), gainBefore);
    EXPECT_NE(parameter("mid_eq_high_freq").getNormalisedValue(), frequencyBefore);
}

// The window system's events carry the buttons; the keys held come from the desktop's own record of them.
struct HeldKeys
{
    // The destructor clears the keys instead of restoring earlier ones, so these objects must not
    // be nested.
    explicit HeldKeys(int flags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(flags); }
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
};

TEST_F(ProductEditorOnScreen, ACommandClickResetsAKnobAndAltDragsPastTheShelfStops)
{
    auto screen = show();
    const auto& strip = product->getStereoStrip();
    const auto& frequency = strip.knobs[5];
    ASSERT_EQ(frequency.knob->getName(), "mid_eq_low_freq");
    const auto at = centreOf(*frequency.knob);
    const int left = juce::ModifierKeys::leftButtonModifier;
    // A drag of 75 points up from the bottom is 0.3 of the travel, 0.033 short of the first stop.
    const auto dragUp = [&](int modifiers)
    {
        core->setParameterNormalised({"mid_eq_low_freq"}, 0.0f, true);
        const HeldKeys held(modifiers);
        screen.mouse(at, modifiers);
        screen.mouse(at, left | modifiers);
        for (int step = 1; step <= 5; ++step)
            screen.mouse(at.translated(0.0f, -15.0f * static_cast<float>(step)), left | modifiers);
        screen.mouse(at.translated(0.0f, -75.0f), modifiers);
        return parameter("mid_eq_low_freq").getNormalisedValue();
    };
    // Without Alt, 0.3 is close enough to the stop to be pulled to 0.333. With Alt the value stays
    // where the drag put it, and the tolerance of 0.01 is well below the distance to the stop.
    EXPECT_FLOAT_EQ(dragUp(0), 0.333f);
    EXPECT_NEAR(dragUp(juce::ModifierKeys::altModifier), 0.3f, 0.01f);

    const auto& drive = strip.knobs[2];
    // The knob is first moved to 0.9, as the reset would prove nothing if the parameter already
    // stood at its default.
    core->setParameterNormalised({"mid_drive"}, 0.9f, true);
    {
        const HeldKeys held(juce::ModifierKeys::commandModifier);
        screen.click(centreOf(*drive.knob), left, juce::ModifierKeys::commandModifier);
    }
    EXPECT_FLOAT_EQ(parameter("mid_drive").getNormalisedValue(), parameter("mid_drive").getDefaultNormalisedValue());
}

TEST_F(ProductEditorOnScreen, TheModeSwitchChangesTheLayoutAndTheHeight)
{
    auto screen = show();
    const SwitchControl* mode = nullptr;
    // Found by name, so the test does not depend on the switch's place in the panel. The pointer
    // refers to the panel's own list and is used again after the layout has changed.
    for (const auto& button : product->getMasterPanel().switches)
        if (button.button->getName() == "master_mid_side")
            mode = &button;
    ASSERT_NE(mode, nullptr);
    screen.click(centreOf(*mode->button), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(parameter("master_mid_side").getBoolValue());
    EXPECT_EQ(product->getHeight(), 40 + 3 * panelHeight);
    EXPECT_TRUE(product->getSideStrip().panel.isVisible());
    // The centre is worked out anew because the first click moved the master panel down by one
    // strip, from y 245 to 450; the old point would miss the switch.
    screen.click(centreOf(*mode->button), juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE(parameter("master_mid_side").getBoolValue());
    EXPECT_EQ(product->getHeight(), 40 + 2 * panelHeight);
}

TEST_F(ProductEditorOnScreen, ThePreferencesWindowCannotBeDraggedOutOfTheEditor)
{
    auto screen = show();
    auto& window = *product->getPreferencesSection().window;
    window.setVisible(true);
    // The grip lies halfway down the title bar, the part by which the window is dragged, and is
    // converted from window to editor coordinates.
    const auto grip = product->getLocalPoint(&window, juce::Point<int>(40, window.getTitleBarHeight() / 2)).toFloat();
    const int left = juce::ModifierKeys::leftButtonModifier;
    screen.mouse(grip, 0);
    screen.mouse(grip, left);
    // Ten steps of 150 pull the pointer 1500 points right and down, beyond the editor's 1030 by
    // 450 wherever the window started. The window has to stop with its right and bottom edges
    // flush with the editor's.
    for (int step = 1; step <= 10; ++step)
        screen.mouse(grip.translated(150.0f * static_cast<float>(step), 150.0f * static_cast<float>(step)), left);
    screen.mouse(grip.translated(1500.0f, 1500.0f), 0);
    EXPECT_EQ(window.getRight(), product->getWidth());
    EXPECT_EQ(window.getBottom(), product->getHeight());
}

} // namespace
