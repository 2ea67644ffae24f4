/*
 * Checks how web addresses, files and folders are handed to the desktop. Most checks put a
 * recording launcher in place through ScopedDesktopLauncher, so that openUrl, openFile and
 * openFolder leave their targets in a list instead of starting a program. The others call
 * ProcessDesktopLauncher directly with a real program, to see which targets it refuses and what
 * reaches the program's command line.
 */
#include "core/platform/DesktopLauncher.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingLauncher final : qx::DesktopLauncher
{
    juce::StringArray targets;

    juce::Result launch(const juce::String& target) override
    {
        targets.add(target);
        return juce::Result::ok();
    }
};
} // namespace

TEST(DesktopLauncher, OpensWebAddressesFilesAndFolders)
{
    RecordingLauncher recorder;
    const qx::ScopedDesktopLauncher replaced(recorder);

    const juce::TemporaryFile manual(".pdf");
    ASSERT_TRUE(manual.getFile().replaceWithText("%PDF"));

    EXPECT_TRUE(qx::openUrl(juce::URL("https://example.com/a?b=c d")).wasOk());
    EXPECT_TRUE(qx::openUrl(juce::URL("mailto:support@example.com")).wasOk());
    EXPECT_TRUE(qx::openFile(manual.getFile()).wasOk());
    // openFolder gets a file here, and the target recorded for it is the folder that holds the
    // file.
    EXPECT_TRUE(qx::openFolder(manual.getFile()).wasOk());

    ASSERT_EQ(recorder.targets.size(), 4);
    // Only the start is compared, because the space in the query may be escaped on the way.
    EXPECT_TRUE(recorder.targets[0].startsWith("https://example.com/a"));
    EXPECT_EQ(recorder.targets[2], manual.getFile().getFullPathName());
    EXPECT_EQ(recorder.targets[3], manual.getFile().getParentDirectory().getFullPathName());
}

TEST(DesktopLauncher, RefusesWhatItShouldNotOpen)
{
    RecordingLauncher recorder;
    const qx::ScopedDesktopLauncher replaced(recorder);

    EXPECT_TRUE(qx::openUrl(juce::URL("file:///etc/passwd")).failed());
    EXPECT_TRUE(qx::openUrl(juce::URL("javascript:alert(1)")).failed());
    EXPECT_TRUE(qx::openFile(juce::File("/no/such/file.pdf")).failed());
    EXPECT_TRUE(qx::openFolder(juce::File("/no/such/folder")).failed());
    EXPECT_TRUE(recorder.targets.isEmpty());

    // The program true ends with success, so these failures come from the targets: "--help" would
    // be read as an option, and "" names nothing.
    EXPECT_TRUE(qx::ProcessDesktopLauncher("true").launch("--help").failed());
    EXPECT_TRUE(qx::ProcessDesktopLauncher("true").launch("").failed());
}

TEST(DesktopLauncher, HandsTheTargetOverAsOneArgumentWithoutAShell)
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto script = folder.getChildFile("opener");
    const auto record = folder.getChildFile("arguments");
    const auto pwned = folder.getChildFile("pwned");
    // The script records its argument count and then each argument, with a "|" after each. It
    // writes to a .tmp file and renames it, so the wait below can't meet a half-written record.
    // The "\n" line ending matters: a carriage return after /bin/sh would become part of the
    // interpreter's name.
    ASSERT_TRUE(script.replaceWithText("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + record.getFullPathName() +
                                           ".tmp\"\nmv \"" + record.getFullPathName() + ".tmp\" \"" +
                                           record.getFullPathName() + "\"\n",
                                       false, false, "\n"));
    ASSERT_TRUE(script.setExecutePermission(true));

    // A shell would end the quoted text at the first quote and run touch, which would create the
    // file pwned. Handed over as one argument, all of this stays plain text.
    const auto target = folder.getFullPathName() + "/x\"; touch '" + pwned.getFullPathName() + "'; $(id) `id`";
    const auto launched = qx::ProcessDesktopLauncher(script.getFullPathName()).launch(target);
    ASSERT_TRUE(launched.wasOk()) << launched.getErrorMessage();

    // launch doesn't wait for the script to finish, so the test polls for the record every 10 ms,
    // for about 5 seconds at most.
    for (int waited = 0; waited < 5000 && !record.existsAsFile(); waited += 10)
        juce::Thread::sleep(10);
    EXPECT_EQ(record.loadFileAsString(), "1|" + target + "|");
    EXPECT_FALSE(pwned.exists());
    folder.deleteRecursively();
}
