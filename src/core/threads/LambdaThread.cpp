/*
 * Runs stored functions on threads, either one that its owner restarts or several that a launcher
 * owns. A launched thread cannot delete itself, so it ends by posting an update, and the message
 * thread then has the launcher remove it. The launcher's lock guards its list of threads.
 */
#include "core/threads/LambdaThread.h"

namespace qx
{

LambdaThread::LambdaThread(const juce::String& name) : juce::Thread(name) {}

LambdaThread::~LambdaThread()
{
    function = nullptr;
}

void LambdaThread::run()
{
    if (function)
        function();
}

void LambdaThread::start(Function newFunction)
{
    // `run` reads the function without a lock, so it is replaced only while the thread is stopped.
    if (!isThreadRunning())
        function = std::move(newFunction);
    startThread();
}

void LambdaThread::setFunction(const Function& newFunction)
{
    if (!isThreadRunning())
        function = newFunction;
}

bool LambdaThread::hasFunction() const
{
    return static_cast<bool>(function);
}

LambdaThreadLauncher::LaunchedThread::LaunchedThread(LambdaThreadLauncher& owner, const LaunchParams& params)
    : LambdaThread(params.threadName)
    , stopTimeoutMs(params.stopTimeoutMs)
    , launcher(owner)
{
    function = params.function;
}

LambdaThreadLauncher::LaunchedThread::~LaunchedThread()
{
    // A removal already posted must not reach a deleted thread.
    cancelPendingUpdate();
}

void LambdaThreadLauncher::LaunchedThread::run()
{
    if (function)
        function();
    // Dropped here so that whatever the function holds dies on this thread, not on the message thread.
    function = nullptr;
    // A thread told to exit is already being stopped by the launcher and needs no removal.
    if (!threadShouldExit())
        triggerAsyncUpdate();
}

void LambdaThreadLauncher::LaunchedThread::handleAsyncUpdate()
{
    launcher.remove(this);
}

LambdaThreadLauncher::~LambdaThreadLauncher()
{
    std::vector<std::unique_ptr<LaunchedThread>> remaining;
    {
        const juce::ScopedLock sl(lock);
        // Emptied under the lock but stopped outside it, so that a function still calling the
        // launcher cannot block the wait.
        remaining.swap(threads);
    }
    for (auto& thread : remaining)
        thread->stopThread(thread->getStopTimeoutMs());
}

LambdaThreadLauncher& LambdaThreadLauncher::getInstance()
{
    static LambdaThreadLauncher instance;
    return instance;
}

void LambdaThreadLauncher::launch(const LaunchParams& params)
{
    LaunchedThread* started = nullptr;
    {
        const juce::ScopedLock sl(lock);
        threads.push_back(std::make_unique<LaunchedThread>(*this, params));
        started = threads.back().get();
    }
    started->startThread();
}

void LambdaThreadLauncher::remove(LaunchedThread* thread)
{
    const juce::ScopedLock sl(lock);
    const auto found =
        std::find_if(threads.begin(), threads.end(), [thread](const auto& owned) { return owned.get() == thread; });
    if (found == threads.end())
        return;
    auto owned = std::move(*found);
    threads.erase(found);
    // The function has ended, but the thread itself may still be finishing; it must stop before
    // `owned` deletes it.
    owned->stopThread(owned->getStopTimeoutMs());
}

int LambdaThreadLauncher::getNumRunning() const
{
    const juce::ScopedLock sl(lock);
    return static_cast<int>(threads.size());
}

} // namespace qx
