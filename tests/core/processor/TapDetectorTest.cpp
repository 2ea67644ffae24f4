/*
 * Checks the averaging of tap intervals with a clock that the test sets by hand, so no step waits
 * in real time.
 */
#include "core/processor/TapDetector.h"

#include <gtest/gtest.h>

namespace
{

TEST(TapDetector, AveragesTheLastThreeTapsAndForgetsAfterAPause)
{
    juce::int64 now = 10000;
    // The clock reads the variable by reference, so setting it before tap() decides the time that
    // the tap gets.
    qx::TapDetector taps{[&] { return now; }};
    const auto tapAt = [&](juce::int64 t)
    {
        now = t;
        taps.tap();
    };

    tapAt(10000);
    tapAt(11000);
    EXPECT_FALSE(taps.isComplete());
    EXPECT_EQ(taps.getTapsPerSecond(), 0);
    tapAt(12000);
    EXPECT_TRUE(taps.isComplete());
    // Three taps span two intervals: (12000 - 10000) / 2 = 1000 ms.
    EXPECT_FLOAT_EQ(taps.getIntervalSeconds(), 1);
    EXPECT_FLOAT_EQ(taps.getTapsPerSecond() * 60, 60);

    tapAt(16000);
    EXPECT_FALSE(taps.isComplete()) << "a pause of 4 s starts a new series";
    tapAt(16100);
    tapAt(16200);
    EXPECT_FLOAT_EQ(taps.getTapsPerSecond(), 10);
    EXPECT_FLOAT_EQ(taps.getIntervalSeconds(), 0.1f);
    // The tap at 16000 drops out, which leaves (16500 - 16100) / 2 = 200 ms.
    tapAt(16500);
    EXPECT_FLOAT_EQ(taps.getIntervalSeconds(), 0.2f) << "the oldest tap went";

    tapAt(19500);
    EXPECT_TRUE(taps.isComplete()) << "exactly 3000 ms still belongs to the series";
    tapAt(19500);
    tapAt(19500);
    // The last three taps span 0 ms; the rate is then 0 instead of a division by zero.
    EXPECT_EQ(taps.getTapsPerSecond(), 0) << "taps within one millisecond";
    EXPECT_EQ(taps.getIntervalSeconds(), 0);
}

} // namespace
