/*
 * Runs the waiting wheel and the lambda-based timer and updater against the real message loop. The
 * timing tests change something, then check at once or pump messages until a condition holds; the
 * painting tests read pixels from an image and need no window.
 */
#include "ui/widgets/LambdaAdapters.h"
#include "ui/widgets/WaitingWheel.h"

#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

TEST(WaitingWheel, SpinsOnlyWhileOnScreen)
{
    if (!fixtures::hasDisplay())
        GTEST_SKIP() << "needs a display";

    juce::Component window;
    qx::WaitingWheel wheel("wheel");
    wheel.setBounds(0, 0, 40, 40);
    window.addAndMakeVisible(wheel);
    // start() asks for spinning; the ticks themselves wait until the wheel is showing, which first
    // happens inside the block below.
    wheel.start();
    EXPECT_FALSE(wheel.isTicking()) << "the window is not on screen yet";

    {
        fixtures::OnScreen screen(window, 60, 60);
        ASSERT_TRUE(fixtures::pumpUntil([&] { return wheel.isTicking(); }, 2000));
        const int phase = wheel.getPhase();
        ASSERT_TRUE(fixtures::pumpUntil([&] { return wheel.getPhase() != phase; }, 2000));

        window.setVisible(false);
        // Hiding an ancestor has to stop the ticks at once, so no messages are pumped in between.
        EXPECT_FALSE(wheel.isTicking());
        window.setVisible(true);
        EXPECT_TRUE(wheel.isTicking());

        // Moved into another window that is hidden: the new ancestors are watched, the old ones no longer.
        juce::Component other;
        other.addChildComponent(wheel);
        EXPECT_FALSE(wheel.isTicking());
        window.setVisible(false);
        window.setVisible(true);
        EXPECT_FALSE(wheel.isTicking());
        window.addAndMakeVisible(wheel);
        EXPECT_TRUE(wheel.isTicking());
    }
    // Leaving the desktop sends no visibility change; the next tick notices.
    EXPECT_TRUE(fixtures::pumpUntil([&] { return !wheel.isTicking(); }, 1000));
}

TEST(WaitingWheel, SpokesReachTheRadius)
{
    // The spoke pointing up spans 0.4 to 1 of the radius above the centre (50, 30).
    const auto spokeTop = [](float radius)
    {
        qx::WaitingWheel wheel("wheel");
        wheel.setSize(100, 60);
        wheel.numSpokes = 1;
        wheel.radius = radius;
        wheel.spokeColour = juce::Colours::black;
        const auto image = fixtures::paintOf(wheel);
        int top = 0;
        // Walks down the column through the centre to the first pixel more than half covered.
        // Radius 10 gives row 20 and so a reach of 10; radius 0 stands for the largest that fits,
        // 30.
        while (top < 30 && image.getPixelAt(50, top).getAlpha() <= 128)
            ++top;
        return 30 - top;
    };
    EXPECT_NEAR(spokeTop(10.0f), 10, 1);
    EXPECT_NEAR(spokeTop(0.0f), 30, 1);
    EXPECT_NEAR(spokeTop(100.0f), 30, 1); // never beyond the component
}

TEST(WaitingWheel, NoSpokesPaintsOnlyTheBackground)
{
    qx::WaitingWheel wheel("wheel");
    wheel.setSize(10, 10);
    wheel.numSpokes = 0;
    wheel.backgroundColour = juce::Colours::yellow;
    const auto image = fixtures::paintOf(wheel);
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colours::yellow);
    EXPECT_EQ(image.getPixelAt(5, 1), juce::Colours::yellow);
    // Both start as true so that a false can only come from the call.
    bool intercepts = true, children = true;
    wheel.getInterceptsMouseClicks(intercepts, children);
    EXPECT_FALSE(intercepts);
}

TEST(LambdaAdapters, RunTheirFunctions)
{
    int ticks = 0;
    // The function may name the timer it belongs to, since it first runs after construction.
    // Stopping at 3 keeps the count from passing the value awaited.
    qx::LambdaTimer timer(
        [&]
        {
            if (++ticks == 3)
                timer.stopTimer();
        });
    timer.startTimer(5);
    ASSERT_TRUE(fixtures::pumpUntil([&] { return ticks == 3; }));

    int updates = 0;
    qx::LambdaAsyncUpdater updater([&] { ++updates; });
    updater.triggerAsyncUpdate();
    // Triggers that come before the update has run are merged, so two calls give one update.
    updater.triggerAsyncUpdate();
    ASSERT_TRUE(fixtures::pumpUntil([&] { return updates == 1; }));

    // A pending update dies with its updater.
    {
        qx::LambdaAsyncUpdater doomed([&] { ++updates; });
        doomed.triggerAsyncUpdate();
    }
    // Leaves time for a stray second update to arrive; the count must still be 1.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(updates, 1);

    qx::LambdaTimer empty;
    empty.timerCallback(); // no function: nothing happens
}
