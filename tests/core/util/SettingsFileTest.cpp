#include "core/util/SettingsFile.h"

#include <gtest/gtest.h>

namespace
{
struct SettingsFileTest : testing::Test
{
    juce::TemporaryFile temporary{".xml"};
    juce::File file = temporary.getFile();

    void write(const juce::String& text) { ASSERT_TRUE(file.replaceWithText(text)); }
};
} // namespace

TEST_F(SettingsFileTest, ReadsAndWritesTheFormOfJucesPropertiesFiles)
{
    write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
          "  <VALUE name=\"windowX\" val=\"40\"/>\n  <VALUE name=\"\" val=\"nameless\"/>\n"
          "  <VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"JACK\"/></VALUE>\n</PROPERTIES>\n");
    qx::SettingsFile settings(file);
    EXPECT_TRUE(settings.isValidFile());
    EXPECT_EQ(settings.getIntValue("windowX"), 40);
    EXPECT_EQ(settings.getAllProperties().size(), 2);
    const auto device = settings.getXmlValue("audioSetup");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getStringAttribute("deviceType"), "JACK");

    settings.setValue("windowY", 30);
    ASSERT_TRUE(settings.saveIfNeeded().wasOk());
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PROPERTIES");
    EXPECT_EQ(xml->getChildByAttribute("name", "windowY")->getStringAttribute("val"), "30");
    EXPECT_NE(xml->getChildByAttribute("name", "audioSetup")->getChildByName("DEVICESETUP"), nullptr);
}

TEST_F(SettingsFileTest, ADamagedFileIsEmptyAndKeptUntilSaved)
{
    const char bytes[] = "<PROPERTIES><VALUE name=\"windowX\" val=\"4\xff\xfe\"/>";
    ASSERT_TRUE(file.replaceWithData(bytes, sizeof(bytes) - 1));
    {
        qx::SettingsFile settings(file);
        EXPECT_FALSE(settings.isValidFile());
        EXPECT_EQ(settings.getAllProperties().size(), 0);
        ASSERT_TRUE(settings.saveIfNeeded().wasOk());
    }
    EXPECT_EQ(file.getSize(), juce::int64(sizeof(bytes) - 1)) << "nothing changed, so nothing was written";

    qx::SettingsFile settings(file);
    settings.setValue("windowX", 4);
    ASSERT_TRUE(settings.saveIfNeeded().wasOk());
    EXPECT_TRUE(qx::SettingsFile(file).isValidFile());
}

TEST_F(SettingsFileTest, AnXmlValueWithTextBetweenElementsIsKept)
{
    // JUCE's single-line writer crashes on this shape; it must come through a load and a save.
    write("<PROPERTIES><VALUE name=\"odd\"><a>text<b><c/></b></a></VALUE></PROPERTIES>");
    qx::SettingsFile settings(file);
    const auto odd = settings.getXmlValue("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getAllSubText(), "text");
    settings.setValue("other", 1);
    ASSERT_TRUE(settings.save().wasOk());
    EXPECT_NE(qx::SettingsFile(file).getXmlValue("odd"), nullptr);
}
