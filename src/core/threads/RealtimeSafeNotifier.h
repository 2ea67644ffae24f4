#pragma once

#include <atomic>
#include <functional>

namespace qx
{

// Lets any thread raise a notification that is delivered on the message thread. Off the message thread, raising
// only sets two atomic flags: no lock, no allocation, no message. One process-wide thread polls the flags every
// 20 ms and posts the delivery; raised on the message thread, or with no message manager, delivery is at once.
// Any number of raises before a delivery lead to one delivery.
class RealtimeSafeNotifier
{
public:
    RealtimeSafeNotifier();
    explicit RealtimeSafeNotifier(std::function<void()> onNotification);
    virtual ~RealtimeSafeNotifier();

    RealtimeSafeNotifier(const RealtimeSafeNotifier&) = delete;
    RealtimeSafeNotifier& operator=(const RealtimeSafeNotifier&) = delete;

    void notify();
    [[nodiscard]] bool isPending() const { return pending.load(); }
    // Clears the flag, answering whether it was set.
    bool takePending() { return pending.exchange(false); }

    // Runs on the message thread; may delete this or any other notifier.
    virtual void handleNotification();

    std::function<void()> onNotification;

    // Whether the process-wide dispatcher thread runs (it does while any notifier exists).
    [[nodiscard]] static bool isDispatcherRunning();

private:
    std::atomic<bool> pending{false};
};

} // namespace qx
