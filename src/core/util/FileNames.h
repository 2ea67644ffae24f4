#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qx
{

// A file name made from a name that a user typed (a preset or bank name): JUCE's legal file name, without the
// leading "~" or "." that would make it the home folder or a hidden file; an empty result becomes "Untitled".
// extension may be given with or without its dot.
[[nodiscard]] juce::String fileNameFromName(const juce::String& name, const juce::String& extension);

// That file inside folder: always a direct child of it.
[[nodiscard]] juce::File fileInFolderFromName(const juce::File& folder, const juce::String& name,
                                              const juce::String& extension);

// Where a file found damaged is moved, beside it, under a name that says so: "malformed_" and its name, or with
// " (2)", " (3)" and on before the extension, the first name that isFree accepts, so that earlier ones are kept.
[[nodiscard]] juce::File nameForDamaged(const juce::File& file, const std::function<bool(const juce::File&)>& isFree);

// Moves a damaged file aside as above; the name it went to, or an empty File when it could not be moved.
[[nodiscard]] juce::File moveDamagedAside(const juce::File& file);

} // namespace qx
