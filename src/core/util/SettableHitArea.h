#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

// The hit area of a custom widget: the whole component, a rectangle, a circle, or whatever its look-and-feel says.
class SettableHitArea
{
public:
    enum Kind
    {
        whole = 0,
        askLookAndFeel = 1,
        rectangle = 2,
        circle = 3
    };

    virtual ~SettableHitArea() = default;

    bool hitTest(int x, int y) const;

    void setHitAreaToLookAndFeel() { kind = askLookAndFeel; }
    void setHitRectangle(juce::Rectangle<int> area);
    void setHitCircle(juce::Point<float> centre, float radius);
    void setHitAreaToWholeComponent() { kind = whole; }

protected:
    // The component that this hit area belongs to; asked for its look-and-feel.
    virtual const juce::Component* getHitAreaComponent() const { return dynamic_cast<const juce::Component*>(this); }

    int kind = whole;
    juce::Rectangle<int> hitRectangle;
    juce::Point<float> hitCentre;
    float radiusSquared = 0.0f;
};

} // namespace qx
