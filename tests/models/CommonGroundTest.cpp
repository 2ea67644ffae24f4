/*
 * Pins the small building blocks that the models share to hand-computed numbers, mostly through
 * tables of input and expected output. The helpers are called directly, without running audio
 * through a model. Each test builds its own objects, so nothing carries over and the order of the
 * tests does not matter. The last model test works through the common TEffect interface instead:
 * it builds each model, lets it describe itself, changes a setting and lets it describe itself
 * again.
 */
#include "models/common/BasicDelay.h"
#include "models/common/ControlLaws.h"
#include "models/common/DisplayAxis.h"
#include "models/common/MeterBank.h"
#include "models/common/MidSide.h"
#include "models/common/SoloGates.h"
#include "models/console/MixBusDSP.h"
#include "models/console/TapeMachineSim.h"
#include "models/dynamics/TQdbx160.h"
#include "models/echo/AltecCompr.h"
#include "models/saturation/DBX180A.h"
#include "models/saturation/Dolby361.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>

namespace
{

TEST(DisplayAxis, RunsLogarithmicallyFrom22HzTo20kHz)
{
    constexpr int count = 200;
    // The middle point is the geometric mean of the two ends: sqrt(22 × 20000) = 663.325 Hz. The
    // tolerance is relative, 0.0022 Hz at the bottom and 2 Hz at the top.
    for (const auto& [point, hz] : {std::pair{0.0f, 22.0f}, {100.0f, 663.325f}, {200.0f, 20000.0f}})
        EXPECT_NEAR(displayAxis::pointHz(point, count), hz, hz * 1e-4f) << point;

    int result = 0;
    const float hz = 1000.0f;
    ASSERT_TRUE(displayAxis::convert(displayAxis::frequencyToPoint, &hz, count, result));
    // 200 × 3.8167 / 6.8124 = 112.05, cut to 112.
    EXPECT_EQ(result, static_cast<int>(count * std::log(1000.0 / 22.0) / std::log(20000.0 / 22.0)));
    const float point = 100.0f;
    ASSERT_TRUE(displayAxis::convert(displayAxis::pointToFrequency, &point, count, result));
    EXPECT_EQ(result, 663); // int(22 × 909.0909^(100 / 200)), int(663.3)
    // Mode 0 is neither of the two conversions, so convert has to refuse it.
    EXPECT_FALSE(displayAxis::convert(0, &point, count, result));

    // A frequency the logarithm cannot take has no point; it reads as the first.
    for (const float bad : {0.0f, -20.0f, std::nanf("")})
    {
        // 99 is a marker: a call that left the result untouched would fail the check for 0.
        result = 99;
        ASSERT_TRUE(displayAxis::convert(displayAxis::frequencyToPoint, &bad, count, result));
        EXPECT_EQ(result, 0) << bad;
    }

    // Past the axis's end the formula still holds while its reading fits an int, and stops at the int's range.
    const float twiceTheAxis = 2.0f * count;
    ASSERT_TRUE(displayAxis::convert(displayAxis::pointToFrequency, &twiceTheAxis, count, result));
    // 22 × 909.09² is about 18.18 million. Floats are 2 apart there, so the check leaves room for
    // rounding in the power.
    EXPECT_NEAR(result, 22.0 * std::pow(20000.0 / 22.0, 2.0), 50.0);
    // Casting a NaN, or a float beyond the range of int, is undefined in C++, so these inputs have
    // to be caught before the cast.
    const float farPoint = 1e6f, nanPoint = std::nanf("");
    ASSERT_TRUE(displayAxis::convert(displayAxis::pointToFrequency, &farPoint, count, result));
    EXPECT_EQ(result, std::numeric_limits<int>::max() - 127); // the largest float below 2^31
    ASSERT_TRUE(displayAxis::convert(displayAxis::pointToFrequency, &nanPoint, count, result));
    EXPECT_EQ(result, 0);
    const float infiniteHz = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(displayAxis::convert(displayAxis::frequencyToPoint, &infiniteHz, count, result));
    EXPECT_EQ(result, std::numeric_limits<int>::max() - 127);
}

TEST(ControlLaws, StepsPotsAndPiecewiseLines)
{
    // The position is multiplied by the step count and split into whole and fraction: 0.5 × 4.995
    // = 2.4975 gives step 2 and 0.4975. A count just below a whole number, such as 1.998, keeps
    // full travel inside step 1.
    for (const auto& [position, steps, step, fraction] :
         {std::tuple{0.5f, 4.995f, 2, 0.4975f}, {1.0f, 1.998f, 1, 0.998f}, {0.0f, 3.0f, 0, 0.0f}})
    {
        const StepPosition p = stepPosition(position, steps);
        EXPECT_EQ(p.step, step) << position;
        EXPECT_NEAR(p.fraction, fraction, 1e-5f) << position;
    }

    EXPECT_FLOAT_EQ(potLaw(0.0f, 30.0f), 0.0f);
    EXPECT_FLOAT_EQ(potLaw(1.0f, 30.0f), 1.0f);
    // The law is (30^x - 1) / 29, so half travel gives only 4.477 / 29 = 0.154.
    EXPECT_NEAR(potLaw(0.5f, 30.0f), (std::sqrt(30.0f) - 1.0f) / 29.0f, 1e-6f);

    const LawPoint law[] = {{0.0f, 20.0f}, {0.5f, 200.0f}, {1.0f, 2000.0f}};
    // Inside a segment the value is interpolated: 0.25 is halfway from 20 to 200, hence 110.
    // Outside the table the end values hold.
    for (const auto& [x, y] : {std::pair{-1.0f, 20.0f}, {0.25f, 110.0f}, {0.75f, 1100.0f}, {2.0f, 2000.0f}})
        EXPECT_FLOAT_EQ(piecewiseLinear(law, x), y) << x;
}

TEST(MeterReadings, FloorSilenceAndFallAsTheyAreRead)
{
    EXPECT_EQ(levelDb(0.0f), -10000.0f);
    // Just under 1e-4 the reading drops straight to the floor; the plain formula would give about
    // -80 dB.
    EXPECT_EQ(levelDb(0.99e-4f), -10000.0f);
    EXPECT_NEAR(levelDb(0.5f), -6.0206f, 1e-4f); // 20·log10(0.5)
    EXPECT_EQ(harmonicLevelDb(0.0f), -1000.0f) << "a silent output stage reads the floor, not minus infinity";
    EXPECT_NEAR(harmonicLevelDb(0.1f), -7.0f, 1e-5f); // 7·log10(0.1)

    MeterBallistics quiet, loud;
    loud.output = 0.5f;
    EXPECT_EQ(largerLevelDb(quiet, loud, 2), levelDb(0.5f));
    EXPECT_EQ(largerLevelDb(quiet, loud, 1), -1000.0f) << "one channel reads only the first meter, floored";

    float stored = -10.0f;
    // The read returns the stored value first and lets it fall afterwards, so the next read would
    // give -9.6.
    EXPECT_EQ(readFallingDb(stored), -10.0f);
    EXPECT_FLOAT_EQ(stored, -9.6f); // -10 × 0.96
}

TEST(SoloGates, ASoloSilencesOnlyTheOtherPath)
{
    // Both solos together leave both paths open, just as no solo does.
    for (const auto& [mid, side, midGate, sideGate] : {std::tuple{false, false, 1.0f, 1.0f},
                                                       {false, true, 0.0f, 1.0f},
                                                       {true, false, 1.0f, 0.0f},
                                                       {true, true, 1.0f, 1.0f}})
    {
        SoloGates gates{mid, side};
        SmoothedGain midGain, sideGain;
        midGain.setTargetLinear(0.5f);
        sideGain.setTargetLinear(0.5f);
        midGain.step();
        sideGain.step();
        // Only the targets may be scaled here. The current gains must stay at 0.5 so that later
        // steps make the change gradually instead of with a click.
        gates.applyTo(midGain, sideGain);
        EXPECT_EQ(midGain.target, 0.5f * midGate) << mid << side;
        EXPECT_EQ(sideGain.target, 0.5f * sideGate) << mid << side;
        EXPECT_EQ(midGain.current, 0.5f) << "a gate glides in";
    }
}

TEST(MidSideRouting, KeysComeFromTheSideChainsAsTheirCountSays)
{
    // Stage of two linked channels: own inputs, then the first side chain for both, then one each.
    for (const auto& [sideChains, first, second] : {std::tuple{0, 0, 1}, {1, 2, 2}, {2, 2, 3}})
    {
        // Indices 0 and 1 are the channels' own inputs, and the side chains follow from index 2.
        EXPECT_EQ(detectorInput(2, sideChains, 0), first) << sideChains;
        EXPECT_EQ(detectorInput(2, sideChains, 1), second) << sideChains;
    }
    EXPECT_EQ(detectorInput(1, 0, 0), 0);
    // With one channel the first side chain follows at index 1, and a second one is ignored.
    EXPECT_EQ(detectorInput(1, 2, 0), 1);

    // Both keys are constant over the block, so sample 7 can stand for all of them. Mid is
    // expected at their mean, (1 + 0.5) / 2 = 0.75.
    BlockBuffer keys[2];
    for (int i = 0; i < blockSize; ++i)
    {
        keys[0].data[i] = 1.0f;
        keys[1].data[i] = 0.5f;
    }
    KeyedBlock mid, side;
    routeMidSideKeys(mid, side, keys, 2, 2.0f);
    EXPECT_EQ(mid.key().data[7], 0.75f);
    EXPECT_EQ(side.key().data[7], 1.0f);
    routeMidSideKeys(mid, side, keys, 1, 2.0f);
    EXPECT_EQ(side.key().data[7], 1.0f);
}

// The models that live only inside others describe themselves as the registry lists them; the latency stays 0 even
// where an "Oversampling" row is switched on.
TEST(ModelsInsideOthers, DescribeThemselvesAsTheRegistryLists)
{
    struct Expected
    {
        const char* name;
        std::function<std::unique_ptr<TEffect>()> make;
        int rows;
        int kind;
    };
    const Expected models[] = {
        {"MixBusDSP", [] { return std::make_unique<MixBusDSP>(); }, 10, 1},
        {"TapeMachineSim", [] { return std::make_unique<TapeMachineSim>(); }, 11, 1},
        {"Dolby361", [] { return std::make_unique<Dolby361>(); }, 5, 6},
        {"DBX180A", [] { return std::make_unique<DBX180A>(); }, 4, 6},
        {"AltecCompr", [] { return std::make_unique<AltecCompr>(); }, 4, 6},
        {"TQdbx160", [] { return std::make_unique<TQdbx160>(); }, 4, 6},
    };
    for (const Expected& e : models)
    {
        const std::unique_ptr<TEffect> model = e.make();
        EffectInfo info;
        // The caller's value has to come back unchanged from describe.
        info.bufferHint = 16384;
        model->describe(info);
        EXPECT_EQ(info.parameterCount, e.rows) << e.name;
        EXPECT_EQ(info.kind, e.kind) << e.name;
        EXPECT_FALSE(info.flag) << e.name;
        EXPECT_EQ(info.bufferHint, 16384) << e.name;
        for (int i = 0; i < info.parameterCount; ++i)
            if (std::string_view(info.parameters[i].name) == "Oversampling")
                model->setParameter(i, false, 1.0f);
        // Described a second time because the latency could follow the switch; a model without
        // that row simply repeats its first answer.
        model->describe(info);
        EXPECT_EQ(info.latency, 0) << e.name;
    }
}

TEST(BasicDelay, HoldsAPowerOfTwo)
{
    // 262144 is 2^18 and stays as asked, while 1000 is rounded up to 2^10.
    EXPECT_EQ(BasicDelay(262144).size(), 262144);
    EXPECT_EQ(BasicDelay(1000).size(), 1024);
}

} // namespace
