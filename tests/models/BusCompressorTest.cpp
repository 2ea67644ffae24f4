/*
 * Charges the bus compressor's two release states with a steady signal, then switches the
 * automatic release off and on again and checks that their sum survives both moves.
 */
#include "models/dynamics/DynamicsSSL4000.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(BusCompressor, LeavingTheAutomaticReleaseFoldsTheSlowPathWithoutAJump)
{
    DynamicsSSL4000Channel channel;
    channel.init();
    channel.prepare(1, 44100.0f);
    channel.setThreshold(0.0f);
    channel.setRelease(1.0f);
    ASSERT_TRUE(channel.autoRelease);

    std::vector<BlockBuffer> blocks(2);
    for (float& s : blocks[0].data)
        s = 0.8f;
    blocks[1] = blocks[0];
    BlockBuffer out;
    for (int b = 0; b < 200; ++b)
        channel.process(&out, blocks.data(), 0);
    const double total = channel.fastState + channel.slowState;
    // The slow state must hold something first; at zero, the fold checked next would pass without
    // moving anything.
    ASSERT_GT(channel.slowState, 1e-3);

    channel.setRelease(0.5f);
    EXPECT_FALSE(channel.autoRelease);
    EXPECT_DOUBLE_EQ(channel.fastState, total);

    channel.setRelease(1.0f);
    EXPECT_DOUBLE_EQ(channel.fastState + channel.slowState, total) << "entering splits it, also without a jump";
    EXPECT_NEAR(channel.slowState, 0.1 * total, 1e-12);
}

} // namespace
