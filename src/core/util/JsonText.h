#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// Whether JUCE's JSON reader can take a text from outside: it recurses once per level of nesting, and adds up an
// integer's digits without a bound (undefined past 19 of them). True when the text nests at most maxDepth deep and
// has no run of more than 18 digits outside its strings.
[[nodiscard]] bool isReadableByJuceJson(const juce::String& text, int maxDepth);

} // namespace qx
