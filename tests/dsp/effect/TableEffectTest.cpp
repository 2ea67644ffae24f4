/*
 * Passes parameter changes through `TableEffect` and records what arrives at the model. A plain or
 * normalised value is looked up by row, clamped and converted before `applyParameter()` sees both
 * forms of it. `setParameter()` takes a plain value and returns the normalised one, while
 * `setParameterNormalised()` does the reverse.
 */
#include "dsp/effect/TableEffect.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{

// A model that records what reaches it.
class RecordingEffect : public TableEffect
{
public:
    // The enumerators index `rows`, so both must keep the same order; `rowCount` comes last
    // because it sizes the array.
    enum Row
    {
        gain,
        mode,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Gain", -12, 12, "dB"),
        integer("Mode", 0, 3),
    };

    // The 1 and the true come back from describe() as `kind` and `flag`.
    RecordingEffect() : TableEffect(rows, 1, true) {}

    struct Applied
    {
        int index;
        float value;
        float normalised;
    };
    std::vector<Applied> applied;
    int resets = 0;

    void reset() override { ++resets; }
    void process(BlockBuffer*, const BlockBuffer*, int) override {}

protected:
    void applyParameter(int index, float value, float normalised) override
    {
        applied.push_back({index, value, normalised});
    }
    int latencySamples() const override { return 7; }
};

TEST(TableEffect, DescribesItsTable)
{
    RecordingEffect effect;
    EffectInfo info;
    effect.describe(info);
    EXPECT_EQ(info.parameters, RecordingEffect::rows.data());
    EXPECT_EQ(info.parameterCount, 2);
    EXPECT_EQ(info.kind, 1);
    EXPECT_TRUE(info.flag);
    EXPECT_EQ(info.latency, 7);
    EXPECT_EQ(info.bufferHint, 16384);
}

TEST(TableEffect, ClampsThenApplies)
{
    RecordingEffect effect;
    EXPECT_FLOAT_EQ(effect.setParameter(RecordingEffect::gain, false, 30.0f), 1.0f);
    ASSERT_EQ(effect.applied.size(), 1u);
    EXPECT_EQ(effect.applied[0].value, 12.0f);
    EXPECT_EQ(effect.applied[0].normalised, 1.0f);

    // 0.7 of the range 0 to 3 is 2.1, which the integer row rounds to 2.
    EXPECT_FLOAT_EQ(effect.setParameterNormalised(RecordingEffect::mode, false, 0.7f), 2.0f);
    ASSERT_EQ(effect.applied.size(), 2u);
    EXPECT_EQ(effect.applied[1].index, RecordingEffect::mode);
    EXPECT_EQ(effect.applied[1].value, 2.0f);

    effect.setParameter(RecordingEffect::gain, false, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(effect.applied.back().value, -12.0f) << "a NaN becomes the minimum";
}

TEST(TableEffect, ConvertOnlyLeavesTheModelAlone)
{
    RecordingEffect effect;
    // With the second argument true the call only converts: (6 + 12) / 24 = 0.75, and back, -12 +
    // 0.25 · 24 = -6.
    EXPECT_FLOAT_EQ(effect.setParameter(RecordingEffect::gain, true, 6.0f), 0.75f);
    EXPECT_FLOAT_EQ(effect.setParameterNormalised(RecordingEffect::gain, true, 0.25f), -6.0f);
    EXPECT_TRUE(effect.applied.empty());
}

TEST(TableEffect, RowsOutsideTheTableDoNothing)
{
    RecordingEffect effect;
    // 2 is the first index past the table. Rejected rows return -1 and never reach
    // applyParameter().
    for (int index : {-1, 2, 10000})
    {
        EXPECT_EQ(effect.setParameter(index, false, 1.0f), -1.0f) << index;
        EXPECT_EQ(effect.setParameterNormalised(index, false, 0.5f), -1.0f) << index;
    }
    EXPECT_TRUE(effect.applied.empty());
}

TEST(TEffect, DefaultsAndActivation)
{
    RecordingEffect effect;
    EXPECT_EQ(effect.getGainReduction(), 1048576.0f);
    EXPECT_EQ(effect.getMeter(0), 0.0f);
    EXPECT_EQ(effect.getDisplayData(3, nullptr, 0), 0);
    EXPECT_EQ(effect.isActive(), 1);

    // Only a change from inactive to active resets the model; repeating the state or switching off
    // does not.
    effect.setActive(1);
    EXPECT_EQ(effect.resets, 0) << "already active";
    effect.setActive(0);
    EXPECT_EQ(effect.resets, 0);
    effect.setActive(1);
    EXPECT_EQ(effect.resets, 1);
}

} // namespace
