#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace qx
{

// Replaces a file's content so that a crash or a full disk leaves either the old content or the new one, never a
// mix: the bytes go to a file beside the target, are synced, and the new file is renamed over the target. An
// existing target keeps its permissions. (JUCE's copyFileTo deletes the target before copying.)
[[nodiscard]] juce::Result replaceFileContent(const juce::File& target, const void* data, size_t sizeInBytes);
[[nodiscard]] juce::Result replaceFileContent(const juce::File& target, const juce::MemoryBlock& data);
[[nodiscard]] juce::Result replaceFileText(const juce::File& target, const juce::String& utf8Text);
[[nodiscard]] juce::Result replaceFileWithCopy(const juce::File& source, const juce::File& target);

// Removes the half-written files that replacements in this folder left when their process was killed: those of
// processes that no longer run. Returns how many went.
int removeAbandonedReplacements(const juce::File& folder);

} // namespace qx
