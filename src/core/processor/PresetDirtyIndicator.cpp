/*
 * Stores a placement and works out the dot's square from it and the current size at every paint,
 * so a resize needs no extra state.
 */
#include "core/processor/PresetDirtyIndicator.h"

namespace qx
{

PresetDirtyIndicator::PresetDirtyIndicator(const juce::String& name) : juce::Component(name) {}

void PresetDirtyIndicator::setJustification(juce::Justification newPlacement)
{
    placement = newPlacement;
    repaint();
}

juce::Rectangle<int> PresetDirtyIndicator::getDotBounds() const
{
    const int d = juce::jmin(getWidth(), getHeight());
    // Left and top are the result when no tested flag is set. A 30 by 10 component placed
    // centredRight gives d = 10, x = 20 and y = 0.
    int x = 0;
    if (placement.testFlags(juce::Justification::horizontallyCentred))
        x = (getWidth() - d) / 2;
    else if (placement.testFlags(juce::Justification::right))
        x = getWidth() - d;
    int y = 0;
    if (placement.testFlags(juce::Justification::verticallyCentred))
        y = (getHeight() - d) / 2;
    else if (placement.testFlags(juce::Justification::bottom))
        y = getHeight() - d;
    return {x, y, d, d};
}

void PresetDirtyIndicator::paint(juce::Graphics& g)
{
    // The creator may set the colour on a parent rather than on the dot itself.
    g.setColour(findColour(dotColourId, true));
    g.fillEllipse(getDotBounds().toFloat());
}

} // namespace qx
