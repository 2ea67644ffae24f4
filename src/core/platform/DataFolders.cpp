#include "core/platform/DataFolders.h"

#include <cstdlib>

namespace qx::platform
{

namespace
{

juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? juce::String::fromUTF8(value) : juce::String();
}

} // namespace

juce::File getUserDataBaseFolder()
{
#if JUCE_MAC
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
        .getChildFile("Library")
        .getChildFile("Application Support");
#else
    // JUCE ignores the XDG variables, so they are read here.
    const auto dataHome = environment("XDG_DATA_HOME");
    if (juce::File::isAbsolutePath(dataHome))
        return juce::File(dataHome);
    const auto home = environment("HOME");
    const auto homeFolder = juce::File::isAbsolutePath(home)
                                ? juce::File(home)
                                : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    return homeFolder.getChildFile(".local").getChildFile("share");
#endif
}

juce::File getSystemDataFolder(const juce::String& companyName, const juce::String& productName)
{
#if JUCE_MAC
    return juce::File("/Library/Application Support").getChildFile(companyName).getChildFile(productName);
#else
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("share")
        .getChildFile(companyName)
        .getChildFile(productName);
#endif
}

juce::File getCommonDocumentsFolder()
{
    return juce::File::getSpecialLocation(juce::File::commonDocumentsDirectory);
}

} // namespace qx::platform
