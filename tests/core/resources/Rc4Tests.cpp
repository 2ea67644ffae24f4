/*
 * Checks the RC4 cipher against known results, and the optional interval after which its key
 * stream starts again. The helper cipher() sets up a new cipher for each call, so no position in
 * the key stream carries over from one call to the next.
 */
#include "core/resources/Rc4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Writes two capital digits per byte, the upper four bits first: 0xF3 gives "F3".
std::string toHex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (const auto b : bytes)
    {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Works on a copy, because process() changes the bytes in place. An interval of 0 means that the
// stream never restarts.
std::vector<uint8_t> cipher(const std::string& key, const std::string& text, int interval = 0)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    qx::Rc4 rc4;
    rc4.init(key.data(), key.size(), interval);
    rc4.process(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

TEST(Rc4, MatchesThePublishedKeyStreams)
{
    EXPECT_EQ(toHex(cipher("Key", "Plaintext")), "BBF316E8D940AF0AD3");
    EXPECT_EQ(toHex(cipher("Wiki", "pedia")), "1021BF0420");
    EXPECT_EQ(toHex(cipher("Secret", "Attack at dawn")), "459448701A190F4FA514250A38D4");
}

TEST(Rc4, DecipheringIsTheSameOperation)
{
    const std::string text = "a longer text that crosses no boundary in particular";
    // RC4 combines text and key stream by exclusive or, so a second pass with the same key cancels
    // the first.
    const auto once = cipher("0123456789abcdef", text);
    const auto twice = cipher("0123456789abcdef", std::string(once.begin(), once.end()));
    EXPECT_EQ(std::string(twice.begin(), twice.end()), text);
}

TEST(Rc4, AnIntervalRestartsTheKeyStream)
{
    // Enciphering zeros yields the key stream itself, here 12 bytes that must be the same 4 bytes
    // three times.
    const auto stream = cipher("Key", std::string(12, '\0'), 4);
    const std::vector<uint8_t> first(stream.begin(), stream.begin() + 4);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 4, stream.begin() + 8), first);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 8, stream.end()), first);
    // Without an interval the stream runs on.
    const auto plain = cipher("Key", std::string(8, '\0'));
    EXPECT_NE(std::vector<uint8_t>(plain.begin() + 4, plain.end()), first);
}

TEST(Rc4, TheArchiveKeyHasSixteenBytes)
{
    EXPECT_EQ(qx::archiveKey().size(), 16u);
}
