/*
 * Tests the building blocks for fixed-size audio blocks: the shared noise generator, arithmetic on
 * BlockBuffer samples, aligned allocation and a gain that glides from block to block. The noise
 * tests run a small model of the generator, lcg and drawOf, beside the real one. Because the
 * generator's state is shared, they reseed it before comparing draws with the model. The other
 * tests use values whose results can be worked out by hand.
 */
#include "dsp/block/AlignedMemory.h"
#include "dsp/block/BlockOps.h"
#include "dsp/block/SharedNoise.h"
#include "dsp/block/SmoothedGain.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// Model of the shared generator: the low 30 bits of each state, converted to float (which rounds them to 24
// significant bits), scaled by 2^-29 and moved down by 1.
std::uint32_t lcg(std::uint32_t x)
{
    // Unsigned arithmetic, so the state wraps modulo 2^32 as the generator needs.
    return x * 1103515245u + 12345u;
}

float drawOf(std::uint32_t x)
{
    // From seed 1 the first state is 1103527590. Its low 30 bits are 29785766, and divided by 2^29
    // that is 0.0555, which gives the draw -0.9445. The largest inputs round up to 2^30 as floats,
    // so a draw can be exactly 1.
    const auto bits = static_cast<float>(static_cast<int>(x & 0x3fffffffu));
    return static_cast<float>(static_cast<double>(bits) / 536870912.0 - 1.0);
}

TEST(SharedNoise, FollowsTheGeneratorFromItsSeed)
{
    sharedNoise::reseed(1);
    EXPECT_NEAR(sharedNoise::draw(), -0.9445, 1e-4);

    sharedNoise::reseed(1);
    std::uint32_t x = 1;
    for (int i = 0; i < 100; ++i)
    {
        x = lcg(x);
        ASSERT_FLOAT_EQ(sharedNoise::draw(), drawOf(x)) << i;
    }
}

TEST(SharedNoise, GuardBlockHoldsTheFirst32DrawsAtMinus200Db)
{
    sharedNoise::reseed(12345); // whatever happened to the shared state, the guard block stays the same
    std::uint32_t x = 1;
    for (int i = 0; i < blockSize; ++i)
    {
        x = lcg(x);
        // -200 dB is a factor of 1e-10, so the tolerance is a millionth of the largest possible
        // sample.
        EXPECT_NEAR(denormalGuardBlock().data[i], drawOf(x) * 1e-10, 1e-16) << i;
    }
}

TEST(SharedNoise, BlockFillModes)
{
    BlockBuffer block;
    blockFill(&block, BlockFill::ones);
    for (float s : block.data)
        ASSERT_EQ(s, 1.0f);
    blockFill(&block, BlockFill::zeros);
    for (float s : block.data)
        ASSERT_EQ(s, 0.0f);
    // A mode outside the named ones must fill with zeros.
    blockFill(&block, static_cast<BlockFill>(3));
    for (float s : block.data)
        ASSERT_EQ(s, 0.0f);

    sharedNoise::reseed(7);
    blockFill(&block, BlockFill::noise);
    std::uint32_t x = 7;
    for (float s : block.data)
    {
        x = lcg(x);
        ASSERT_FLOAT_EQ(s, drawOf(x));
    }
    // One more draw must continue the sequence where the block stopped, so a fill uses up exactly
    // one state per sample.
    EXPECT_FLOAT_EQ(sharedNoise::draw(), drawOf(lcg(x))) << "the state moved by 32 draws";
}

TEST(BlockOps, ArithmeticAndAliasing)
{
    BlockBuffer a, b, out;
    for (int i = 0; i < blockSize; ++i)
    {
        // Small multiples of 0.5 are exact in a float, so the results can be compared with
        // EXPECT_EQ.
        a.data[i] = static_cast<float>(i) - 10.0f;
        b.data[i] = 0.5f * static_cast<float>(i);
    }
    blockAdd(out.data, a.data, b.data);
    EXPECT_EQ(out.data[31], 21.0f + 15.5f);
    blockSubtract(out.data, a.data, b.data);
    EXPECT_EQ(out.data[4], -6.0f - 2.0f);
    blockMultiply(out.data, a.data, b.data);
    EXPECT_EQ(out.data[3], -7.0f * 1.5f);
    blockScale(out.data, a.data, -2.0f);
    EXPECT_EQ(out.data[0], 20.0f);

    // These steps build on each other. At index 10, a is 0 and b is 5: adding 2 * 5 gives 10,
    // moving a quarter of the way to 5 gives 8.75, and doubling gives 17.5.
    BlockBuffer c = a; // in place, the output aliasing an input
    blockMultiplyAdd(c.data, b.data, 2.0f);
    EXPECT_EQ(c.data[10], 0.0f + 10.0f);
    blockLerpTowards(c.data, b.data, 0.25f);
    EXPECT_EQ(c.data[10], 10.0f + (5.0f - 10.0f) * 0.25f);
    blockAdd(c.data, c.data, c.data);
    EXPECT_EQ(c.data[10], 17.5f);

    // The sum is 10416 / 4 = 2604, and each partial sum is an exact multiple of 0.25, so the order
    // in which samples are added can't change the result.
    EXPECT_EQ(blockSumOfSquares(b.data),
              [&]
              {
                  float sum = 0.0f;
                  for (float s : b.data)
                      sum += s * s;
                  return sum;
              }());
}

TEST(BlockOps, PeakIsAMagnitude)
{
    BlockBuffer block;
    // Relies on a new BlockBuffer being all zeros.
    EXPECT_EQ(blockPeak(block.data), 0.0f);
    block.data[5] = 0.25f;
    block.data[17] = -0.75f;
    EXPECT_EQ(blockPeak(block.data), 0.75f);
    blockAbsInPlace(block.data);
    EXPECT_EQ(block.data[17], 0.75f);
}

TEST(BlockOps, BlockBufferCopiesItsSamples)
{
    BlockBuffer a;
    a.data[0] = 3.0f;
    BlockBuffer b = a;
    a.data[0] = 4.0f;
    EXPECT_EQ(b.data[0], 3.0f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data) % 16, 0u);
}

TEST(AlignedMemory, AlignsPastTheStoredAddress)
{
    for (std::size_t alignment : {16u, 32u, 64u})
        for (std::size_t bytes : {1u, 100u, 4096u})
        {
            void* block = alignedAlloc(bytes, alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
            void* system = nullptr;
            // The eight bytes before the block hold the address that the system allocator
            // returned, which alignedFree needs.
            std::memcpy(&system, static_cast<char*>(block) - 8, 8);
            const auto offset = static_cast<char*>(block) - static_cast<char*>(system);
            // An offset of 8 would leave just enough room for the address, but the block must lie
            // beyond that even if that spot is aligned. With alignment 16 and a system address 8
            // past a multiple of 16, the offset is 24, the upper bound.
            EXPECT_GE(offset, 9);
            EXPECT_LE(offset, static_cast<std::ptrdiff_t>(8 + alignment));
            std::memset(block, 0xab, bytes); // the whole request is usable
            alignedFree(block);
        }
    alignedFree(nullptr);

    const AlignedFloats floats = makeAlignedFloats(1000);
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(floats[999], 0.0f);
}

TEST(SmoothedGain, TakesTheFirstValueAtOnceThenGlides)
{
    SmoothedGain gain;
    gain.setTargetDb(0.0f);
    EXPECT_EQ(gain.current, 1.0f);
    EXPECT_EQ(gain.target, 1.0f);

    // No step has run yet, so this target too is taken at once: 10^(-6/20) is 0.501187.
    gain.setTargetDb(-6.0f);
    EXPECT_NEAR(gain.current, 0.501187, 1e-6) << "not started yet";

    gain.step();
    gain.setTargetDb(0.0f);
    float remaining = 1.0f - gain.current;
    for (int i = 0; i < 5; ++i)
    {
        gain.step();
        // Each step leaves 92% of the distance to the target, so 0.498813 becomes 0.458908 after
        // the first.
        EXPECT_NEAR(1.0f - gain.current, remaining * 0.92f, 1e-6);
        remaining = 1.0f - gain.current;
    }

    gain.setTargetLinear(0.0f);
    int blocks = 0;
    while (gain.current != 0.0f && blocks < 1000)
    {
        gain.step();
        ++blocks;
    }
    EXPECT_EQ(gain.current, 0.0f) << "reaches exactly zero";
    // Decay alone would still leave about 4e-8 after 200 steps, so the gain has to drop to zero
    // once it is small enough.
    EXPECT_LT(blocks, 200);
}

} // namespace
