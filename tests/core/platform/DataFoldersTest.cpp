#include "core/platform/DataFolders.h"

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
    ScopedEnvironment(const char* variable, const char* value) : name(variable)
    {
        if (const char* old = std::getenv(variable))
            previous = old;
        if (value != nullptr)
            setenv(variable, value, 1);
        else
            unsetenv(variable);
    }
    ~ScopedEnvironment()
    {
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
    const ScopedEnvironment home{"HOME", "/home/somebody"};
    {
        const ScopedEnvironment data{"XDG_DATA_HOME", "/srv/data"};
        EXPECT_EQ(qx::platform::getUserDataBaseFolder().getFullPathName(), "/srv/data");
    }
    {
        const ScopedEnvironment data{"XDG_DATA_HOME", "relative/data"};
        EXPECT_EQ(qx::platform::getUserDataBaseFolder().getFullPathName(), "/home/somebody/.local/share");
    }
    const ScopedEnvironment none{"XDG_DATA_HOME", nullptr};
    EXPECT_EQ(qx::platform::getUserDataBaseFolder().getFullPathName(), "/home/somebody/.local/share");
}

TEST(DataFolders, SystemDataSitsBesideTheProgramsFolder)
{
    const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    EXPECT_EQ(qx::platform::getSystemDataFolder("Tarnwick", "Qor PLIX"),
              program.getParentDirectory().getSiblingFile("share").getChildFile("Tarnwick/Qor PLIX"));
    EXPECT_FALSE(qx::platform::canMoveOlderUserData());
}

} // namespace
