#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// The home folder of the account record, which differs from the user home folder under some launchers.
juce::File getAccountHomeFolder();

// True when the folder exists and can be written. A file standing in its place is deleted only when the user agrees.
bool ensureWritableFolder(const juce::File& folder, const juce::String& applicationName);

} // namespace qx
