#include "dsp/delay/Lfo.h"
#include "dsp/block/SharedNoise.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace
{

Lfo lfoAt(LfoWaveform waveform, float symmetry, std::uint32_t phase)
{
    Lfo lfo;
    lfo.invSampleRate = 1.0f / 1000.0f;
    lfo.setup(waveform, 1.0f, symmetry);
    lfo.phase = phase;
    return lfo;
}

constexpr std::uint32_t quarter = 1u << 30;
constexpr std::uint32_t half = 1u << 31;

TEST(Lfo, WaveformsAtKnownPhases)
{
    // Phases as unsigned words: half is x = -1, 3·quarter is x = -0.5, quarter is x = 0.5.
    struct Case
    {
        LfoWaveform waveform;
        float symmetry;
        std::uint32_t phase;
        double expected;
    };
    const double sinePeak = std::sin(1073741824.0 * 1.4628749e-9); // the sine's own scale falls just short of pi/2
    const Case cases[] = {
        {LfoWaveform::triangle, 0.5f, 0, -1.0},
        {LfoWaveform::triangle, 0.5f, quarter, 0.0},
        {LfoWaveform::triangle, 0.5f, half, 1.0},
        {LfoWaveform::square, 0.5f, quarter, 1.0},
        {LfoWaveform::square, 0.5f, half, -1.0},
        {LfoWaveform::saw, 0.5f, quarter, 0.5},
        {LfoWaveform::saw, 0.5f, 3 * quarter, -0.5},
        {LfoWaveform::sine, 0.5f, 0, 0.0},
        {LfoWaveform::sine, 0.5f, quarter, sinePeak},
        {LfoWaveform::sine, 0.5f, 3 * quarter, -sinePeak},
        // At the end of the cycle that scale reads 3.1415 for pi, so the sine stays 9.3e-5 above zero there.
        {LfoWaveform::sine, 0.5f, half - 1, std::sin(2147483648.0 * 1.4628749e-9)},
        // Symmetry 0.75 turns at x = 0.5: -1 at the start of the cycle, +1 at the turn, -1 again at the end.
        {LfoWaveform::skewedTriangle, 0.75f, half, -1.0},
        {LfoWaveform::skewedTriangle, 0.75f, 0, 1.0 / 3.0},
        {LfoWaveform::skewedTriangle, 0.75f, quarter, 1.0},
        {LfoWaveform::skewedTriangle, 0.75f, half - 1, -1.0},
        // The blend: the triangle alone at 0, minus the cosine at 1, halfway between at 0.5.
        {LfoWaveform::triangleCosine, 0.0f, quarter, 0.0},
        {LfoWaveform::triangleCosine, 1.0f, 0, -1.0},
        {LfoWaveform::triangleCosine, 1.0f, quarter, -std::cos(1073741824.0 * 1.4628749e-9)},
        {LfoWaveform::triangleCosine, 0.5f, half, 0.5 * 1.0 - 0.5 * std::cos(-2147483648.0 * 1.4628749e-9)},
    };
    for (const Case& c : cases)
    {
        Lfo lfo = lfoAt(c.waveform, c.symmetry, c.phase);
        EXPECT_NEAR(lfo.tick(), c.expected, 1e-5)
            << static_cast<int>(c.waveform) << " at symmetry " << c.symmetry << ", phase " << c.phase;
    }
}

TEST(Lfo, SquareAtAQuarterCycleAStep)
{
    Lfo lfo;
    lfo.waveform = LfoWaveform::square;
    lfo.increment = 1 << 30;
    std::vector<float> values;
    for (int i = 0; i < 9; ++i)
        values.push_back(lfo.tick());
    EXPECT_EQ(values, (std::vector<float>{1, 1, -1, -1, 1, 1, -1, -1, 1}));
}

TEST(Lfo, IncrementCountsACycleOf2To32Minus2To16)
{
    Lfo lfo;
    lfo.invSampleRate = 1.0f / 48000.0f;
    lfo.setup(LfoWaveform::sine, 3.0f, 0.5f);
    EXPECT_NEAR(lfo.increment, 3.0 * 4294901760.0 / 48000.0, 1.0);
    EXPECT_EQ(lfo.threshold, 0);

    // setup keeps the phase, so a rate change never jumps the output.
    lfo.phase = 123456789;
    lfo.setup(LfoWaveform::triangle, 0.1f, 0.3f);
    EXPECT_EQ(lfo.phase, 123456789u);
    EXPECT_NEAR(lfo.threshold, 2147450880.0 * (2 * 0.3 - 1), 256.0); // float rounding of 2·0.3 - 1
}

TEST(Lfo, RandomStepDrawsAtTheZeroCrossingAndTheWrap)
{
    Lfo lfo;
    lfo.waveform = LfoWaveform::randomStep;
    lfo.increment = 1 << 29; // eight ticks a cycle
    sharedNoise::reseed(1);
    std::uint32_t x = 1;
    auto nextDraw = [&x]
    {
        x = x * 1103515245u + 12345u;
        return static_cast<float>(static_cast<std::int32_t>(x & 0x3fffffffu)) / 536870912.0f - 1.0f;
    };

    // The phase leaves 0 upwards: the first sign change is at the fourth tick (into x = -1), the next at the
    // eighth (the wrap back to 0).
    float expected = 0.0f;
    for (int tick = 1; tick <= 32; ++tick)
    {
        if (tick % 4 == 0)
            expected = nextDraw();
        ASSERT_EQ(lfo.tick(), expected) << tick;
    }
}

TEST(Lfo, ExtremeSettingsStayFinite)
{
    // A rate beyond the step's range runs at the largest step; the phase wraps as an unsigned word.
    Lfo fast;
    fast.invSampleRate = 1.0f / 44100.0f;
    fast.setup(LfoWaveform::saw, 1e9f, 0.5f);
    EXPECT_EQ(fast.increment, std::numeric_limits<std::int32_t>::max());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(std::isfinite(fast.tick()));

    Lfo backwards;
    backwards.invSampleRate = 1.0f / 44100.0f;
    backwards.setup(LfoWaveform::saw, -1e9f, 0.5f);
    EXPECT_EQ(backwards.increment, std::numeric_limits<std::int32_t>::min());

    // Symmetry 0 and 1 leave one side of the skewed triangle no width: a falling and a rising ramp, never NaN.
    for (const auto& [symmetry, rising] : {std::pair{0.0f, false}, {1.0f, true}})
    {
        Lfo lfo;
        lfo.waveform = LfoWaveform::skewedTriangle;
        lfo.setup(LfoWaveform::skewedTriangle, 1.0f, symmetry);
        lfo.increment = 1 << 24; // 256 ticks a cycle
        lfo.phase = half;        // x = -1, the start of the cycle
        float previous = lfo.tick();
        EXPECT_NEAR(previous, rising ? -1.0f : 1.0f, 1e-4) << symmetry;
        for (int i = 1; i < 256; ++i)
        {
            const float value = lfo.tick();
            ASSERT_TRUE(std::isfinite(value)) << symmetry << " tick " << i;
            ASSERT_TRUE(rising ? value > previous : value < previous) << symmetry << " tick " << i;
            previous = value;
        }
    }
}

} // namespace
