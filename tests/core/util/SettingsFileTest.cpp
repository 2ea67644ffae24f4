/*
 * Drives SettingsFile through real files and checks what each kind of content does to the load, to
 * the file on disk and to the next save. A sound file is read and written back in the PROPERTIES
 * form, a damaged one is renamed so that a fresh one can take its place, and a path that can't be
 * read stays untouched while saves to it fail. Loading happens in the constructor, so the tests
 * put the file in place first, and they often construct a second SettingsFile to see what a save
 * really wrote.
 */
#include "core/util/SettingsFile.h"

#include "core/util/ForeignXml.h"
#include "core/util/UserDialogs.h"
#include "support/JuceFixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Three entries go in and two come out, since the one with an empty name is dropped on
    // loading. The third holds its value as a child element instead of a val attribute.
    write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
          "  <VALUE name=\"windowX\" val=\"40\"/>\n  <VALUE name=\"\" val=\"nameless\"/>\n"
          "  <VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"JACK\"/></VALUE>\n</PROPERTIES>\n");
    qx::SettingsFile settings(file);
    EXPECT_TRUE(settings.getMovedAsideFile() == juce::File() && !settings.isLeftAlone());
    EXPECT_EQ(settings.getIntValue("windowX"), 40);
    EXPECT_EQ(settings.getAllProperties().size(), 2);
    const auto device = settings.getXmlValue("audioSetup");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getStringAttribute("deviceType"), "JACK");

    settings.setValue("windowY", 30);
    ASSERT_TRUE(settings.saveIfNeeded().wasOk());
    // Read back with JUCE's own parser, so the check doesn't lean on the reader under test.
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PROPERTIES");
    EXPECT_EQ(xml->getChildByAttribute("name", "windowY")->getStringAttribute("val"), "30");
    // The nested element must still be an element after the save, not text escaped into an
    // attribute.
    EXPECT_NE(xml->getChildByAttribute("name", "audioSetup")->getChildByName("DEVICESETUP"), nullptr);
}

TEST_F(SettingsFileTest, ADamagedFileIsMovedAsideAsItWasAndEarlierOnesAreKept)
{
    const auto bytesOf = [](const char* text) { return juce::MemoryBlock(text, std::strlen(text)); };
    // A sound file with blanks after it, one byte more than the reader takes.
    juce::MemoryBlock padded(qx::ForeignXmlLimits{}.maxBytes + 1, false);
    // The document at the start is complete and well formed, so the size alone can cause the
    // refusal: the blanks bring it to maxBytes + 1.
    padded.fillWith(' ');
    const char* const sound = "<PROPERTIES><VALUE name=\"windowX\" val=\"4\"/></PROPERTIES>";
    padded.copyFrom(sound, 0, std::strlen(sound));

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"truncated", bytesOf("<PROPERTIES><VALUE name=\"windowX\" val=\"4")},
        {"not UTF-8", bytesOf("<PROPERTIES><VALUE name=\"windowX\" val=\"4\xff\xfe\"/></PROPERTIES>")},
        {"another root", bytesOf("<SETTINGS/>")},
        {"past the reader's limit", padded},
    };
    const auto folder = file.getParentDirectory();
    juce::StringArray movedNames;
    for (const auto& [what, bytes] : cases)
    {
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize())) << what;
        // The constructor alone moves the file: by the next lines the old path is free and the
        // properties are empty.
        qx::SettingsFile settings(file);
        EXPECT_FALSE(settings.isLeftAlone()) << what;
        EXPECT_EQ(settings.getAllProperties().size(), 0) << what;
        EXPECT_FALSE(file.exists()) << what;

        const auto moved = settings.getMovedAsideFile();
        EXPECT_EQ(moved.getParentDirectory(), folder) << what;
        juce::MemoryBlock kept;
        EXPECT_TRUE(moved.loadFileAsData(kept)) << what;
        EXPECT_TRUE(kept == bytes) << what << ": byte for byte as it was";
        movedNames.add(moved.getFileName());

        // The settings object stays usable after the move, and its save creates a new file under
        // the original name. The next round overwrites that file with its own damaged bytes.
        settings.setValue("windowX", 5);
        ASSERT_TRUE(settings.saveIfNeeded().wasOk()) << what;
        EXPECT_EQ(qx::SettingsFile(file).getIntValue("windowX"), 5) << what;
    }

    // The first copy carries no number and later ones count from (2), so four cases end at (4).
    // This depends on the earlier copies still being there, which is why they are deleted only
    // after the comparison.
    const auto stem = "malformed_" + file.getFileNameWithoutExtension();
    EXPECT_EQ(movedNames, juce::StringArray(stem + ".xml", stem + " (2).xml", stem + " (3).xml", stem + " (4).xml"));
    for (const auto& name : movedNames)
        folder.getChildFile(name).deleteFile();
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsLeftAloneAndToldOfOnce)
{
    // Must exist before the first SettingsFile is constructed, so that the alerts are recorded
    // here.
    qx::ScriptedDialogs dialogs;
    const auto folder = file.getParentDirectory();
    const auto fifo = folder.getNonexistentChildFile("settings-fifo", ".xml");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto directory = folder.getNonexistentChildFile("settings-folder", ".xml");
    ASSERT_TRUE(directory.createDirectory());
    juce::Array<juce::File> cases{fifo, directory};
    // Whoever may read every file can read this one too.
    const auto locked = folder.getNonexistentChildFile("settings-locked", ".xml");
    // Root ignores permission bits, so a file with mode 0 would load normally and the case would
    // fail.
    if (::geteuid() != 0)
    {
        ASSERT_TRUE(locked.replaceWithText("<PROPERTIES/>"));
        ASSERT_EQ(::chmod(locked.getFullPathName().toRawUTF8(), 0), 0);
        cases.add(locked);
    }

    for (const auto& path : cases)
    {
        // The second start must fail in the same way but raise no further alert. With three paths
        // that makes six objects and three alerts, so what has been told must outlast a single
        // SettingsFile.
        for (int start = 0; start < 2; ++start)
        {
            qx::SettingsFile settings(path);
            EXPECT_TRUE(settings.isLeftAlone()) << path.getFileName();
            settings.setValue("windowX", 5);
            EXPECT_TRUE(settings.save().failed()) << path.getFileName();
        }
        // The empty braces are an initialiser that zeroes info; they don't define a type.
        struct stat info
        {
        };
        // lstat looks at the path without opening it, which for the FIFO could block, and without
        // following a link that might have been put in its place.
        ASSERT_EQ(::lstat(path.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE(path == fifo        ? S_ISFIFO(info.st_mode)
                    : path == directory ? S_ISDIR(info.st_mode)
                                        : (info.st_mode & 0777) == 0)
            << path.getFileName() << " is as it was";
    }

    EXPECT_TRUE(fixtures::pumpUntil([&] { return dialogs.alerts.size() >= size_t(cases.size()); }, 1000));
    // The wait above ends as soon as enough alerts are in. Running the loop a little longer lets a
    // surplus one arrive, so that the exact count below can catch it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(dialogs.alerts.size(), size_t(cases.size())) << "once per file";
    for (int i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(dialogs.alerts[size_t(i)].title, "Qor PLIX error");
        EXPECT_TRUE(dialogs.alerts[size_t(i)].asynchronous);
        EXPECT_TRUE(dialogs.alerts[size_t(i)].message.endsWith("\n" + cases[i].getFullPathName()));
    }

    fifo.deleteFile();
    directory.deleteRecursively();
    locked.deleteFile();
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
    // The changed property makes this save write a file that holds both entries; the second object
    // then has to find "odd" in it.
    ASSERT_TRUE(settings.save().wasOk());
    EXPECT_NE(qx::SettingsFile(file).getXmlValue("odd"), nullptr);
}
