#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

// What both menu looks draw on an item once its background and colour are set: the icon or a tick dot (of
// tickDiameterRatio times the icon area's smaller side), the sub-menu arrow, the text and the shortcut text.
void drawMenuItemContent(juce::Graphics& g, juce::Rectangle<int> area, const juce::Font& font,
                         const juce::Drawable* icon, bool isTicked, float tickDiameterRatio, bool hasSubMenu,
                         const juce::String& text, const juce::String& shortcutKeyText);

} // namespace qx
