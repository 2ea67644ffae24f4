/*
 * Checks that VersionOffers keeps, per offered version, the time from which it may be offered
 * again, in an XML file that JUCE's PropertiesFile can also read and write. Each test fills a
 * temporary file, then constructs a VersionOffers on it and asks for the stored time or whether
 * the offer is due. The fixture supplies the file and the text of single entries. Objects are
 * scoped so that one has finished with the file before the next opens it.
 */
#include "core/net/VersionOffers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using qx::VersionOffers;

constexpr juce::int64 now = 1700000000000; // late in 2023

struct VersionOffersTest : testing::Test
{
    // Deletes its file on destruction, so each test starts without stored answers. It must stay
    // declared before file, which is initialised from it.
    juce::TemporaryFile temporary{".xml"};
    juce::File file = temporary.getFile();

    // A failing ASSERT returns from write alone, so the calling test would carry on with the old
    // file contents.
    void write(const void* bytes, size_t size) { ASSERT_TRUE(file.replaceWithData(bytes, size)); }
    void write(const juce::String& text) { write(text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    // The value goes in unescaped, so it must hold no quotes, ampersands or angle brackets.
    [[nodiscard]] static juce::String entry(const juce::String& version, const juce::String& value)
    {
        return "<VALUE name=\"" + VersionOffers::keyFor(version) + "\" val=\"" + value + "\"/>";
    }
};
} // namespace

TEST_F(VersionOffersTest, AnswersRoundTripInTheFormOfJucesPropertiesFiles)
{
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile written(file, options);
        // setValue changes the value in memory; the destructor at the closing brace saves it.
        // Without this inner scope the reader below could find no file.
        written.setValue(VersionOffers::keyFor("1.1.0"), juce::String(now + 5));
    }
    {
        VersionOffers offers(file);
        EXPECT_EQ(offers.getNextOfferTime("1.1.0"), now + 5);
        EXPECT_FALSE(offers.isDue("1.1.0", now));
        // The stored time itself already counts as due; a version with no entry reads as 0.
        EXPECT_TRUE(offers.isDue("1.1.0", now + 5));
        EXPECT_EQ(offers.getNextOfferTime("1.2.0"), 0);

        // These are saved beside the existing 1.1.0 entry, which must survive: the reader below
        // expects all three.
        offers.putOff("1.2.0", now);
        offers.skip("1.3.0");
    }

    // What we write, JUCE's own reader reads, under the same keys.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile read(file, options);
    EXPECT_EQ(read.getValue("nextUpdateFrom_1.0.2_To_1.1.0"), juce::String(now + 5));
    EXPECT_EQ(read.getValue("nextUpdateFrom_1.0.2_To_1.2.0"), juce::String(now + VersionOffers::putOffMs));
    EXPECT_EQ(read.getValue("nextUpdateFrom_1.0.2_To_1.3.0"), "-1");

    const VersionOffers again(file);
    EXPECT_FALSE(again.isDue("1.2.0", now + VersionOffers::putOffMs - 1));
    EXPECT_TRUE(again.isDue("1.2.0", now + VersionOffers::putOffMs));
    // A skipped version is stored as -1, which is below any current time, so a plain "stored <=
    // now" would wrongly make it due. Even the largest possible now must not.
    EXPECT_FALSE(again.isDue("1.3.0", std::numeric_limits<juce::int64>::max()));
}

TEST_F(VersionOffersTest, ADamagedFileReadsAsEmpty)
{
    const juce::String sound = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + entry("1.1.0", "-1") +
                               entry("1.2.0", juce::String(now + 5)) + "</PROPERTIES>\n";

    // Malformed UTF-8 at the very end, where a reader that trusts the lead byte runs past the buffer.
    const char badUtf8[] = "<PROPERTIES><VALUE name=\"nextUpdateFrom_1.0.2_To_1.1.0\" val=\"-1\"/>\xf4";
    // The size leaves out the literal's terminating zero, so the file really ends on 0xf4, a lead
    // byte that announces three more.
    write(badUtf8, sizeof(badUtf8) - 1);
    EXPECT_EQ(VersionOffers(file).getNextOfferTime("1.1.0"), 0);

    const char strayBytes[] = "<PROPERTIES><VALUE name=\"nextUpdateFrom_1.0.2_To_1.1.0\" val=\"-1\xc3\x28\"/>"
                              "</PROPERTIES>";
    // 0xc3 needs a continuation byte, but 0x28 is "(". Had the -1 before it been used, the version
    // would not be due.
    write(strayBytes, sizeof(strayBytes) - 1);
    EXPECT_TRUE(VersionOffers(file).isDue("1.1.0", now));

    // Cuts the text inside its first tag, inside the declaration, halfway and just before the end.
    // The last cut drops only "S>" and the newline, so both entries are complete and must still be
    // ignored: a file counts as a whole or not at all.
    for (const int length : {1, 20, sound.length() / 2, sound.length() - 3})
    {
        write(sound.substring(0, length));
        const VersionOffers offers(file);
        EXPECT_EQ(offers.getNextOfferTime("1.1.0"), 0) << length;
        EXPECT_EQ(offers.getNextOfferTime("1.2.0"), 0) << length;
    }

    // The uncut text gives both values, so the zeros above come from the cuts and not from a
    // mistake in the entries.
    write(sound);
    EXPECT_EQ(VersionOffers(file).getNextOfferTime("1.1.0"), VersionOffers::never);
    EXPECT_EQ(VersionOffers(file).getNextOfferTime("1.2.0"), now + 5);
}

TEST_F(VersionOffersTest, ANumberBeyondSixtyFourBitsIsNeverDue)
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    constexpr auto smallest = std::numeric_limits<juce::int64>::min();
    // Digits are read up to the first other character, after optional spaces and a sign, so " 17x"
    // gives 17 and "-" gives 0. Values out of range stop at the nearest limit instead of wrapping:
    // one above the largest stays the largest and does not turn negative.
    for (const auto& [stored, expected] : {std::pair<juce::String, juce::int64>{"9223372036854775807", largest},
                                           {"9223372036854775808", largest},
                                           {"99999999999999999999999999999999", largest},
                                           {"-9223372036854775807", smallest + 1},
                                           {"-9223372036854775808", smallest},
                                           {"-99999999999999999999999999999999", smallest},
                                           {"+42", 42},
                                           {" 17x", 17},
                                           {"-", 0},
                                           {"soon", 0}})
    {
        write("<PROPERTIES>" + entry("1.1.0", stored) + "</PROPERTIES>");
        const VersionOffers offers(file);
        EXPECT_EQ(offers.getNextOfferTime("1.1.0"), expected) << stored;
        // Negative values are never due, though they lie before now; the largest is simply still
        // ahead. The small values 42, 17 and 0 are left out because they lie in the past.
        if (expected == largest || expected < 0)
        {
            EXPECT_FALSE(offers.isDue("1.1.0", now)) << stored;
        }
    }
}
