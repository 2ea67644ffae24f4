#include "core/util/JsonText.h"

#include <gtest/gtest.h>

TEST(JsonText, RefusesWhatJucesReaderCannotTake)
{
    // Found by fuzzing the preferences and the service's reply: 19 digits, or an exponent of 10, overflowed JUCE's
    // reader.
    for (const auto& [text, readable] : std::initializer_list<std::pair<const char*, bool>>{
             {"123456789012345678", true},
             {"1234567890123456789", false},
             {"{\"suceon\":1333333333333333333366}", false},
             {"-99999999999999999999.5", false},
             // An exponent is added up in 32 bits.
             {"{\"on\":67e6623316667}", false},
             {"[1.5e-123456789, 2E+999999999]", true},
             {"1e1234567890", false},
             {"\"a text with 12345678901234567890 in it\"", true},
             {"\"an escaped \\\" then 12345678901234567890\"", true},
             {"[[[1]]]", true},
             {"[[[[1]]]]", false},
             {"{\"a\":[{\"b\":\"]]]]\"}]}", true},
         })
        EXPECT_EQ(qx::isReadableByJuceJson(text, 3), readable) << text;
}
