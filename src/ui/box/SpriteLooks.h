#pragma once

#include "ui/box/Box.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx::box
{

// The alpha of this colour, as the widget finds it, is the opacity of a disabled widget.
constexpr int disabledOpacityColourId = 0x2000a000;

// True where the box's "_hit_test" mask is fully opaque (any pixel of the logical point's block); true everywhere
// when the box has no mask.
bool hitTestBox(Box& box, int x, int y);

// A look-and-feel drawn from a box. Its destruction schedules the box's purge after the delay
// (negative: never; 0: at once).
class LookAndFeelBase : public juce::LookAndFeel_V4
{
public:
    LookAndFeelBase(Box& box, int purgeDelaySeconds);
    ~LookAndFeelBase() override;

    virtual bool hitTestWidget(juce::Component& widget, int x, int y);

    // The mask's size at that corner; 0 x 0 without a mask.
    juce::Rectangle<int> getWidgetBounds(const juce::Point<int>& topLeft) const;
    // The mask's opaque area moved by the component's position; the component's bounds without a mask.
    juce::Rectangle<int> getOpaqueBounds(const juce::Component& component) const;

    Box& getBox() const { return box; }

protected:
    float opacityFor(const juce::Component& widget) const;

    Box& box;
    int purgeDelaySeconds = -1;
};

class StationaryWidgetLookAndFeelBase : public LookAndFeelBase
{
public:
    using LookAndFeelBase::LookAndFeelBase;
};

// Draws a rotary slider as the box frame that matches its position.
class KnobLaF : public StationaryWidgetLookAndFeelBase
{
public:
    struct Options
    {
        Box::PreloadFrames preloadMode = Box::PreloadFrames::onFirstFrameRequest;
        bool preload = false;
        int purgeDelaySeconds = -1;
    };

    KnobLaF(Box& box, const Options& options);

    // The frame shown at a slider position in 0..1.
    static int frameIndexFor(double sliderPos, int numFrames);

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

// Draws a button as one of two named state images, with optional over, pressed and disabled variants.
class SwitchLaF : public StationaryWidgetLookAndFeelBase
{
public:
    struct Options
    {
        int purgeDelaySeconds = -1;
    };

    struct StateImages
    {
        ScaledImage normal, over, pressed, disabled;
    };

    // Types 0 to 7: on/off, off/on, up/down, down/up, left/right, right/left, in/out, out/in, the first name being
    // the toggled state's.
    SwitchLaF(Box& box, int type, const Options& options);

    StateImages findStateImages(const juce::String& name) const;
    const StateImages& getToggledImages() const { return toggledImages; }
    const StateImages& getUntoggledImages() const { return untoggledImages; }

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    StateImages untoggledImages, toggledImages;
};

} // namespace qx::box
