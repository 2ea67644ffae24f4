/*
 * Pins down the exact results of the Base64 functions and of DelimitedMessage, including odd input
 * such as missing padding, foreign characters and empty items.
 */
#include "core/util/Base64.h"
#include "core/util/DelimitedMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
juce::MemoryBlock bytesOf(std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (const int b : bytes)
        block.append(&b, 1); // little-endian: the low byte first
    return block;
}

// The terminating zero is left out, so an empty string gives an empty block.
juce::MemoryBlock textBytes(const char* text)
{
    return juce::MemoryBlock(text, std::strlen(text));
}

// Compared as text: JUCE's own comparison hands memcmp a null pointer for an empty block.
std::string asText(const juce::MemoryBlock& block)
{
    return block.isEmpty() ? std::string() : std::string(static_cast<const char*>(block.getData()), block.getSize());
}
} // namespace

TEST(Base64, EncodesGroupsOfThreeWithPadding)
{
    for (const auto& [text, expected] : {std::pair{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}})
        EXPECT_EQ(qx::base64Encode(textBytes(text)), juce::String(expected)) << text;
}

TEST(Base64, DecodesUpToTheFirstPaddingCharacter)
{
    // A lone Y carries only 6 bits and so gives no byte, while YQ is enough for one. In the case
    // with text after the padding, that text is ignored.
    for (const auto& [text, expected] :
         {std::pair{"YWJj", "abc"}, {"YWI=", "ab"}, {"YWI", "ab"}, {"YQ", "a"}, {"Y", ""}, {"YQ==YWJj", "a"}, {"", ""}})
        EXPECT_EQ(asText(qx::base64Decode(juce::String(text))), std::string(expected)) << text;
}

TEST(Base64, CountsCharactersOutsideTheAlphabetAs255)
{
    // Y = 24, Q = 16, ! = 255, A = 0: (24 * 4 + 16 / 16 % 4), (16 * 16 + 255 / 4 % 16), (255 * 64 + 0), each mod 256.
    EXPECT_EQ(qx::base64Decode(juce::String("YQ!A")), bytesOf({97, 15, 192}));
}

TEST(Base64, RoundTripsEveryByteValue)
{
    juce::MemoryBlock all;
    for (int b = 0; b < 256; ++b)
        all.append(&b, 1);
    // Divided by three these lengths leave 2, 0 and 1, so each form of padding is met once.
    for (size_t length : {size_t(254), size_t(255), size_t(256)})
    {
        const juce::MemoryBlock part(all.getData(), length);
        const auto text = qx::base64Encode(part);
        // Each started group of three bytes takes four characters: 254 and 255 bytes give 340, 256
        // bytes give 344.
        EXPECT_EQ(size_t(text.length()), (length + 2) / 3 * 4);

        // Starts with old content to show that decoding replaces the block instead of appending to
        // it.
        juce::MemoryBlock decoded("stale", 5);
        qx::base64Decode(text, decoded);
        EXPECT_EQ(decoded, part) << length;
    }
}

TEST(DelimitedMessage, JoinsAndSplitsItems)
{
    qx::DelimitedMessage message(';');
    message.add("pm_pi");
    message.add(2);
    message.add(3);
    EXPECT_EQ(message.toString(), "pm_pi;2;3");

    const qx::DelimitedMessage split("pm_pi;2;3", ';');
    ASSERT_EQ(split.size(), 3);
    EXPECT_EQ(split.get(0), "pm_pi");
    EXPECT_EQ(split.get(2), "3");
    // An index past the end or below zero gives an empty string, so callers cannot tell it from an
    // empty item without checking size.
    EXPECT_EQ(split.get(5), "");
    EXPECT_EQ(split.get(-1), "");
}

TEST(DelimitedMessage, KeepsEmptyItems)
{
    const qx::DelimitedMessage split(";a;", ';');
    EXPECT_EQ(split.items, juce::StringArray({"", "a", ""}));
    EXPECT_EQ(split.toString(), ";a;");

    // Empty text means no items at all, not one empty item.
    EXPECT_EQ(qx::DelimitedMessage("", ';').size(), 0);
    EXPECT_EQ(qx::DelimitedMessage(';').toString(), "");
}
