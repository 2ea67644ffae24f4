#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace qx
{

// A timer that runs a stored function.
class LambdaTimer : public juce::Timer
{
public:
    LambdaTimer() = default;
    explicit LambdaTimer(std::function<void()> f) : function(std::move(f)) {}
    ~LambdaTimer() override { stopTimer(); }

    void timerCallback() override
    {
        if (function)
            function();
    }

    std::function<void()> function;
};

// An asynchronous update that runs a stored function on the message thread.
class LambdaAsyncUpdater : public juce::AsyncUpdater
{
public:
    LambdaAsyncUpdater() = default;
    explicit LambdaAsyncUpdater(std::function<void()> f) : function(std::move(f)) {}
    ~LambdaAsyncUpdater() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        if (function)
            function();
    }

    std::function<void()> function;
};

} // namespace qx
