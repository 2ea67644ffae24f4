#include "dsp/stages/StageSlots.h"
#include "dsp/block/BlockOps.h"
#include "dsp/block/SharedNoise.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

constexpr float rate = 48000.0f;

// A unit whose response is a single echo 40 samples late, so that a block of input rings on into the next ones.
StageSlots::Slots::Pair echoPair()
{
    std::vector<float> ir(64, 0.0f);
    ir[40] = 1.0f;
    StageSlots::Slots::Pair pair;
    for (auto& unit : pair)
    {
        unit = std::make_unique<IrSlot>();
        loadImpulseResponse(*unit, ir.data(), static_cast<int>(ir.size()), rate, rate);
    }
    return pair;
}

// Feeds a block of ones to the unit, then returns what it gives for a block of silence.
float ringAfterBlock(IrSlot& unit, bool resetBetween, StageSlots* slots)
{
    BlockBuffer in, out;
    blockFill(&in, BlockFill::ones);
    unit.process(out, in);
    if (resetBetween)
        slots->reset();
    blockFill(&in, BlockFill::zeros);
    unit.process(out, in);
    return blockPeak(out.data);
}

TEST(StageSlots, StartsEmptyAndPreparesTheFade)
{
    StageSlots slots;
    slots.init();
    EXPECT_EQ(slots.units().currentState(), StageSlots::Slots::State::empty);
    EXPECT_EQ(slots.units().channelCount(), 1);
    EXPECT_EQ(slots.units().rate(), 1.0f);
    slots.prepare(2, rate);
    EXPECT_EQ(slots.units().channelCount(), 2);
    EXPECT_FLOAT_EQ(slots.units().step(), 32.0f / (rate * 0.2f));
    slots.reset(); // nothing in play: nothing to do
    EXPECT_EQ(slots.units().retiredUnits(), 0);
}

TEST(StageSlots, ResetSilencesEveryUnitInPlay)
{
    StageSlots slots;
    slots.init();
    slots.prepare(2, rate);
    slots.units().install(echoPair(), false);
    slots.units().markProcessed();
    slots.units().install(echoPair(), false); // fades in
    slots.units().install(echoPair(), false); // waits
    ASSERT_EQ(slots.units().currentState(), StageSlots::Slots::State::crossfading);

    for (int c = 0; c < 2; ++c)
        for (IrSlot* unit : {slots.units().playing(c), slots.units().incoming(c), slots.units().waiting(c)})
        {
            ASSERT_NE(unit, nullptr);
            EXPECT_FLOAT_EQ(ringAfterBlock(*unit, false, &slots), 1.0f); // the echo carries over
            EXPECT_EQ(ringAfterBlock(*unit, true, &slots), 0.0f) << "channel " << c;
        }
}

} // namespace
