/*
 * Looks up the account's home folder through the platform layer, and makes sure a folder exists
 * and is writable, asking the user before a file in its place is deleted.
 */
#include "core/util/Folders.h"

#include "core/platform/DataFolders.h"
#include "core/util/UserDialogs.h"

namespace qx
{

juce::File getAccountHomeFolder()
{
    return platform::getAccountHomeFolder();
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

    // Judges the final state, so a failed deletion or creation above also ends in false.
    return folder.isDirectory() && folder.hasWriteAccess();
}

} // namespace qx
