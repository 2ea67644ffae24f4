/*
 * Exercises small framework parts one at a time: averaging taps, placing and painting a dot,
 * preparing an engine, parsing ids, pushing parameters and sizing an editor. Tests that need a
 * core first build a ProductEnvironment, which installs the resources factory, and then a
 * GainCore, so the core is also destroyed first. The parameter tests add a parameter of their own
 * to the live effect, send it by id and read the outcome from the public fields of the GainEngine.
 */
#include "TestProduct.h"

#include "core/processor/PluginEditorComponent.h"
#include "core/processor/PresetDirtyIndicator.h"
#include "core/processor/TapDetector.h"

#include <gtest/gtest.h>

namespace
{

using namespace qor::test;

TEST(TapDetector, AveragesTheLastThreeTapsAndForgetsAfterAPause)
{
    // The detector asks the lambda below for the time, so the test moves the clock by hand and no
    // result depends on real delays.
    juce::int64 now = 10000;
    qx::TapDetector taps{[&] { return now; }};
    const auto tapAt = [&](juce::int64 t)
    {
        now = t;
        taps.tap();
    };

    tapAt(10000);
    tapAt(11000);
    EXPECT_FALSE(taps.isComplete());
    EXPECT_EQ(taps.getTapsPerSecond(), 0);
    // Taps at 10000, 11000 and 12000 leave two intervals of 1000 ms: a mean of 1 s, or 60 taps a
    // minute.
    tapAt(12000);
    EXPECT_TRUE(taps.isComplete());
    EXPECT_FLOAT_EQ(taps.getIntervalSeconds(), 1);
    EXPECT_FLOAT_EQ(taps.getTapsPerSecond() * 60, 60);

    // This tap comes 4000 ms after the last one and becomes the first of a new series, so two more
    // are needed to complete it.
    tapAt(16000);
    EXPECT_FALSE(taps.isComplete()) << "a pause of 4 s starts a new series";
    tapAt(16100);
    tapAt(16200);
    EXPECT_FLOAT_EQ(taps.getTapsPerSecond(), 10);
    EXPECT_FLOAT_EQ(taps.getIntervalSeconds(), 0.1f);
    // The taps kept are now 16100, 16200 and 16500, and (100 + 300) / 2 is 200 ms.
    tapAt(16500);
    EXPECT_FLOAT_EQ(taps.getIntervalSeconds(), 0.2f) << "the oldest tap went";

    tapAt(19500);
    EXPECT_TRUE(taps.isComplete()) << "exactly 3000 ms still belongs to the series";
    // After these two, all three kept taps lie at 19500. The mean interval is 0, and the rate must
    // come out as 0 instead of a division by zero.
    tapAt(19500);
    tapAt(19500);
    EXPECT_EQ(taps.getTapsPerSecond(), 0) << "taps within one millisecond";
    EXPECT_EQ(taps.getIntervalSeconds(), 0);
}

TEST(PresetDirtyIndicator, PlacesItsDotByTheJustification)
{
    qx::PresetDirtyIndicator dot{"dot"};
    // Only the first entry names its type; the bare braces after it convert to that tuple. The dot
    // is a square whose side is the shorter edge: 20x10 centred gives side 10 at x = (20 - 10) / 2
    // = 5, and 30x12 at the right gives x = 30 - 12 = 18.
    for (const auto& [width, height, placement, expected] :
         {std::tuple{20, 10, juce::Justification(juce::Justification::centred), juce::Rectangle<int>{5, 0, 10, 10}},
          {30, 12, juce::Justification(juce::Justification::bottomRight), juce::Rectangle<int>{18, 0, 12, 12}},
          {10, 30, juce::Justification(juce::Justification::bottomLeft), juce::Rectangle<int>{0, 20, 10, 10}},
          {10, 30, juce::Justification(juce::Justification::topLeft), juce::Rectangle<int>{0, 0, 10, 10}}})
    {
        dot.setSize(width, height);
        dot.setJustification(placement);
        EXPECT_EQ(dot.getDotBounds(), expected) << width << "x" << height;
    }

    dot.setSize(20, 10);
    dot.setJustification(juce::Justification::centred);
    dot.setColour(qx::PresetDirtyIndicator::dotColourId, juce::Colours::red);
    // The last argument clears the image, so a pixel that paint leaves alone has alpha 0.
    juce::Image image{juce::Image::ARGB, 20, 10, true};
    {
        // The context ends with this scope, before the pixels are read, because a renderer may
        // hold drawing back until then.
        juce::Graphics g{image};
        dot.paint(g);
    }
    // The centred dot covers x from 5 to 14, so x = 10 lies inside it and x = 2 outside.
    EXPECT_EQ(image.getPixelAt(10, 5), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(2, 5).getAlpha(), 0);
}

TEST(PluginSetup, PreparesItsEngineWithinTheSupportedRates)
{
    ProductEnvironment environment;
    GainCore core;
    auto* setup = core.setup();
    // A rate of 0 falls back to 44100, while 8000 and 384000 are clamped to the nearest supported
    // rate.
    for (const auto& [rate, prepared] : {std::pair{0.0f, 44100.0f}, {8000.0f, 11025.0f}, {384000.0f, 192000.0f}})
    {
        setup->setSampleRate(rate);
        setup->prepareEngine();
        EXPECT_EQ(setup->engine.sampleRate, prepared) << rate;
    }
    // GainEngine starts this field at -1, so reading 0 shows that a count was handed over.
    setup->setSideChainChannelLimit(2);
    setup->prepareEngine();
    EXPECT_EQ(setup->engine.sideChainChannels, 0) << "one input bus has no side chain";
}

TEST(PluginSetup, AnIdIsANumberOnlyWhenItReadsBackTheSame)
{
    // "0042" would read back as "42" and "12abc" as "12", so neither is an id; the twenty nines do
    // not fit into 64 bits.
    for (const auto& [text, number] : {std::pair<const char*, std::optional<juce::int64>>{"42", 42},
                                       {"0042", std::nullopt},
                                       {"", std::nullopt},
                                       {"-5", -5},
                                       {"12abc", std::nullopt},
                                       {"99999999999999999999", std::nullopt}})
        EXPECT_EQ(qx::PluginSetup::parsePresetId(text), number) << text;
}

TEST(PluginSetup, ATriggerFiresOnce)
{
    ProductEnvironment environment;
    GainCore core;
    // The clone has to be a Trigger too: a copy cut down to FloatParameter would no longer report
    // the trigger type.
    struct Trigger : qx::FloatParameter
    {
        Trigger() : qx::FloatParameter(-1, "tap", "Tap", "", "", 0) {}
        std::unique_ptr<qx::Parameter> clone() const override { return std::make_unique<Trigger>(*this); }
        int getType() const override { return qx::ParameterType::trigger; }
    };
    auto trigger = std::make_unique<Trigger>();
    // Borrows the row of "mode", whose value the engine stores unchanged in modeFactor, where the
    // test can read it.
    trigger->setEngineIndex(modeRow);
    // The effect takes the parameter over, so the test looks it up again by its id.
    core.setup()->getEffect().addParameter(std::move(trigger), {});
    auto* tap = core.setup()->getEffect().findParameter("tap");
    auto& engine = core.setup()->engine;

    // 7 is a marker: a push of either trigger value, 0 or 1, would overwrite it.
    engine.modeFactor = 7;
    core.getCurrentSetup()->sendParameterToEngine("tap");
    EXPECT_FLOAT_EQ(engine.modeFactor, 7) << "a trigger at 0 pushes nothing";
    tap->setUserValue(1);
    core.getCurrentSetup()->sendParameterToEngine("tap");
    EXPECT_FLOAT_EQ(engine.modeFactor, 1);
    EXPECT_EQ(tap->getUserValue(), 0);
}

TEST(PluginSetup, ACompoundSendsEachMemberUnderItsOwnIndex)
{
    ProductEnvironment environment;
    GainCore core;
    // Has no value of its own, hence the three "has" methods returning false; the values sit in a
    // switch, a continuous and a discrete member, each with its own engine index.
    struct Compound : qx::CompoundParameter
    {
        Compound() : qx::CompoundParameter(-1, "band", "Band", "")
        {
            onOff.setEngineIndex(invertRow);
            level.setEngineIndex(gainRow);
            step.setEngineIndex(modeRow);
            // These values differ from the engine's initial ones (not inverted, 0 dB, factor 1),
            // so a member that was not sent would show.
            onOff.setBoolValue(true);
            level.setUserValue(-6);
            step.setIndex(2);
        }
        Compound(const Compound&) = default;
        std::unique_ptr<qx::Parameter> clone() const override { return std::make_unique<Compound>(*this); }
        bool hasUserValue() const override { return false; }
        bool hasNormalisedValue() const override { return false; }
        bool hasIndex() const override { return false; }
        const qx::Parameter& getSwitchMember() const override { return onOff; }
        const qx::Parameter& getContinuousMember() const override { return level; }
        const qx::Parameter& getDiscreteMember() const override { return step; }

        qx::BoolParameter onOff{-1, "on", "On", false, "", "", ""};
        qx::FloatParameter level{-1, "level", "Level", "dB", "", 0};
        qx::DiscreteParameter step{-1, "step", "Step", {"a", "b", "c"}, 0, ""};
    };
    core.setup()->getEffect().addParameter(std::make_unique<Compound>(), {});
    // One send by the compound's id must reach three rows. The discrete member arrives as its
    // index, 2.
    core.getCurrentSetup()->sendParameterToEngine("band");
    auto& engine = core.setup()->engine;
    EXPECT_TRUE(engine.invert.load());
    EXPECT_FLOAT_EQ(engine.gainDb.load(), -6);
    EXPECT_FLOAT_EQ(engine.modeFactor.load(), 2);
}

TEST(PluginEditorComponent, FollowsItsContentAlsoWhenScaled)
{
    ProductEnvironment environment;
    GainCore core;
    qx::PluginEditorComponent editor{&core};
    auto* content = editor.getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(editor.getWidth(), 300);
    EXPECT_EQ(editor.getHeight(), 150);

    // The editor takes the transformed size, 300 x 1.5 by 150 x 1.5. If it then resized the
    // content to 450x225, the scale would be applied twice.
    content->setTransform(juce::AffineTransform::scale(1.5f));
    EXPECT_EQ(editor.getWidth(), 450);
    EXPECT_EQ(editor.getHeight(), 225);
    EXPECT_EQ(content->getWidth(), 300) << "no size handed back to the content";
    content->setTransform(juce::AffineTransform::scale(0.75f));
    content->setSize(400, 200);
    EXPECT_EQ(editor.getWidth(), 300);
    EXPECT_EQ(editor.getHeight(), 150);
    EXPECT_EQ(content->getWidth(), 400);

    // Without a scale the opposite direction is checked: a size given to the editor passes on to
    // its content.
    content->setTransform({});
    editor.setSize(500, 260);
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 0, 500, 260));
}

TEST(PluginEditorComponent, OpeningAnEditorDismissesOpenDialogs)
{
    ProductEnvironment environment;
    GainCore core;
    juce::Component dialog;
    dialog.enterModalState(false);
    ASSERT_TRUE(dialog.isCurrentlyModal());
    {
        // The inner scope deletes the editor while the core that made it still exists.
        std::unique_ptr<juce::AudioProcessorEditor> editor{core.createEditor()};
        EXPECT_FALSE(dialog.isCurrentlyModal());
        EXPECT_NE(dynamic_cast<qx::PluginEditorComponent*>(editor.get()), nullptr);
    }
    // The condition never holds, so this runs the message loop for the full 20 ms and lets pending
    // messages arrive while the dialog and the core are still there.
    runMessagesUntil([] { return false; }, 20);
}

} // namespace
