/*
 * Checks where user and system data folders are placed on a system that follows the XDG rules, and
 * whether one folder is the same as or lies inside another. The path tests change environment
 * variables through a scoped helper that puts them back, since these belong to the whole process.
 * The containment test works on real folders and a symbolic link in a scratch installation.
 */
#include "core/platform/DataFolders.h"

#include "core/TestProduct.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment
{
public:
    // Keeps the name as a bare pointer, so pass a literal or a string that outlives the object. A
    // null value removes the variable.
    ScopedEnvironment(const char* variable, const char* value) : name(variable)
    {
        // Copied into a string, because the pointer from getenv may stop being valid once the
        // variable is changed.
        if (const char* old = std::getenv(variable))
            previous = old;
        if (value != nullptr)
            setenv(variable, value, 1);
        else
            unsetenv(variable);
    }
    ~ScopedEnvironment()
    {
        // A variable that was unset before is removed again, which is not the same as leaving it
        // empty.
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

TEST(DataFolders, UserDataFollowsTheXdgVariableOnlyWhenItIsAbsolute)
{
    // Fixes the home folder that the fallback is built from, whoever runs the test.
    const ScopedEnvironment home{"HOME", "/home/somebody"};
    {
        const ScopedEnvironment data{"XDG_DATA_HOME", "/srv/data"};
        EXPECT_EQ(qx::platform::getUserDataBaseFolder().getFullPathName(), "/srv/data");
    }
    {
        // A relative path is ignored and the result is the same as with the variable unset.
        const ScopedEnvironment data{"XDG_DATA_HOME", "relative/data"};
        EXPECT_EQ(qx::platform::getUserDataBaseFolder().getFullPathName(), "/home/somebody/.local/share");
    }
    const ScopedEnvironment none{"XDG_DATA_HOME", nullptr};
    EXPECT_EQ(qx::platform::getUserDataBaseFolder().getFullPathName(), "/home/somebody/.local/share");
}

TEST(DataFolders, SystemDataSitsBesideTheProgramsFolderUnderTheProgramsName)
{
    // For a program in /x/bin the expected folder is /x/share/qor-plix; of the three names passed,
    // only the last appears in it.
    const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    EXPECT_EQ(qx::platform::getSystemDataFolder("Tarnwick", "Qor PLIX", "qor-plix"),
              program.getParentDirectory().getSiblingFile("share").getChildFile("qor-plix"));
    EXPECT_FALSE(qx::platform::canMoveOlderUserData());
}

TEST(DataFolders, SameOrInsideFollowsLinksAndTakesFoldersYetToBeMade)
{
    const qor::test::TestInstallation scratch;
    const auto& root = scratch.root;
    const auto installed = root.getChildFile("share/qor-plix");
    ASSERT_TRUE(installed.createDirectory());
    const auto link = root.getChildFile("elsewhere");
    // The link lies outside the installed folder but leads to it, so comparing path texts alone
    // would miss it.
    ASSERT_TRUE(installed.createSymbolicLink(link, false));

    struct Case
    {
        juce::File folder;
        bool sameOrInside;
    };
    // Folders below the link don't exist yet, so the part that does exist must be resolved and the
    // rest kept. "qor-plix-user" starts with the same text as "qor-plix" but is its sibling, so a
    // bare prefix comparison would be wrong. The parent "share" is not inside its own child.
    for (const auto& [folder, sameOrInside] : {Case{installed, true},
                                               {root.getChildFile("share/qor-plix/Tarnwick/Qor PLIX"), true},
                                               {link, true},
                                               {link.getChildFile("Tarnwick/Qor PLIX"), true},
                                               {root.getChildFile("share/qor-plix-user"), false},
                                               {root.getChildFile("share"), false},
                                               {root.getChildFile("not/yet/made"), false}})
        EXPECT_EQ(qx::platform::isSameOrInside(folder, installed), sameOrInside) << folder.getFullPathName();
}

} // namespace
