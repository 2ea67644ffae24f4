#include "core/platform/DataFolders.h"

#include <cstdlib>

#if JUCE_MAC
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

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

juce::File getAccountHomeFolder()
{
#if JUCE_MAC
    const auto bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : 16384));
    passwd record{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && juce::File::isAbsolutePath(found->pw_dir))
        return juce::File(juce::String::fromUTF8(found->pw_dir));
#else
    if (const auto home = environment("HOME"); juce::File::isAbsolutePath(home))
        return juce::File(home);
#endif
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::File getUserDataBaseFolder()
{
#if JUCE_MAC
    // The real home, also from a sandbox, so that older data there can be moved into place.
    return getAccountHomeFolder().getChildFile("Library").getChildFile("Application Support");
#else
    // JUCE ignores the XDG variables, so they are read here.
    const auto dataHome = environment("XDG_DATA_HOME");
    if (juce::File::isAbsolutePath(dataHome))
        return juce::File(dataHome);
    return getAccountHomeFolder().getChildFile(".local").getChildFile("share");
#endif
}

juce::File getSystemDataFolder(const juce::String& companyName, const juce::String& productName,
                               const juce::String& programName)
{
#if JUCE_MAC
    juce::ignoreUnused(programName);
    return juce::File("/Library/Application Support").getChildFile(companyName).getChildFile(productName);
#else
    juce::ignoreUnused(companyName, productName);
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("share")
        .getChildFile(programName);
#endif
}

bool isSameOrInside(const juce::File& folder, const juce::File& other)
{
    const auto resolved = [](const juce::File& file)
    {
        // The deepest part that exists, with its links followed, and the rest as written.
        juce::File existing = file;
        juce::String rest;
        while (!existing.exists() && existing.getParentDirectory() != existing)
        {
            rest = "/" + existing.getFileName() + rest;
            existing = existing.getParentDirectory();
        }
        char* real = ::realpath(existing.getFullPathName().toRawUTF8(), nullptr);
        if (real == nullptr)
            return file;
        const auto path = juce::String::fromUTF8(real);
        std::free(real);
        return juce::File(path + rest);
    };
    const auto a = resolved(folder);
    const auto b = resolved(other);
    return a == b || a.isAChildOf(b);
}

juce::File getCommonDocumentsFolder()
{
    return juce::File::getSpecialLocation(juce::File::commonDocumentsDirectory);
}

} // namespace qx::platform
