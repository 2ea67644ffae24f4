/*
 * Pins down two orderings and a text format: version strings by their dotted numbers, memory
 * blocks byte by byte, and byte counts scaled by 1024. Both comparisons are held to exactly -1, 0
 * or 1, not just to a sign.
 */
#include "core/util/Versions.h"

#include <gtest/gtest.h>

TEST(VersionStrings, CompareByNumericDottedPart)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // Missing parts count as 0, and a part is read up to its first non-digit. So "1.2-9" is 1, 2,
    // 0 and sorts below "1.2.1". In the last row, 2^64 + 1 would wrap to 1 and sort below 2.
    const Case cases[] = {
        {"1.0.0", "1.0.0", 0},
        {"2.0.0", "1.0.0", 1},
        {"1.0.0", "2.0.0", -1},
        {"1.0", "1.0.0", 0},
        {"2.0", "1.15.1", 1},
        {"1.15.1", "2.0", -1},
        {"2.0.11", "1.15", 1},
        {"1.15", "2.0.11", -1},
        {"3.2.5.1", "3.2.5", 1},
        {"", "0.0.0", 0},
        {"1.2-beta", "1.2", 0},
        {"1.2-9", "1.2.1", -1},
        {"1.10", "1.9", 1},
        {"1.x", "1.0", 0},
        {"1.5rc", "1.5", 0},
        // Numbers too long for 64 bits stay the largest rather than wrapping round to small or negative ones.
        {"18446744073709551615", "1", 1},
        {"1.18446744073709551617", "1.2", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::compareVersionStrings(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(MemoryBlocks, CompareBytewiseUnsigned)
{
    const auto block = [](std::initializer_list<unsigned char> bytes)
    { return juce::MemoryBlock(bytes.begin(), bytes.size()); };
    EXPECT_EQ(qx::compareMemoryBlocks({}, {}), 0);
    EXPECT_EQ(qx::compareMemoryBlocks(block({1, 2}), block({1, 2})), 0);
    EXPECT_EQ(qx::compareMemoryBlocks(block({1, 2}), block({1, 3})), -1);
    EXPECT_EQ(qx::compareMemoryBlocks(block({0x80}), block({0x7f})), 1); // unsigned, not signed char
    // When one block is the start of the other, the shorter sorts first, even if the extra byte is
    // 0.
    EXPECT_EQ(qx::compareMemoryBlocks(block({1}), block({1, 0})), -1);
    EXPECT_EQ(qx::compareMemoryBlocks(block({1, 0}), block({1})), 1);
    EXPECT_EQ(qx::compareMemoryBlocks({}, block({0})), -1);
}

TEST(ByteSizes, TwoDecimalsAndAPrefix)
{
    // Without a prefix the trailing space remains. 1536 / 1024 gives 1.50, and 1023 is the last
    // size that isn't divided.
    EXPECT_EQ(qx::formatByteSize(0), "0.00 ");
    EXPECT_EQ(qx::formatByteSize(1023), "1023.00 ");
    EXPECT_EQ(qx::formatByteSize(1024), "1.00 k");
    EXPECT_EQ(qx::formatByteSize(1536), "1.50 k");
    EXPECT_EQ(qx::formatByteSize(3 * 1024 * 1024), "3.00 M");
    // Widened before the shift, since 1 << 40 doesn't fit an int.
    EXPECT_EQ(qx::formatByteSize(juce::int64(1) << 40), "1.00 T");
    // Four divisions at most.
    EXPECT_EQ(qx::formatByteSize(juce::int64(2048) << 40), "2048.00 T");
}
