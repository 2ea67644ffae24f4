/*
 * Decides whether a point hits a widget, from the shape that was set last. With askLookAndFeel,
 * hitTest goes from area to area through their look-and-feels until one has another kind, and
 * tests the same unconverted coordinates against that one. A chain that leads nowhere counts as a
 * hit.
 */
#include "core/util/SettableHitArea.h"

namespace qx
{

void SettableHitArea::setHitRectangle(juce::Rectangle<int> area)
{
    kind = rectangle;
    hitRectangle = area;
}

void SettableHitArea::setHitCircle(juce::Point<float> centre, float radius)
{
    kind = circle;
    hitCentre = centre;
    // Squared once here, so that hitTest can compare squared distances without taking a root.
    radiusSquared = radius * radius;
}

bool SettableHitArea::hitTest(int x, int y) const
{
    const SettableHitArea* area = this;
    // A look-and-feel that delegates back to itself would loop; a few hops are all that a real chain needs.
    for (int hops = 0; area->kind == askLookAndFeel; ++hops)
    {
        const auto* component = area->getHitAreaComponent();
        if (component == nullptr || hops > 8)
            return true;
        const auto* look = dynamic_cast<const SettableHitArea*>(&component->getLookAndFeel());
        if (look == nullptr)
            return true;
        area = look;
    }

    switch (area->kind)
    {
    case rectangle:
        // The right and bottom edges lie outside: a rectangle at x 10 with width 5 is hit from 10
        // to 14.
        return x >= area->hitRectangle.getX() && y >= area->hitRectangle.getY() && x < area->hitRectangle.getRight() &&
               y < area->hitRectangle.getBottom();
    case circle:
    {
        const float dx = static_cast<float>(x) - area->hitCentre.x;
        const float dy = static_cast<float>(y) - area->hitCentre.y;
        return dx * dx + dy * dy <= area->radiusSquared;
    }
    default:
        return true;
    }
}

} // namespace qx
