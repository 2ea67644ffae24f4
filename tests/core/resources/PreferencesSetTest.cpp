/*
 * Checks a store of preferences that are addressed by id, kept in an XML file as JSON texts and
 * tied to listeners and widgets. The fixture registers two preferences and a recording listener;
 * nothing goes to disk until a test names a file with setFile(). Tests of the file write its
 * content by hand, load it and read back what a save produces. Tests of the widgets change a
 * preference and look at the control, and the other way round.
 */
#include "core/TestProduct.h"

#include "core/resources/PreferencesSet.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using qor::test::runMessagesUntil;

// Records the id of each notification in order, so that a test can see which changes were reported
// and how often.
struct Counter : qx::PreferencesSet::Listener
{
    void preferenceChanged(qx::PreferencesSet*, int id) override { ids.add(id); }
    juce::Array<int> ids;
};

class Preferences : public testing::Test
{
protected:
    void SetUp() override
    {
        folder.createDirectory();
        set.addPreference(1, "one", 5, false);
        set.addPreference(2, "flag", true, false);
        set.addListener(&counter);
    }
    void TearDown() override
    {
        // The counter is declared after the set and so is destroyed before it; without this line
        // the set would be left with a pointer to a dead listener.
        set.removeListener(&counter);
        folder.deleteRecursively();
    }

    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("qor-preferences-" + juce::Uuid().toString());
    juce::File file = folder.getChildFile("preferences.xml");
    qx::PreferencesSet set;
    Counter counter;
};

TEST_F(Preferences, SettingAnEqualValueChangesNothing)
{
    // The result tells whether the value changed; the last argument asks for the listeners to be
    // told.
    EXPECT_TRUE(set.set(1, 6, false, true));
    EXPECT_FALSE(set.set(1, 6, false, true));
    EXPECT_TRUE(set.set(2, 1, false, true)) << "an int where a bool was is a change";
    EXPECT_FALSE(set.set(99, 1, false, true));
    // Four calls, two notifications: neither the equal value nor the unknown id 99 reaches the
    // listener.
    EXPECT_EQ(counter.ids, juce::Array<int>({1, 2}));
    EXPECT_TRUE(set.get(99).isVoid());
}

TEST_F(Preferences, LoadsJsonTextsAndKeepsForeignKeys)
{
    file.replaceWithText("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"flag\" val=\"false\"/>"
                         "<VALUE name=\"one\" val=\"{not json\"/><VALUE name=\"other\" val=\"1\"/></PROPERTIES>");
    set.setFile(&file);
    set.load();
    EXPECT_TRUE(set.get(2).isBool());
    EXPECT_FALSE(static_cast<bool>(set.get(2)));
    // A text that is not JSON makes the value void; it does not fall back to the default of 5.
    EXPECT_TRUE(set.get(1).isVoid());
    // The file is read straight afterwards, so this call has to write it before it returns.
    set.set(1, 7, true, false);
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    // No preference is registered under this name, yet its entry must survive the save.
    EXPECT_NE(xml->getChildByAttribute("name", "other"), nullptr);
    EXPECT_EQ(xml->getChildByAttribute("name", "one")->getStringAttribute("val"), "7");
}

TEST_F(Preferences, TextsThatJucesJsonReaderCannotTakeReadAsNotJson)
{
    // Found by fuzzing: JUCE's reader overflowed on a 19-digit integer, and recurses once per level of nesting.
    const auto deep = juce::String::repeatedString("[", 100000) + juce::String::repeatedString("]", 100000);
    const juce::String digitsInAString = "\"/home/12345678901234567890123\"";
    // The first number is one above the largest 64-bit integer, 9223372036854775807, while 18
    // digits always fit. Long runs of digits are harmless inside a quoted string, and modest
    // nesting stays readable, so neither may be turned down.
    for (const auto& [text, readable] :
         std::initializer_list<std::pair<juce::String, bool>>{{"9223372036854775808", false},
                                                              {"-99999999999999999999.5", false},
                                                              {deep, false},
                                                              {"[[1], {\"a\": [2]}]", true},
                                                              {"123456789012345678", true},
                                                              {digitsInAString, true}})
    {
        // The JSON goes into an attribute delimited by double quotes, so its own quotes have to be
        // escaped.
        file.replaceWithText("<PROPERTIES><VALUE name=\"one\" val=\"" + text.replace("\"", "&quot;") +
                             "\"/></PROPERTIES>");
        set.setFile(&file);
        set.load();
        EXPECT_EQ(!set.get(1).isVoid(), readable) << text.substring(0, 40);
    }
}

TEST_F(Preferences, ADamagedFileIsMovedAsideAsItWasAndTheValuesAreSavedAfresh)
{
    // Found by fuzzing: JUCE's reader ran past the end of a file with malformed UTF-8.
    const char damaged[] = "<?xml vers<?xml ver3ion=\"1.0\" encodin\xff\xff\xff\xffg=\"UTF-8\"?><PROPERTIES>io0n=\n";
    // Three kinds of damage: malformed UTF-8, bytes that are no XML at all, and well-formed XML
    // with the wrong root element. The explicit sizes leave out the closing zero of each literal.
    for (const auto& bytes : {juce::MemoryBlock(damaged, sizeof(damaged) - 1), juce::MemoryBlock("PROP\x05", 5),
                              juce::MemoryBlock("<NOTPROPERTIES/>", 16)})
    {
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        qx::PreferencesSet fresh;
        fresh.addPreference(1, "one", 5, false);
        fresh.setFile(&file);
        fresh.load();
        // When the whole file is unusable the default stays, unlike a single unreadable value,
        // which becomes void.
        EXPECT_EQ(static_cast<int>(fresh.get(1)), 5);

        const auto aside = file.getSiblingFile("malformed_" + file.getFileName());
        juce::MemoryBlock kept;
        ASSERT_TRUE(aside.loadFileAsData(kept));
        EXPECT_EQ(kept, bytes);
        // Removed in each round, so that the next one cannot find the copy of this one.
        ASSERT_TRUE(aside.deleteFile());
        fresh.save();
        const auto xml = juce::parseXML(file);
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getChildByAttribute("name", "one")->getStringAttribute("val"), "5");
    }
}

TEST(PreferenceValues, WholeNumbersFromAnyJsonValue)
{
    // The file may hold any JSON for a number that code reads as an int; JUCE's own conversion of 1e300 is undefined.
    constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    // Fractions are cut towards zero, so -2.7 gives -2. Values out of range stop at the nearest
    // limit: 2147483648 gives 2147483647. A number in a string is read and limited in the same
    // way, and arrays, objects and null give 0.
    for (const auto& [json, expected] :
         std::initializer_list<std::pair<const char*, int>>{{"5", 5},
                                                            {"true", 1},
                                                            {"2.7", 2},
                                                            {"-2.7", -2},
                                                            {"1e300", most},
                                                            {"-1e300", least},
                                                            {"2147483648", most},
                                                            {"-9000000000000000000", least},
                                                            {"\"42\"", 42},
                                                            {"\"99999999999\"", most},
                                                            {"[1]", 0},
                                                            {"{\"a\": 1}", 0},
                                                            {"null", 0}})
        EXPECT_EQ(qx::PreferencesSet::toInt(juce::JSON::fromString(json)), expected) << json;
    EXPECT_EQ(qx::PreferencesSet::toInt(juce::var()), 0);
    EXPECT_EQ(qx::PreferencesSet::toInt(std::numeric_limits<double>::quiet_NaN()), 0);
    // Infinity counts as no number and gives 0, whereas the finite 1e300 above is limited to the
    // largest int.
    EXPECT_EQ(qx::PreferencesSet::toInt(std::numeric_limits<double>::infinity()), 0);
}

TEST_F(Preferences, ADelayedSaveHappensAtTheLatestOnDestruction)
{
    {
        qx::PreferencesSet delayed;
        delayed.addPreference(3, "text", "a", false);
        delayed.setFile(&file);
        delayed.save();
        // The save is put off by 500 ms but messages run for only 100 ms, so the file still holds
        // "a" when the scope ends. The destructor has to write the pending value.
        delayed.set(3, "b \"quoted\"", 500, false);
        runMessagesUntil([] { return false; }, 100);
    }
    const auto xml = juce::parseXML(file);
    // Strings are stored as JSON too: with quotes around them and a backslash before each inner
    // quote.
    EXPECT_EQ(xml->getChildByAttribute("name", "text")->getStringAttribute("val"), "\"b \\\"quoted\\\"\"");
}

TEST_F(Preferences, ASwitchFollowsOnlyItsOnAndOffValues)
{
    juce::ToggleButton button;
    qx::PreferencesSet::SwitchCarer carer{set, 2, button};
    carer.refresh();
    EXPECT_TRUE(button.getToggleState());
    set.set(2, 5, false, true);
    EXPECT_TRUE(button.getToggleState());
    set.set(2, false, false, true);
    EXPECT_FALSE(button.getToggleState());
    set.set(2, 5, false, true);
    // Turns the button on without telling the carer, so the preference keeps its 5 while the
    // button shows on.
    button.setToggleState(true, juce::dontSendNotification);
    // The type changes from int to double, so this is a change that reaches the carer, which must
    // still leave the button alone.
    set.set(2, 5.0, false, true);
    EXPECT_TRUE(button.getToggleState()) << "5 is neither on nor off";

    button.triggerClick();
    // triggerClick() only posts the click, so messages have to run before the button changes.
    runMessagesUntil([&] { return !button.getToggleState(); });
    // The click replaces the 5.0 with a proper bool.
    EXPECT_TRUE(set.get(2).isBool());
}

TEST_F(Preferences, AComboBoxStoresItsIndexOrItsId)
{
    juce::ComboBox box;
    // The ids start at 10, so "a", "b" and "c" have the ids 10, 11 and 12 but the indexes 0, 1 and
    // 2; the two ways of storing cannot be confused.
    box.addItemList({"a", "b", "c"}, 10);
    qx::PreferencesSet::ComboBoxCarer carer{set, 1, box};
    // Set without notification, so that it is refresh() that moves the box.
    set.set(1, 2, false, false);
    carer.refresh();
    EXPECT_EQ(box.getSelectedItemIndex(), 2);
    carer.setStoresItemId(true);
    box.setSelectedId(11, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(set.get(1)), 11);
    int calls = 0;
    qx::PreferencesSet::LambdaPreferenceCarer lambda{set, 1, [&] { ++calls; }};
    set.set(1, 12, false, true);
    EXPECT_EQ(calls, 1);
}

} // namespace
