/*
 * Checks how gain values set by a host reach the core, depending on the calling thread, an open
 * gesture and offline rendering. A short-lived thread plays the host and is joined before anything
 * is checked, then the test thread runs the message loop to let deferred work happen. The applied
 * counter tells how often a value was handed to the core, and coreGain tells what arrived there.
 */
#include "core/TestProduct.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using namespace qor::test;

class AutomationThreaded : public testing::Test
{
protected:
    // The tests use the pointer without checking it, and a failed ASSERT in SetUp keeps the test
    // body from running.
    void SetUp() override { ASSERT_NE(gain, nullptr); }

    float coreGain() const { return core.getCurrentSetup()->getParameterNormalised("gain"); }

    // Members are built in this order and destroyed in reverse: the environment outlives the core,
    // and gain is looked up in a finished core.
    ProductEnvironment environment;
    GainCore core;
    GainAutomation* gain = core.automation("gain");
};

TEST_F(AutomationThreaded, HostValuesFromAnotherThreadReachTheCoreOnceOnTheMessageThread)
{
    std::thread host{[&]
                     {
                         gain->setValue(0.2f);
                         gain->setValue(0.3f);
                         gain->setValue(0.4f);
                     }};
    host.join();
    // No messages have run since the host thread started, so the core still has its initial 0.5.
    EXPECT_FLOAT_EQ(coreGain(), 0.5f) << "not applied on the host's thread";
    EXPECT_TRUE(runMessagesUntil([&] { return gain->applied > 0; }));
    // The condition never holds, so the loop runs to its limit and a second application would have
    // time to show up.
    runMessagesUntil([] { return false; }, 60);
    EXPECT_EQ(gain->applied, 1);
    EXPECT_FLOAT_EQ(coreGain(), 0.4f);
}

TEST_F(AutomationThreaded, AnOpenGestureKeepsHostValuesOut)
{
    core.beginParameterGesture("gain", false);
    std::thread host{[&] { gain->setValue(0.9f); }};
    host.join();
    runMessagesUntil([] { return false; }, 60);
    EXPECT_EQ(gain->applied, 0);
    EXPECT_FLOAT_EQ(coreGain(), 0.5f);
    core.endParameterGesture("gain", false);
}

TEST_F(AutomationThreaded, OfflineRenderingAppliesAtOnceAndAgainLater)
{
    core.setNonRealtime(true);
    std::thread host{[&] { gain->setValue(0.7f); }};
    host.join();
    EXPECT_FLOAT_EQ(coreGain(), 0.7f);
    EXPECT_EQ(gain->applied, 1) << "before setValue returned";
    EXPECT_TRUE(runMessagesUntil([&] { return gain->applied == 2; })) << "and once more on the message thread";
    core.setNonRealtime(false);
}

TEST_F(AutomationThreaded, AnAppliedStateRefreshesTheHostValues)
{
    auto xml = core.createStateXml(0);
    xml->getChildByName("effect")
        ->getChildByName("parameters")
        ->getChildByAttribute("name", "gain")
        ->setAttribute("user_value", 12.0);
    ASSERT_TRUE(core.applyStateXml(*xml, 0).wasOk());
    // The gain range is linear from -24 to 24 dB, so 12 dB is (12 + 24) / 48 = 0.75.
    EXPECT_FLOAT_EQ(gain->getValue(), 0.75f);
    EXPECT_EQ(gain->applied, 0) << "a refresh is not handed back to the core";
}

} // namespace
