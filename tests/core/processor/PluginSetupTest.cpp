/*
 * Checks how a set-up passes values on to its engine. The tests change the set-up or a parameter,
 * trigger the transfer and read the engine's fields, which keep the last value that arrived.
 * Special parameter types are defined locally and added to the effect, with engine indices that
 * lead to fields the test can read.
 */
#include "core/TestProduct.h"

#include <gtest/gtest.h>

namespace
{

using namespace qor::test;

TEST(PluginSetup, PreparesItsEngineWithinTheSupportedRates)
{
    ProductEnvironment environment;
    GainCore core;
    auto* setup = core.setup();
    for (const auto& [rate, prepared] : {std::pair{0.0f, 44100.0f}, {8000.0f, 11025.0f}, {384000.0f, 192000.0f}})
    {
        // Rates are held between 11025 and 192000, so 8000 goes up and 384000 comes down. Zero,
        // meaning no rate yet, becomes 44100 rather than the lower limit.
        setup->setSampleRate(rate);
        setup->prepareEngine();
        EXPECT_EQ(setup->engine.sampleRate, prepared) << rate;
    }
    // The limit is an upper bound, not a request: with no side-chain bus the count stays 0.
    setup->setSideChainChannelLimit(2);
    setup->prepareEngine();
    EXPECT_EQ(setup->engine.sideChainChannels, 0) << "one input bus has no side chain";
}

// "0042" parses as 42 but would be written back as "42", so it stays text. Otherwise two different
// ids could end up as the same number. The last entry has twenty digits, more than 64 bits can
// hold.
TEST(PluginSetup, AnIdIsANumberOnlyWhenItReadsBackTheSame)
{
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
    struct Trigger : qx::FloatParameter
    {
        Trigger() : qx::FloatParameter(-1, "tap", "Tap", "", "", 0) {}
        std::unique_ptr<qx::Parameter> clone() const override { return std::make_unique<Trigger>(*this); }
        int getType() const override { return qx::ParameterType::trigger; }
    };
    auto trigger = std::make_unique<Trigger>();
    // Sends the trigger to modeFactor, which the test can read.
    trigger->setEngineIndex(modeRow);
    core.setup()->getEffect().addParameter(std::move(trigger), {});
    // Looked up again because ownership went to the effect with the move.
    auto* tap = core.setup()->getEffect().findParameter("tap");
    auto& engine = core.setup()->engine;

    // 7 is a value neither send would produce, so it shows whether anything was written.
    engine.modeFactor = 7;
    core.getCurrentSetup()->sendParameterToEngine("tap");
    EXPECT_FLOAT_EQ(engine.modeFactor, 7) << "a trigger at 0 pushes nothing";
    tap->setUserValue(1);
    core.getCurrentSetup()->sendParameterToEngine("tap");
    EXPECT_FLOAT_EQ(engine.modeFactor, 1);
    // Sending puts the trigger back to 0, so another send would push nothing until it is set
    // again.
    EXPECT_EQ(tap->getUserValue(), 0);
}

TEST(PluginSetup, ACompoundSendsEachMemberUnderItsOwnIndex)
{
    ProductEnvironment environment;
    GainCore core;
    struct Compound : qx::CompoundParameter
    {
        Compound() : qx::CompoundParameter(-1, "band", "Band", "")
        {
            // Each member has its own engine index while the compound itself is given -1. The
            // values set below differ from the members' defaults, so a member that was skipped or
            // sent to the wrong place would show.
            onOff.setEngineIndex(invertRow);
            level.setEngineIndex(gainRow);
            step.setEngineIndex(modeRow);
            onOff.setBoolValue(true);
            level.setUserValue(-6);
            step.setIndex(2);
        }
        Compound(const Compound&) = default;
        std::unique_ptr<qx::Parameter> clone() const override { return std::make_unique<Compound>(*this); }
        // The compound denies having a value of its own in any form, which leaves its three
        // members as the things to send.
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
    core.getCurrentSetup()->sendParameterToEngine("band");
    auto& engine = core.setup()->engine;
    EXPECT_TRUE(engine.invert.load());
    EXPECT_FLOAT_EQ(engine.gainDb.load(), -6);
    // The step arrives as its index, 2.
    EXPECT_FLOAT_EQ(engine.modeFactor.load(), 2);
}

} // namespace
