#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace qx
{

// A named thread whose body is a stored function; the owner keeps it and starts it again as it needs.
class LambdaThread : public juce::Thread
{
public:
    using Function = std::function<void()>;

    explicit LambdaThread(const juce::String& name);
    ~LambdaThread() override;

    void run() override;

    // A running thread keeps its function; the given one is then dropped.
    void start(Function newFunction);
    void setFunction(const Function& newFunction);
    bool hasFunction() const;

protected:
    Function function;
};

// Starts fire-and-forget threads. Each removes and deletes itself on the message thread when its function ends;
// whatever still runs when the launcher goes is stopped and deleted then.
class LambdaThreadLauncher
{
public:
    struct LaunchParams
    {
        LambdaThread::Function function;
        juce::String threadName{"lambda"};
        int stopTimeoutMs = -1; // -1 waits without limit
    };

    class LaunchedThread : public LambdaThread, private juce::AsyncUpdater
    {
    public:
        LaunchedThread(LambdaThreadLauncher& owner, const LaunchParams& params);
        ~LaunchedThread() override;

        void run() override;
        int getStopTimeoutMs() const { return stopTimeoutMs; }

    private:
        void handleAsyncUpdate() override;

        int stopTimeoutMs = -1;
        LambdaThreadLauncher& launcher;
    };

    LambdaThreadLauncher() = default;
    ~LambdaThreadLauncher();

    static LambdaThreadLauncher& getInstance();

    void launch(const LaunchParams& params);
    void remove(LaunchedThread* thread);

    int getNumRunning() const;

private:
    std::vector<std::unique_ptr<LaunchedThread>> threads;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE(LambdaThreadLauncher)
};

} // namespace qx
