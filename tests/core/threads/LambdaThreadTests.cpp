/*
 * Covers LambdaThread, which runs a replaceable function on a thread, and LambdaThreadLauncher,
 * which keeps launched threads until they are done. Waits have time limits, so a failure shows up
 * as a failed check and not as a hang.
 */
#include "core/threads/LambdaThread.h"

#include "support/JuceFixtures.h"

#include <gtest/gtest.h>

#include <atomic>

using fixtures::pumpUntil;

TEST(LambdaThreadThreaded, StartOnARunningThreadKeepsItsFunction)
{
    qx::LambdaThread thread("test");
    juce::WaitableEvent release;
    std::atomic<int> ran{0};

    thread.start(
        [&]
        {
            release.wait(5000);
            ran = 1;
        });
    // The thread has to be running before the second start, or that call could still supply the
    // function.
    ASSERT_TRUE(pumpUntil([&] { return thread.isThreadRunning(); }));
    thread.start([&] { ran = 2; });
    thread.setFunction([&] { ran = 3; });
    // Only now can the first function finish; the two later ones were offered while it was
    // waiting.
    release.signal();
    ASSERT_TRUE(thread.waitForThreadToExit(5000));
    EXPECT_EQ(ran.load(), 1);

    // Once stopped, the next start takes the new function.
    thread.start([&] { ran = 4; });
    ASSERT_TRUE(thread.waitForThreadToExit(5000));
    EXPECT_EQ(ran.load(), 4);
}

TEST(LambdaThreadThreaded, AFinishedLaunchIsDeletedOnTheMessageThread)
{
    qx::LambdaThreadLauncher launcher;
    std::atomic<bool> ran{false};
    launcher.launch({[&] { ran = true; }, "worker", 1000});
    // Holds even if the function has already returned, because finished threads are removed on the
    // message thread, which has not run its loop yet.
    EXPECT_EQ(launcher.getNumRunning(), 1);
    ASSERT_TRUE(pumpUntil([&] { return launcher.getNumRunning() == 0; }));
    EXPECT_TRUE(ran.load());
}

TEST(LambdaThreadThreaded, DestroyingTheLauncherStopsWhatStillRuns)
{
    // Declared outside the scope, so it outlives the launcher and the thread that writes to it.
    std::atomic<bool> sawExitRequest{false};
    {
        qx::LambdaThreadLauncher launcher;
        launcher.launch({[&]
                         {
                             while (!juce::Thread::currentThreadShouldExit())
                                 juce::Thread::sleep(1);
                             sawExitRequest = true;
                         },
                         "long", 5000});
        ASSERT_TRUE(pumpUntil([] { return true; }));
    }
    EXPECT_TRUE(sawExitRequest.load());
    // No async update of the stopped thread may arrive after its deletion.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}
