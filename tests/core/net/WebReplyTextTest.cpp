#include "core/net/TarnwickServer.h"
#include "core/net/WebTransport.h"

#include <gtest/gtest.h>

TEST(WebReplyText, OnlyUtf8BytesBecomeTheReply)
{
    // Found by fuzzing the service's reply: a string made of these bytes read past its end when its depth was counted.
    const std::pair<std::string, bool> cases[] = {
        {R"({"success":true,"returnValue":{"version":"1.1.0"}})", true},
        {"{\"version\":\"caf\xc3\xa9\"}", true},
        {"{\"success\":true\xff\xff}", false},
        {"{\"a\":\"\xe2\x82\"}", false},
        // The fuzzer's own: a lead byte that ends the reply.
        {"AQXA\xd4", false},
        {std::string("{\"a\":1}\0", 8), false},
        {"", true},
    };
    for (const auto& [bytes, accepted] : cases)
    {
        juce::String reply = "old";
        const auto result = qx::replyTextFromBytes(juce::MemoryBlock(bytes.data(), bytes.size()), reply);
        EXPECT_EQ(result.wasOk(), accepted) << bytes;
        if (accepted)
        {
            EXPECT_EQ(reply.toStdString(), bytes);
            juce::var parsed;
            EXPECT_TRUE(qx::parseBoundedJson(reply, parsed).wasOk()) << bytes;
        }
        else
            EXPECT_TRUE(reply.isEmpty());
    }
}
