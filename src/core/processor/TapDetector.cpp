/*
 * Keeps the clock times of the latest taps under a lock and derives the average interval, or its
 * inverse, from the first and last.
 */
#include "core/processor/TapDetector.h"

namespace qx
{

TapDetector::TapDetector(Clock clockToUse) : clock(std::move(clockToUse))
{
    if (!clock)
        clock = [] { return juce::Time::currentTimeMillis(); };
}

void TapDetector::tap()
{
    const auto now = clock();
    const juce::ScopedLock sl(lock);
    // A gap of exactly 3000 ms still continues the series.
    if (!tapTimes.isEmpty() && now - tapTimes.getLast() > timeoutMs)
        tapTimes.clearQuick();
    tapTimes.add(now);
    if (tapTimes.size() > numTaps)
        tapTimes.removeRange(0, tapTimes.size() - numTaps);
}

bool TapDetector::isComplete() const
{
    const juce::ScopedLock sl(lock);
    return tapTimes.size() == numTaps;
}

// Callers hold the lock and have checked that the series is complete.
juce::int64 TapDetector::spanMs() const
{
    return tapTimes.getLast() - tapTimes.getFirst();
}

float TapDetector::getIntervalSeconds() const
{
    const juce::ScopedLock sl(lock);
    if (tapTimes.size() != numTaps)
        return 0;
    // Taps at 0, 500 and 1000 ms span two intervals: 0.5 seconds each, or 2 taps per second.
    return static_cast<float>(spanMs()) / static_cast<float>(tapTimes.size() - 1) / 1000.0f;
}

float TapDetector::getTapsPerSecond() const
{
    const juce::ScopedLock sl(lock);
    if (tapTimes.size() != numTaps || spanMs() == 0)
        return 0;
    return static_cast<float>(tapTimes.size() - 1) * 1000.0f / static_cast<float>(spanMs());
}

} // namespace qx
