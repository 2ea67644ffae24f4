#include "core/threads/RealtimeSafeNotifier.h"

#include <juce_events/juce_events.h>

#include <set>
#include <vector>

namespace qx
{

namespace
{

// The one thread that turns raised flags into deliveries. It never waits for the message thread: it posts the
// delivery and goes back to sleep, so stopping it never hangs.
class DispatcherThread : public juce::Thread
{
public:
    DispatcherThread() : juce::Thread("RealtimeSafeNotifier dispatcher") {}
    ~DispatcherThread() override { stopThread(10000); }

    void add(RealtimeSafeNotifier* notifier)
    {
        const juce::ScopedLock sl(lock);
        notifiers.insert(notifier);
        if (!isThreadRunning())
            startThread();
    }

    void remove(RealtimeSafeNotifier* notifier)
    {
        const juce::ScopedLock sl(lock);
        notifiers.erase(notifier);
        if (notifiers.empty())
        {
            signalThreadShouldExit();
            notify();
            stopThread(5000);
        }
    }

    void wakeUp() { wake.store(true); }

    bool running()
    {
        const juce::ScopedLock sl(lock);
        return isThreadRunning();
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            wait(20);
            if (threadShouldExit())
                break;
            if (wake.exchange(false) && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                juce::MessageManager::callAsync([this] { deliver(); });
        }
    }

    // Message thread. A handler may delete notifiers, so each is looked up again before it is served.
    void deliver()
    {
        std::vector<RealtimeSafeNotifier*> snapshot;
        {
            const juce::ScopedLock sl(lock);
            snapshot.assign(notifiers.begin(), notifiers.end());
        }
        for (auto* notifier : snapshot)
        {
            {
                const juce::ScopedLock sl(lock);
                if (notifiers.count(notifier) == 0)
                    continue;
            }
            if (notifier->takePending())
                notifier->handleNotification();
        }
    }

private:
    juce::CriticalSection lock;
    std::set<RealtimeSafeNotifier*> notifiers;
    std::atomic<bool> wake{false};
};

DispatcherThread& dispatcher()
{
    static DispatcherThread instance;
    return instance;
}

bool deliversAtOnce()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

} // namespace

RealtimeSafeNotifier::RealtimeSafeNotifier()
{
    dispatcher().add(this);
}

RealtimeSafeNotifier::RealtimeSafeNotifier(std::function<void()> function) : onNotification(std::move(function))
{
    dispatcher().add(this);
}

RealtimeSafeNotifier::~RealtimeSafeNotifier()
{
    dispatcher().remove(this);
}

void RealtimeSafeNotifier::notify()
{
    if (deliversAtOnce())
    {
        pending.store(false);
        handleNotification();
        return;
    }
    pending.store(true);
    dispatcher().wakeUp();
}

void RealtimeSafeNotifier::handleNotification()
{
    // Called through a copy, so that the function may delete this notifier.
    if (auto function = onNotification)
        function();
}

bool RealtimeSafeNotifier::isDispatcherRunning()
{
    return dispatcher().running();
}

} // namespace qx
