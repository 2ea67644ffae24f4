#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// Whether JUCE's JSON reader can take a text from outside: it recurses once per level of nesting, and adds up
// digits without a bound (an integer part past 18 digits or an exponent past 9 is undefined). True when the text
// nests at most maxDepth deep and no number outside its strings has more digits than that.
[[nodiscard]] bool isReadableByJuceJson(const juce::String& text, int maxDepth);

} // namespace qx
