#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// A file name made from a name that a user typed (a preset or bank name): path separators, control characters and
// line breaks and the characters that file systems refuse are dropped, a leading "~" or "." is removed (JUCE takes
// "~" for the home folder), and name and extension together fit 255 bytes. An empty result becomes "Untitled".
// extension may be given with or without its dot.
[[nodiscard]] juce::String fileNameFromName(const juce::String& name, const juce::String& extension);

// That file inside folder: always a direct child of it.
[[nodiscard]] juce::File fileInFolderFromName(const juce::File& folder, const juce::String& name,
                                              const juce::String& extension);

} // namespace qx
