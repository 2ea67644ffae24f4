#pragma once

#include <juce_graphics/juce_graphics.h>

// The toolbar's icons: paths in a 60 by 60 box, stroked 3.5 wide.
namespace toolbar_icons
{

inline constexpr float boxSize = 60.0f;
inline constexpr float strokeWidth = 3.5f;

[[nodiscard]] juce::Path power();
[[nodiscard]] juce::Path chevronLeft();
[[nodiscard]] juce::Path chevronRight();
[[nodiscard]] juce::Path chevronDown();
[[nodiscard]] juce::Path undo();
[[nodiscard]] juce::Path redo();
[[nodiscard]] juce::Path menu();

} // namespace toolbar_icons
