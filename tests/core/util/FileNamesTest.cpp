/*
 * Checks how a free-form name, such as one typed by a user, becomes a single file name directly
 * inside a given folder.
 */
#include "core/util/FileNames.h"

#include <gtest/gtest.h>

// JUCE's legal file name drops the characters "#@,;:<>*^|?\/ and keeps at most 128 characters; on top of it only a
// leading "~" or "." goes, and an empty result becomes "Untitled".
TEST(FileNames, MakesOneLegalNameInTheFolder)
{
    // Only paths are put together here, so the folder need not exist.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("exports");

    // For ../../etc/passwd the slashes go first, leaving ....etcpasswd, and then the leading dots.
    // Leading characters are removed repeatedly, which turns ~.~x.y into x.y.
    const std::pair<const char*, const char*> cases[] = {
        {"Warm Master", "Warm Master.tpr"},
        {"O'Brien'); DROP TABLE presets;--", "O'Brien') DROP TABLE presets--.tpr"},
        {"Mix #2, @home ^up", "Mix 2 home up.tpr"},
        {"~/evil", "evil.tpr"},
        {"~", "Untitled.tpr"},
        {"../../etc/passwd", "etcpasswd.tpr"},
        {"..", "Untitled.tpr"},
        {".hidden", "hidden.tpr"},
        {"~.~x.y", "x.y.tpr"},
        {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij.tpr"},
        {"trailing dots... ", "trailing dots... .tpr"},
        {"#@", "Untitled.tpr"},
        {"", "Untitled.tpr"},
    };
    for (const auto& [name, expected] : cases)
    {
        const auto file = qx::fileInFolderFromName(folder, name, ".tpr");
        EXPECT_EQ(file.getFileName(), juce::String(expected)) << name;
        EXPECT_EQ(file.getParentDirectory(), folder) << name;
    }
}

TEST(FileNames, KeepsTheFirst128CharactersAndAddsTheExtension)
{
    // One character but two bytes in UTF-8, so a limit counted in bytes would cut the name too
    // early.
    const auto eAcute = juce::String::fromUTF8("\xc3\xa9");
    juce::String longName;
    for (int i = 0; i < 300; ++i)
        longName += eAcute;

    const auto name = qx::fileNameFromName(longName, "tbk");
    // The extension was passed without its dot, which is added, and it comes on top of the 128
    // characters.
    EXPECT_EQ(name, longName.substring(0, 128) + ".tbk");
}
