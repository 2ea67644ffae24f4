#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// A file name made from a name that a user typed (a preset or bank name): JUCE's legal file name, without the
// leading "~" or "." that would make it the home folder or a hidden file; an empty result becomes "Untitled".
// extension may be given with or without its dot.
[[nodiscard]] juce::String fileNameFromName(const juce::String& name, const juce::String& extension);

// That file inside folder: always a direct child of it.
[[nodiscard]] juce::File fileInFolderFromName(const juce::File& folder, const juce::String& name,
                                              const juce::String& extension);

} // namespace qx
