/*
 * Ties a label, a component or a lambda to a plugin core through small carers, and checks that
 * each one follows the core. A test attaches the object to a fresh core, changes the core through
 * its setters, then reads the widget or a recorded call. The flag that ends those setters decides
 * whether listeners are told, so a carer reacts to true and needs an explicit refresh after false.
 */
#include "ui/carers/PresetCarers.h"

#include "core/processor/LambdaListener.h"
#include "core/TestProduct.h"

#include <gtest/gtest.h>

using namespace qor::test;

namespace
{

// The environment is declared before the core, so it is built first and destroyed last, and the
// core lives wholly inside it.
struct PresetCarers : testing::Test
{
    ProductEnvironment environment;
    GainCore core;
};

TEST_F(PresetCarers, TheNameShowsTheBankOnlyWhenAskedAndKnown)
{
    struct Case
    {
        bool showBankName;
        const char* bank;
        const char* expected;
    };
    for (const auto& c :
         {Case{false, "Masters", "Warm"}, Case{true, "", "Warm"}, Case{true, "Masters", "Masters - Warm"}})
    {
        juce::Label label;
        qx::CurrentPresetNameDisplayCarer carer(&core, &label);
        carer.showBankName = c.showBankName;
        core.setSourcePreset(c.bank, "Warm", "12", true);
        EXPECT_EQ(label.getText(), c.expected) << c.bank << c.showBankName;
        // The core outlives each round while the label and carer are new, so its preset is emptied
        // before the next case.
        core.setSourcePreset({}, {}, {}, true);
    }

    juce::Label label;
    qx::CurrentPresetNameDisplayCarer carer(&core, &label);
    carer.showBankName = true;
    carer.separator = " / ";
    carer.refresh();
    core.setSourcePreset("Bank", "Preset", "3", false);
    EXPECT_EQ(label.getText(), "") << "no notification, no refresh";
    carer.refresh();
    EXPECT_EQ(label.getText(), "Bank / Preset");
}

TEST_F(PresetCarers, TheDotShowsExactlyWhileTheStateIsModified)
{
    juce::Component dot;
    qx::CurrentPresetDirtyIndicatorCarer carer(&core, &dot);
    core.setSetupDirty(false, true);
    carer.refresh();
    EXPECT_FALSE(dot.isVisible());
    core.setParameterNormalised("gain", 0.8f, true);
    EXPECT_TRUE(dot.isVisible()) << "the first change marks the state modified";
    core.setSetupDirty(false, true);
    EXPECT_FALSE(dot.isVisible()) << "as loading a preset does";
}

TEST_F(PresetCarers, ALambdaCarerRunsOnItsOwnParameterOnly)
{
    int runs = 0;
    qx::LambdaParameterCarer carer(&core, "invert", [&runs] { ++runs; });
    core.setParameterBool("invert", true, true);
    EXPECT_EQ(runs, 1);
    core.setParameterNormalised("gain", 0.1f, true);
    EXPECT_EQ(runs, 1);
    const auto state = core.createStateXml(static_cast<int>(qx::StateMode::undo));
    ASSERT_TRUE(core.applyStateXml(*state, static_cast<int>(qx::StateMode::undo)).wasOk());
    // Only a lower bound: an applied state must run the lambda at least once more, but may do so
    // several times.
    EXPECT_GE(runs, 2) << "an applied state refreshes it";
}

TEST_F(PresetCarers, ALambdaListenerHearsOnlyWhatItHasFunctionsFor)
{
    qx::PluginCore::LambdaListener listener;
    std::vector<int> modes;
    listener.onStateApplied = [&modes](qx::PluginCore*, int mode) { modes.push_back(mode); };
    core.addListener(&listener);
    // Parameter, gesture and dirty events arrive here while only onStateApplied is set, so the
    // listener must pass over its empty functions.
    core.setParameterNormalised("gain", 0.2f, true);
    core.beginParameterGesture("gain", true);
    core.endParameterGesture("gain", true);
    core.setSetupDirty(false, true);
    EXPECT_TRUE(modes.empty());
    const auto state = core.createStateXml(static_cast<int>(qx::StateMode::undo));
    ASSERT_TRUE(core.applyStateXml(*state, static_cast<int>(qx::StateMode::undo)).wasOk());
    EXPECT_EQ(modes, std::vector<int>{static_cast<int>(qx::StateMode::undo)});

    std::vector<juce::String> heard;
    listener.onParameterChanged = [&heard](qx::PluginCore*, const qx::ParameterAddress& a, void*)
    { heard.push_back("changed " + a.parameterName); };
    listener.onParameterGestureEnded = [&heard](qx::PluginCore*, const qx::ParameterAddress& a)
    { heard.push_back("ended " + a.parameterName); };
    core.setParameterBool("invert", true, true);
    core.beginParameterGesture("gain", true);
    core.endParameterGesture("gain", true);
    // The gesture's beginning is absent because no function was set for it.
    EXPECT_EQ(heard, (std::vector<juce::String>{"changed invert", "ended gain"}));
    // The listener is local and dies before the fixture's core, which would otherwise keep a
    // dangling pointer to it.
    core.removeListener(&listener);
}

} // namespace
