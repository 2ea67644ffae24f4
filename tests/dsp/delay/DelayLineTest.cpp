#include "dsp/block/BlockBuffer.h"
#include "dsp/delay/CombVariable.h"
#include "dsp/delay/DelayItem.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{

using Block = std::array<float, blockSize>;

// A ramp of sample numbers, offset so that no value is zero: a delay of d samples shows as a value d lower, and
// linear and cubic interpolation of a ramp are exact.
Block rampBlock(int blockIndex)
{
    Block block{};
    for (int i = 0; i < blockSize; ++i)
        block[static_cast<size_t>(i)] = static_cast<float>(1000 + blockIndex * blockSize + i);
    return block;
}

// Writes ramp blocks 0..count-1; returns the value of the last sample written.
float writeRamp(DelayItem& line, int count)
{
    for (int b = 0; b < count; ++b)
        line.writeBlock(rampBlock(b).data());
    return static_cast<float>(1000 + count * blockSize - 1);
}

TEST(DelayItem, SizesToAPowerOfTwoAndStartsSilent)
{
    for (const auto& [minLength, length] : {std::pair{1000, 1024}, {1024, 1024}, {1025, 2048}, {1, 1}, {-5, 1}})
    {
        DelayItem line(minLength, true);
        EXPECT_EQ(line.size(), length) << minLength;
        EXPECT_EQ(line.writePosition(), length / 2) << minLength;
    }

    // Storage is zeroed from the start, so a line read before its first clear gives silence, not old memory.
    DelayItem line(4096, false);
    EXPECT_FALSE(line.isCleared());
    Block out{};
    out.fill(7.0f);
    line.readBlock(out.data(), 1000);
    for (float sample : out)
        ASSERT_EQ(sample, 0.0f);
}

TEST(DelayItem, ClearSilencesAndRewinds)
{
    DelayItem line(1000, true);
    writeRamp(line, 5);
    EXPECT_EQ(line.blockCount(), 5 * blockSize);
    line.clear();
    EXPECT_TRUE(line.isCleared());
    EXPECT_EQ(line.writePosition(), 512);
    EXPECT_EQ(line.blockCount(), 0);
    Block out{};
    for (int delay : {0, 100, 992})
    {
        line.readBlock(out.data(), delay);
        for (float sample : out)
            ASSERT_EQ(sample, 0.0f) << delay;
    }
}

TEST(DelayItem, IntegerReadsDelayTheWrittenSignal)
{
    DelayItem line(1000, false);
    line.clear();
    // 40 blocks wrap the 1024-sample line more than once.
    const float last = writeRamp(line, 40);
    Block out{};
    for (int delay : {0, 1, 31, 32, 500, 992})
    {
        line.readBlock(out.data(), delay);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ(out[static_cast<size_t>(i)], last - 31 + static_cast<float>(i - delay)) << delay << " " << i;

        Block sum{};
        sum.fill(1.0f);
        line.addDelayedBlock(sum.data(), delay, 0.5f);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ(sum[static_cast<size_t>(i)], 1.0f + 0.5f * out[static_cast<size_t>(i)]) << delay;
    }
}

TEST(DelayItem, FractionalReadsInterpolateAtTheStatesDelay)
{
    DelayItem line(4096, false);
    line.clear();
    const float last = writeRamp(line, 60);
    const float units = DelayItem::glideUnitsPerSample;
    for (const double delay : {0.0, 0.25, 7.5, 100.125, 1000.875})
    {
        const int state = static_cast<int>(delay * units);
        Block linear{}, cubic{}, added{};
        added.fill(2.0f);
        EXPECT_EQ(line.readLinear(linear.data(), state, static_cast<float>(delay), 2.0f), state);
        EXPECT_EQ(line.addLinear(added.data(), state, static_cast<float>(delay), 2.0f), state);
        EXPECT_EQ(line.readCubic(cubic.data(), state, static_cast<float>(delay), 2.0f), state);
        for (int i = 0; i < blockSize; ++i)
        {
            const double expected = last - 31 + i - delay;
            const auto k = static_cast<size_t>(i);
            ASSERT_NEAR(linear[k], 2.0 * expected, 2e-3) << delay;
            ASSERT_NEAR(added[k], 2.0 + 2.0 * expected, 2e-3) << delay;
            ASSERT_NEAR(cubic[k], 2.0 * (expected - 3.0), 2e-3) << delay;
        }
    }
}

TEST(DelayItem, CubicReadFollowsACurveBetweenSamples)
{
    // A slow sine: the four-point cubic lands on the curve between samples far closer than a straight line.
    DelayItem line(4096, false);
    line.clear();
    const double w = 0.05;
    int n = 0;
    for (int b = 0; b < 40; ++b)
    {
        Block block{};
        for (float& sample : block)
            sample = static_cast<float>(std::sin(w * n++));
        line.writeBlock(block.data());
    }
    const double delay = 50.5;
    const int state = static_cast<int>(delay * DelayItem::glideUnitsPerSample);
    Block cubic{}, linear{};
    (void)line.readCubic(cubic.data(), state, static_cast<float>(delay), 1.0f);
    (void)line.readLinear(linear.data(), state, static_cast<float>(delay), 1.0f);
    double cubicError = 0.0, linearError = 0.0;
    for (int i = 0; i < blockSize; ++i)
    {
        const double t = n - blockSize + i;
        cubicError = std::max(cubicError, std::fabs(cubic[static_cast<size_t>(i)] - std::sin(w * (t - delay - 3.0))));
        linearError = std::max(linearError, std::fabs(linear[static_cast<size_t>(i)] - std::sin(w * (t - delay))));
    }
    EXPECT_LT(cubicError, 2e-5);
    EXPECT_GT(linearError, 2e-4);
}

TEST(DelayItem, FractionalDelayGlidesOverTheBlock)
{
    DelayItem line(4096, false);
    line.clear();
    const float last = writeRamp(line, 60);
    // From state 0 toward 10 samples: 81920 / 32 = 2560 units a sample, so sample i is read 2560·i / 8192
    // samples late and the call ends on the target.
    Block out{};
    EXPECT_EQ(line.readLinear(out.data(), 0, 10.0f, 1.0f), 81920);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR(out[static_cast<size_t>(i)], last - 31 + i - 2560.0 * i / 8192.0, 2e-3) << i;

    // Downward, with a remainder: (8192 - 100001) / 32 = -2869.03 truncates toward zero to -2869 (rounding down
    // would give -2870), and the state ends 31 short of the target at most.
    const int reached = line.readCubic(out.data(), 100001, 1.0f, 1.0f);
    EXPECT_EQ(reached, 100001 - 2869 * 32);
    EXPECT_LE(std::abs(reached - 8192), 31);
}

TEST(DelayItem, ExtremeDelaysSaturateInsteadOfWrapping)
{
    DelayItem line(1024, false);
    line.clear();
    writeRamp(line, 4);
    Block out{};
    const int highest = std::numeric_limits<int>::max();
    // The target stops at the largest state: the glide heads up, never wraps to a negative delay.
    EXPECT_EQ(line.readLinear(out.data(), 0, 1e12f, 1.0f), highest / 32 * 32);
    EXPECT_EQ(line.readCubic(out.data(), 0, -1e12f, 1.0f), std::numeric_limits<int>::min() / 32 * 32);
    // From one end of the range to the other the difference needs more than 32 bits.
    const int reached = line.readLinear(out.data(), std::numeric_limits<int>::min(), 1e12f, 1.0f);
    EXPECT_GT(reached, highest - 32);
    EXPECT_EQ(line.readLinear(out.data(), 800, std::numeric_limits<float>::quiet_NaN(), 1.0f), 800 - 25 * 32);
    for (float sample : out)
        ASSERT_TRUE(std::isfinite(sample));
}

TEST(CombVariable, EchoesDecayByTheFeedback)
{
    constexpr int delay = 100;
    CombVariable comb(4096, false);
    comb.clear();
    comb.feedback = 0.5f;
    comb.delayState = delay * 4096;

    std::vector<float> out(32 * 20);
    std::vector<float> in(out.size(), 0.0f);
    in[3] = 1.0f;
    for (size_t pos = 0; pos < out.size(); pos += blockSize)
        comb.process(out.data() + pos, in.data() + pos, static_cast<float>(delay));

    for (size_t n = 0; n < out.size(); ++n)
    {
        const bool echo = n >= 3 && (n - 3) % delay == 0 && n > 3;
        const double expected = echo ? std::pow(0.5, static_cast<double>((n - 3) / delay - 1)) : 0.0;
        ASSERT_EQ(out[n], expected) << n;
    }
    EXPECT_EQ(comb.delayState, delay * 4096);
}

TEST(CombVariable, FractionalDelaySplitsTheEchoAndGlides)
{
    CombVariable comb(1024, false);
    comb.clear();
    comb.feedback = 0.0f;
    comb.delayState = 4096 * 40 + 2048; // 40.5 samples
    std::vector<float> in(64, 0.0f), out(64, 0.0f);
    in[0] = 1.0f;
    comb.process(out.data(), in.data(), 40.5f);
    comb.process(out.data() + 32, in.data() + 32, 40.5f);
    for (int n = 0; n < 64; ++n)
        ASSERT_EQ(out[static_cast<size_t>(n)], n == 40 || n == 41 ? 0.5f : 0.0f) << n;

    // A new delay is reached over one block, in equal steps.
    comb.process(out.data(), in.data(), 60.5f);
    EXPECT_EQ(comb.delayState, 4096 * 40 + 2048 + (4096 * 20) / 32 * 32);
    // Downward with a remainder the step truncates toward zero: (83148 - 247808) / 32 = -5145.6 gives -5145.
    comb.process(out.data(), in.data(), 20.3f);
    EXPECT_EQ(comb.delayState, 247808 - 5145 * 32);
    comb.process(out.data(), in.data(), 1e12f); // saturates: no overflow into a negative delay
    EXPECT_GT(comb.delayState, 0);
}

} // namespace
