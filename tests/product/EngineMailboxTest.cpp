/*
 * Exercises the hand-over between the side that sets parameters and the side that runs the effect.
 * A recording model stands at the far end of the mailbox and shows which values arrived, when, and
 * whether they arrived together. Single-threaded tests call deliver and serviceMeters by hand to
 * make each step visible; the last test lets a second thread deliver and process while batches are
 * written.
 */
#include "product/EngineMailbox.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/effect/TPublicEffect.h"
#include "product/PreferenceActuator.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace
{

constexpr int rowCount = 8;

// All rows share the range 0 to 1000, so one number can be written to each of them and arrive
// unchanged.
constexpr std::array<ParameterDescriptor, rowCount> recordedRows{
    linear("a", 0, 1000), linear("b", 0, 1000), linear("c", 0, 1000), linear("d", 0, 1000),
    linear("e", 0, 1000), linear("f", 0, 1000), linear("g", 0, 1000), linear("h", 0, 1000),
};

// Records what reaches it; a block that sees rows of two different presets counts as torn.
class RecordingModel : public TableEffect
{
public:
    RecordingModel() : TableEffect(recordedRows) {}

    void reset() override {}
    void process(BlockBuffer* outputs, const BlockBuffer*, int) override
    {
        ++blocks;
        // Every preset in the threaded test writes one number to all rows, so any row that differs
        // from row 0 reveals a mixture. The break counts such a block once.
        for (int r = 1; r < rowCount; ++r)
            if (values[r] != values[0])
            {
                ++tornBlocks;
                break;
            }
        for (int c = 0; c < 2; ++c)
            for (float& sample : outputs[c].data)
                sample = 0;
    }
    // Depends on both the index and row 0, so a reading tells which value was current when it was
    // taken: index 3 with row 0 at 100 gives 103.
    float getMeter(int index) override { return static_cast<float>(index) + values[0]; }

    std::array<float, rowCount> values{};
    int blocks = 0;
    int tornBlocks = 0;

protected:
    void applyParameter(int index, float value, float) override { values[static_cast<size_t>(index)] = value; }
};

TEST(EngineMailboxTest, OnlyChangedRowsAreDeliveredAndClamped)
{
    auto model = std::make_unique<RecordingModel>();
    // Taken before the move, since the effect owns the model afterwards and this pointer is the
    // test's only way to it.
    auto* recorder = model.get();
    TPublicEffect effect(std::move(model));
    EngineMailbox mailbox(effect, rowCount);

    // The answer is the position of the clamped value, 2000 becoming 1000 and thus 1.0, and it
    // comes before any delivery. A row below zero is answered with -1.
    EXPECT_FLOAT_EQ(mailbox.setParameter(2, 2000), 1.0f);
    EXPECT_FLOAT_EQ(mailbox.setParameter(-1, 5), -1.0f);
    EXPECT_EQ(recorder->values[2], 0.0f); // nothing reaches the model before a delivery
    mailbox.deliver();
    EXPECT_EQ(recorder->values[2], 1000.0f);

    // Planting a value that was never sent would expose a delivery that rewrites all rows: it
    // would put 1000 back.
    recorder->values[2] = 7; // the model's own state is left alone when nothing changed
    mailbox.deliver();
    EXPECT_EQ(recorder->values[2], 7.0f);

    mailbox.setActive(false);
    mailbox.deliver();
    EXPECT_EQ(recorder->isActive(), 0);
}

TEST(EngineMailboxTest, MetersAreReadWhereTheModelRuns)
{
    auto model = std::make_unique<RecordingModel>();
    TPublicEffect effect(std::move(model));
    EngineMailbox mailbox(effect, rowCount);
    mailbox.setParameter(0, 100);
    // After the flush the reading is up to date without a call to serviceMeters; after the plain
    // delivery below it is not.
    mailbox.flush();
    EXPECT_EQ(mailbox.readMeters()[3], 103.0f);

    mailbox.setParameter(0, 200);
    mailbox.deliver();
    EXPECT_EQ(mailbox.readMeters()[3], 103.0f); // the last reading, until the audio side takes another
    mailbox.serviceMeters();
    EXPECT_EQ(mailbox.readMeters()[3], 203.0f);
}

TEST(EngineMailboxTest, ADiscretePreferenceReachesItsRowAsAWholeNumber)
{
    auto model = std::make_unique<RecordingModel>();
    auto* recorder = model.get();
    TPublicEffect effect(std::move(model));
    EngineMailbox mailbox(effect, rowCount);
    qx::PreferencesSet preferences;
    preferences.addPreference(5, "quality", 2, false);
    TPublicEffectDiscretePreferenceActuator actuator(preferences, 5, &mailbox, 4);
    // Sends the stored value 2 to row 4 for the first time. The later change to 3.7 gets through
    // without another refresh and arrives as 3, cut off rather than rounded.
    actuator.refresh();
    mailbox.deliver();
    EXPECT_EQ(recorder->values[4], 2.0f);

    preferences.set(5, 3.7, false, true); // a stored number that is not whole goes as its integer part
    mailbox.deliver();
    EXPECT_EQ(recorder->values[4], 3.0f);
}

TEST(EngineMailboxThreaded, ABatchArrivesInOneBlock)
{
    auto model = std::make_unique<RecordingModel>();
    auto* recorder = model.get();
    TPublicEffect effect(std::move(model));
    EngineMailbox mailbox(effect, rowCount);

    std::atomic<bool> running{true};
    std::thread audio(
        [&]
        {
            std::array<float, 64> left{}, right{};
            float* outs[] = {left.data(), right.data()};
            const float* ins[] = {left.data(), right.data()};
            while (running.load())
            {
                // Delivery and processing share this thread, so the rows cannot change in the
                // middle of a block.
                mailbox.deliver();
                effect.process(outs, ins, 64);
            }
        });

    for (int preset = 1; preset <= 200000; ++preset)
    {
        // Lives for one round of the loop, so the eight calls below form one batch that ends with
        // the round. Neighbouring presets always differ, even where the remainder falls from 996
        // to 0, so a mix of two would be seen.
        const EngineMailbox::Batch together(mailbox);
        for (int r = 0; r < rowCount; ++r)
            mailbox.setParameter(r, static_cast<float>(preset % 997));
    }
    running.store(false);
    // The recorder's counters are plain ints written by the audio thread, so they may be read only
    // after the join.
    audio.join();

    EXPECT_GT(recorder->blocks, 0);
    EXPECT_EQ(recorder->tornBlocks, 0);
    // Picks up the last batch in case the thread stopped before delivering it.
    mailbox.deliver();
    EXPECT_EQ(recorder->values[rowCount - 1], 600.0f); // 200000 % 997
}

} // namespace
