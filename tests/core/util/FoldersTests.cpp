/*
 * Checks that ensureWritableFolder creates a missing folder and asks before it replaces a file
 * that stands in the way, and that getAccountHomeFolder follows HOME outside macOS. The tests that
 * write to disk work under a TemporaryFolder of their own, which goes with its contents when the
 * test ends. A ScriptedDialogs object is alive during the calls to ensureWritableFolder: answers
 * are filled in beforehand and the recorded questions are read afterwards.
 */
#include "core/util/Folders.h"
#include "core/util/UserDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

struct TemporaryFolder
{
    // createTempFile only picks an unused name; the constructor body then makes the folder.
    juce::File root = juce::File::createTempFile("folders");
    TemporaryFolder() { root.createDirectory(); }
    ~TemporaryFolder() { root.deleteRecursively(); }
};

} // namespace

TEST(WritableFolder, CreatesAMissingFolderWithItsParents)
{
    TemporaryFolder temp;
    qx::ScriptedDialogs dialogs;
    const auto folder = temp.root.getChildFile("a/b/c");
    EXPECT_TRUE(qx::ensureWritableFolder(folder, "App"));
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST(WritableFolder, AFileInTheWayIsReplacedOnlyWhenTheUserAgrees)
{
    TemporaryFolder temp;
    const auto path = temp.root.getChildFile("data");
    ASSERT_TRUE(path.replaceWithText("keep me"));

    {
        qx::ScriptedDialogs dialogs;
        dialogs.answers = {1}; // Cancel
        EXPECT_FALSE(qx::ensureWritableFolder(path, "Qor PLIX"));
        EXPECT_TRUE(path.existsAsFile());
        ASSERT_EQ(dialogs.questions.size(), 1u);
        EXPECT_EQ(dialogs.questions[0].title, "Qor PLIX alert!");
        EXPECT_EQ(dialogs.questions[0].message,
                  "The following path must be a folder, but it appears to be a file instead:\n" +
                      path.getFullPathName() + "\nDelete the file and create the folder in its place?");
        EXPECT_EQ(dialogs.questions[0].icon, qx::UserDialogs::Icon::warning);
    }
    {
        // This step starts from the file that the refusal above left in place. The empty
        // application name selects the plain title, where "Qor PLIX" gave "Qor PLIX alert!".
        qx::ScriptedDialogs dialogs;
        dialogs.answers = {0}; // OK
        EXPECT_TRUE(qx::ensureWritableFolder(path, ""));
        EXPECT_TRUE(path.isDirectory());
        EXPECT_EQ(dialogs.questions.at(0).title, "Warning!");
    }
}

TEST(WritableFolder, AccountHomeIsAnExistingFolder)
{
    EXPECT_TRUE(qx::getAccountHomeFolder().isDirectory());
}

#if !JUCE_MAC
// Under `sudo -E` the account record and the environment disagree; the environment decides.
TEST(WritableFolder, AccountHomeIsTheHomeThatTheEnvironmentNames)
{
    TemporaryFolder temp;
    const char* saved = std::getenv("HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("HOME", temp.root.getFullPathName().toRawUTF8(), 1);
    const auto home = qx::getAccountHomeFolder();
    if (saved != nullptr)
        ::setenv("HOME", previous.c_str(), 1);
    else
        ::unsetenv("HOME");

    EXPECT_EQ(home, temp.root);
}
#endif
