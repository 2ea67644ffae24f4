#include "core/util/Folders.h"

#include "core/util/UserDialogs.h"

#include <cstdlib>

#if JUCE_MAC
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace qx
{

juce::File getAccountHomeFolder()
{
#if JUCE_MAC
    // A sandboxed process sees a container as its home; the account record names the real one.
    const auto bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : 16384));
    passwd record{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && juce::File::isAbsolutePath(found->pw_dir))
        return juce::File(juce::String::fromUTF8(found->pw_dir));
#else
    // Here the home is the one the environment names, as every other program on the desktop takes it.
    if (const char* home = std::getenv("HOME"); home != nullptr && juce::File::isAbsolutePath(home))
        return juce::File(juce::String::fromUTF8(home));
#endif
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

bool ensureWritableFolder(const juce::File& folder, const juce::String& applicationName)
{
    if (folder.isDirectory() && folder.hasWriteAccess())
        return true;

    if (folder.existsAsFile())
    {
        const auto title = applicationName.isEmpty() ? juce::String("Warning!") : applicationName + " alert!";
        const auto message = "The following path must be a folder, but it appears to be a file instead:\n" +
                             folder.getFullPathName() + "\nDelete the file and create the folder in its place?";
        if (!UserDialogs::get().askOkCancel(UserDialogs::Icon::warning, title, message))
            return false;
        folder.deleteFile();
    }

    if (!folder.exists())
        folder.createDirectory();

    return folder.isDirectory() && folder.hasWriteAccess();
}

} // namespace qx
