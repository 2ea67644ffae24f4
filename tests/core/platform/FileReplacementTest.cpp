/*
 * Checks that a file's content is replaced whole or not at all. Each test works in a folder of its
 * own and looks at both the target and the number of files in that folder, since a replacement
 * goes through a temporary file that must be gone afterwards, whether the call succeeded or
 * failed. The last test covers the temporary files that a process leaves behind when it ends half
 * way.
 */
#include "core/platform/FileReplacement.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct FileReplacement : testing::Test
{
    // TemporaryFile only supplies an unused name; SetUp makes the folder. It must stay declared
    // before folder, which is initialised from it.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Hidden files count too, so a leftover whose name starts with a dot, such as
    // ".replacing-...", raises the number.
    int filesInFolder() const { return folder.getNumberOfChildFiles(juce::File::findFiles, "*"); }
};
} // namespace

TEST_F(FileReplacement, ReplacesContentAndKeepsPermissions)
{
    const auto target = folder.getChildFile("initial.bin");
    ASSERT_TRUE(target.replaceWithText("old content"));
    // 0640 differs from the 0644 that a new file gets under the usual umask of 022, so the check
    // below shows that the mode was carried over from the old file.
    ASSERT_EQ(::chmod(target.getFullPathName().toRawUTF8(), 0640), 0);

    ASSERT_TRUE(qx::replaceFileText(target, "new").wasOk());
    EXPECT_EQ(target.loadFileAsString(), "new");

    struct stat info
    {
    };
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(filesInFolder(), 1) << "nothing is left beside the target";
}

TEST_F(FileReplacement, CreatesAMissingTargetAndCopies)
{
    const auto source = folder.getChildFile("default.bin");
    const auto target = folder.getChildFile("initial.bin");
    // The leading zero byte would cut the content to nothing if it were handled as a C string
    // anywhere on the way.
    const juce::MemoryBlock bytes("\0\1\2\3", 4);
    ASSERT_TRUE(qx::replaceFileContent(source, bytes).wasOk());
    ASSERT_TRUE(qx::replaceFileWithCopy(source, target).wasOk());

    juce::MemoryBlock read;
    ASSERT_TRUE(target.loadFileAsData(read));
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(filesInFolder(), 2);
}

TEST_F(FileReplacement, FailsWithoutTouchingTheTarget)
{
    const auto target = folder.getChildFile("kept.tpr");
    ASSERT_TRUE(target.replaceWithText("kept"));

    // Three separate causes of failure: no source to copy, a target that is a folder, and a parent
    // folder that doesn't exist and isn't created.
    EXPECT_TRUE(qx::replaceFileWithCopy(folder.getChildFile("missing"), target).failed());
    EXPECT_TRUE(qx::replaceFileText(folder, "x").failed()) << "a folder is never replaced";
    EXPECT_TRUE(qx::replaceFileText(folder.getChildFile("no/such/folder/file"), "x").failed());

    EXPECT_EQ(target.loadFileAsString(), "kept");
    EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(FileReplacement, ReplacesFilesWhoseNamesUseTheWholeNameLength)
{
    // Names made for exports may use all 255 bytes that a file name can have.
    const auto target = folder.getChildFile(juce::String::repeatedString("n", 251) + ".tbk");
    // 251 + 4 = 255 bytes, so a temporary name made by adding anything to the target's name would
    // be too long for the file system.
    ASSERT_TRUE(qx::replaceFileText(target, "first").wasOk());
    const auto replaced = qx::replaceFileText(target, "second");
    ASSERT_TRUE(replaced.wasOk()) << replaced.getErrorMessage();
    EXPECT_EQ(target.loadFileAsString(), "second");
    EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(FileReplacement, RemovesOnlyTheHalfWrittenFilesOfEndedProcesses)
{
    // 99999999 lies above any process id that Linux hands out.
    const auto ended = folder.getChildFile(".replacing-99999999-3.tmp");
    // This test's own process id belongs to a running process, so the file counts as still being
    // written and must stay.
    const auto running = folder.getChildFile(".replacing-" + juce::String(int(::getpid())) + "-1.tmp");
    // The first two come close to the pattern, but one has no number for a process id and the
    // other lacks the second number.
    const juce::StringArray others{".replacing-x-1.tmp", ".replacing-12.tmp", "presets.db", "initial.bin"};
    for (const auto& file : {ended, running})
        ASSERT_TRUE(file.replaceWithText("half"));
    for (const auto& name : others)
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText("kept"));

    EXPECT_EQ(qx::removeAbandonedReplacements(folder), 1);
    EXPECT_FALSE(ended.exists());
    EXPECT_TRUE(running.exists());
    for (const auto& name : others)
        EXPECT_TRUE(folder.getChildFile(name).exists()) << name;
}
