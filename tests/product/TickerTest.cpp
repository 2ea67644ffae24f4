/*
 * Checks that the shared ticker calls each listener at its own period and counts as ticking only
 * while one with a non-zero period is registered.
 */
#include "product/Ticker.h"

#include <gtest/gtest.h>

namespace
{

struct Counter : tesk::Ticker::Listener
{
    void tick(tesk::Ticker*) override { ++ticks; }
    int ticks = 0;
};

TEST(TickerTest, ClientsTickAtTheirOwnPeriods)
{
    auto& ticker = tesk::Ticker::getInstance();
    Counter idle, everyFifth, everyTick;
    ticker.addListener(&idle, 0);
    EXPECT_FALSE(ticker.isTicking());

    ticker.addListener(&everyFifth, 5);
    ticker.addListener(&everyTick, 1);
    EXPECT_TRUE(ticker.isTicking());
    // Ticks by hand: 20 of them give period 5 four calls.
    for (int i = 0; i < 20; ++i)
        ticker.tickNow();
    EXPECT_EQ(idle.ticks, 0);
    EXPECT_EQ(everyFifth.ticks, 4);
    EXPECT_EQ(everyTick.ticks, 20);

    ticker.removeListener(&everyTick);
    EXPECT_TRUE(ticker.isTicking());
    ticker.removeListener(&everyFifth);
    EXPECT_FALSE(ticker.isTicking());
    // The ticker outlives these local counters, so none may stay registered.
    ticker.removeListener(&idle);
}

} // namespace
