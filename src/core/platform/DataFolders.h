#pragma once

#include <juce_core/juce_core.h>

// Where the product keeps its data on this operating system.
namespace qx::platform
{

// The home folder of the current account: on macOS the one of the account record (a sandboxed process sees a
// container as its home), elsewhere the one that $HOME names when it is an absolute path.
[[nodiscard]] juce::File getAccountHomeFolder();

// The base of the user data folder: $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
[[nodiscard]] juce::File getUserDataBaseFolder();

// The machine-wide, read-only data of the product. On Linux: ../share/<program> from the executable's folder, named
// after the program and not the user data folder's <company>/<product>, so that no prefix (such as ~/.local) lays
// the installed files where the user's own go.
[[nodiscard]] juce::File getSystemDataFolder(const juce::String& companyName, const juce::String& productName,
                                             const juce::String& programName);

// Whether the folder is the other one or lies inside it, once links are followed; either may not exist yet.
[[nodiscard]] bool isSameOrInside(const juce::File& folder, const juce::File& other);

// The machine's shared documents folder.
[[nodiscard]] juce::File getCommonDocumentsFolder();

// Whether user data of an older, sandboxed installation may be moved into place. Only a sandboxed macOS build has
// such data; elsewhere a different account home (as under `sudo -E`) must never move anyone's presets.
[[nodiscard]] constexpr bool canMoveOlderUserData()
{
#if JUCE_MAC
    return true;
#else
    return false;
#endif
}

} // namespace qx::platform
