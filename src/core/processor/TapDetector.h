#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qx
{

// Turns taps in time into a tempo: the last three taps give the average interval; a pause of more than three
// seconds starts a new series. Taps may come from any thread.
class TapDetector
{
public:
    using Clock = std::function<juce::int64()>;

    // The clock answers milliseconds; by default the system clock.
    explicit TapDetector(Clock clock = {});

    void tap();
    [[nodiscard]] bool isComplete() const;
    // 0 until complete.
    [[nodiscard]] float getIntervalSeconds() const;
    // 0 until complete, and 0 for taps that all fell in one millisecond. Times 60 it is the tempo.
    [[nodiscard]] float getTapsPerSecond() const;

    static constexpr int numTaps = 3;
    static constexpr juce::int64 timeoutMs = 3000;

private:
    [[nodiscard]] juce::int64 spanMs() const;

    Clock clock;
    juce::CriticalSection lock;
    juce::Array<juce::int64> tapTimes;
};

} // namespace qx
