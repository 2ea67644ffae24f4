/*
 * Checks how notifications cross from other threads to the message thread, through
 * RealtimeSafeNotifier with its shared dispatcher and through AsapUpdater. Calls made on the
 * message thread are handled at once; calls from elsewhere wait until the test runs the message
 * loop. The tests join their helper threads first, so nothing can be delivered before that loop
 * starts.
 */
#include "core/TestProduct.h"

#include "core/threads/AsapUpdater.h"
#include "core/threads/RealtimeSafeNotifier.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using qor::test::runMessagesUntil;

TEST(NotifierThreaded, OnTheMessageThreadDeliveryIsImmediate)
{
    int delivered = 0;
    qx::RealtimeSafeNotifier notifier{[&] { ++delivered; }};
    notifier.notify();
    EXPECT_EQ(delivered, 1);
    EXPECT_FALSE(notifier.isPending());
}

TEST(NotifierThreaded, ManyRaisesFromAnotherThreadLeadToOneDelivery)
{
    // Atomic because the handler might run on another thread if delivery went wrong, which is what
    // onMessageThread records.
    std::atomic<int> delivered{0};
    std::atomic<bool> onMessageThread{true};
    qx::RealtimeSafeNotifier notifier{
        [&]
        {
            ++delivered;
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }};
    std::thread audio{[&]
                      {
                          for (int i = 0; i < 1000; ++i)
                              notifier.notify();
                      }};
    audio.join();
    EXPECT_TRUE(runMessagesUntil([&] { return delivered.load() > 0; }));
    // The condition is never met, so this keeps the loop going for its full time and gives a
    // surplus delivery the chance to appear.
    runMessagesUntil([] { return false; }, 60);
    EXPECT_EQ(delivered.load(), 1);
    EXPECT_TRUE(onMessageThread.load());
}

TEST(NotifierThreaded, TheDispatcherRunsWhileANotifierExistsAndStopsAtOnce)
{
    // The dispatcher is shared by all notifiers, so this also requires that earlier tests left
    // none behind.
    ASSERT_FALSE(qx::RealtimeSafeNotifier::isDispatcherRunning());
    {
        qx::RealtimeSafeNotifier first;
        qx::RealtimeSafeNotifier second;
        EXPECT_TRUE(qx::RealtimeSafeNotifier::isDispatcherRunning());
    }
    EXPECT_FALSE(qx::RealtimeSafeNotifier::isDispatcherRunning());
    // A stopped dispatcher must be able to start again for a later notifier.
    qx::RealtimeSafeNotifier again;
    EXPECT_TRUE(qx::RealtimeSafeNotifier::isDispatcherRunning());
}

TEST(NotifierThreaded, TheLastNotifierGoesWithoutAHangWhileDeliveriesAreQueued)
{
    auto notifier = std::make_unique<qx::RealtimeSafeNotifier>();
    std::thread{[&] { notifier->notify(); }}.join();
    // Let the dispatcher post its delivery, which the message thread has not run yet.
    juce::Thread::sleep(60);
    const auto start = juce::Time::getMillisecondCounter();
    notifier.reset();
    // Destruction happens on the message thread, so waiting there for the queued delivery would
    // never end.
    EXPECT_LT(juce::Time::getMillisecondCounter() - start, 500u);
    // Runs the delivery that was left in the queue, which must cope with its notifier being gone.
    runMessagesUntil([] { return false; }, 30);
}

TEST(NotifierThreaded, AHandlerMayDeleteNotifiers)
{
    std::unique_ptr<qx::RealtimeSafeNotifier> victim = std::make_unique<qx::RealtimeSafeNotifier>();
    int victimDeliveries = 0;
    victim->onNotification = [&] { ++victimDeliveries; };
    std::unique_ptr<qx::RealtimeSafeNotifier> killer;
    bool killed = false;
    killer = std::make_unique<qx::RealtimeSafeNotifier>(
        [&]
        {
            victim.reset();
            killer.reset();
            // Written through a capture after the notifier holding this handler is deleted, so the
            // function object being run has to outlive its notifier.
            killed = true;
        });
    // Plain pointers let the helper thread raise both without touching the unique_ptrs that the
    // handler resets.
    auto* rawKiller = killer.get();
    auto* rawVictim = victim.get();
    std::thread{[&]
                {
                    rawKiller->notify();
                    rawVictim->notify();
                }}
        .join();
    EXPECT_TRUE(runMessagesUntil([&] { return killed; }));
    runMessagesUntil([] { return false; }, 60);
    EXPECT_EQ(victim, nullptr);
    // Depending on which delivery comes first, the victim's handler has run once or not at all.
    EXPECT_LE(victimDeliveries, 1);
}

TEST(NotifierThreaded, AsapUpdatesRunNowOnTheMessageThreadAndLaterElsewhere)
{
    int updates = 0;
    qx::AsapUpdater updater{[&] { ++updates; }};
    updater.trigger();
    EXPECT_EQ(updates, 1);
    std::thread{[&] { updater.trigger(); }}.join();
    // The helper thread is done, but its update still waits for the message loop.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(runMessagesUntil([&] { return updates == 2; }));
}

} // namespace
