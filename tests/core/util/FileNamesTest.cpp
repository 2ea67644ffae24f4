#include "core/util/FileNames.h"

#include <gtest/gtest.h>

TEST(FileNames, MakesOneLegalNameInTheFolder)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("exports");

    const std::pair<const char*, const char*> cases[] = {
        {"Warm Master", "Warm Master.tpr"},
        {"O'Brien'); DROP TABLE presets;--", "O'Brien'); DROP TABLE presets;--.tpr"},
        {"~/evil", "evil.tpr"},
        {"~", "Untitled.tpr"},
        {"../../etc/passwd", "etcpasswd.tpr"},
        {"..", "Untitled.tpr"},
        {".hidden", "hidden.tpr"},
        {"line one\nline two\r\n\tend", "line one line two end.tpr"},
        {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij.tpr"},
        {"trailing dots... ", "trailing dots.tpr"},
        {"", "Untitled.tpr"},
        {"\n\t", "Untitled.tpr"},
    };
    for (const auto& [name, expected] : cases)
    {
        const auto file = qx::fileInFolderFromName(folder, name, ".tpr");
        EXPECT_EQ(file.getFileName(), juce::String(expected)) << name;
        EXPECT_EQ(file.getParentDirectory(), folder) << name;
    }
}

TEST(FileNames, FitsTwoHundredAndFiftyFiveBytesBetweenCharacters)
{
    const auto eAcute = juce::String::fromUTF8("\xc3\xa9");
    juce::String longName;
    for (int i = 0; i < 300; ++i)
        longName += eAcute;

    const auto name = qx::fileNameFromName(longName, "tbk");
    EXPECT_LE(name.getNumBytesAsUTF8(), size_t(255));
    EXPECT_TRUE(name.endsWith(".tbk"));
    // 250 bytes of two-byte characters, then the extension.
    EXPECT_EQ(name.length(), 125 + 4);
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(name.toRawUTF8(), int(name.getNumBytesAsUTF8())));
}
