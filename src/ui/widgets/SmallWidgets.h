#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tesk
{

// A mouse listener whose callbacks are function objects; an empty one ignores its event.
class LambdaMouseListener : public juce::MouseListener
{
public:
    using Handler = std::function<void(const juce::MouseEvent&)>;

    void mouseMove(const juce::MouseEvent& e) override { call(onMouseMove, e); }
    void mouseEnter(const juce::MouseEvent& e) override { call(onMouseEnter, e); }
    void mouseExit(const juce::MouseEvent& e) override { call(onMouseExit, e); }
    void mouseDown(const juce::MouseEvent& e) override { call(onMouseDown, e); }
    void mouseDrag(const juce::MouseEvent& e) override { call(onMouseDrag, e); }
    void mouseUp(const juce::MouseEvent& e) override { call(onMouseUp, e); }
    void mouseDoubleClick(const juce::MouseEvent& e) override { call(onMouseDoubleClick, e); }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        if (onMouseWheelMove)
            onMouseWheelMove(e, wheel);
    }
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override
    {
        if (onMouseMagnify)
            onMouseMagnify(e, scaleFactor);
    }

    Handler onMouseMove, onMouseEnter, onMouseExit, onMouseDown, onMouseDrag, onMouseUp, onMouseDoubleClick;
    std::function<void(const juce::MouseEvent&, const juce::MouseWheelDetails&)> onMouseWheelMove;
    std::function<void(const juce::MouseEvent&, float)> onMouseMagnify;

private:
    static void call(const Handler& handler, const juce::MouseEvent& e)
    {
        if (handler)
            handler(e);
    }
};

// Pixels; 0 or less is a square corner.
struct CornerRadii
{
    float topLeft = 0.0f;
    float topRight = 0.0f;
    float bottomLeft = 0.0f;
    float bottomRight = 0.0f;
};

// Appends one closed sub-path; each radius is limited to half the smaller side.
void addRoundedRectangleWithCorners(juce::Path& path, juce::Rectangle<float> area, CornerRadii radii);
void fillRoundedRectangleWithCorners(juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> area,
                                     CornerRadii radii);

// Steps an index through a range, skipping what the predicate rejects, optionally wrapping at the ends.
template <typename... Levels>
class RangeTraverser;

template <>
class RangeTraverser<int>
{
public:
    using Accept = std::function<bool(const int&)>;

    RangeTraverser() = default;
    explicit RangeTraverser(const int& size);

    // Moves index to the next accepted index; false (index then one past the last candidate) when there is none.
    bool step(bool forward, int& index, const Accept& accept) const;

    std::function<juce::Range<int>()> rangeFunction;
    bool wrapAround = false;
};

// Two levels: presets (inner) within banks (outer). Stepping leaves a bank for the next non-empty one, wrapping
// around the banks; the starting position is tested last.
template <>
class RangeTraverser<int, int>
{
public:
    using Qualifies = std::function<bool(const int& inner, const int& outer)>;

    // The inner range of one outer value.
    std::function<juce::Range<int>(const int& outer)> innerRangeFunction;
    RangeTraverser<int> outer;

    bool step(bool forward, int& inner, int& outerIndex, const Qualifies& qualifies) const;
};

// A component whose painting is a function, replacing the base's, or before or after it.
template <typename Base>
class WithLambdaPaint : public Base
{
public:
    enum PaintMode
    {
        replaceBase = 0,
        afterBase = 1,
        beforeBase = 2
    };

    using Base::Base;

    void paint(juce::Graphics& g) override
    {
        if (!paintFunction)
        {
            Base::paint(g);
            return;
        }
        if (paintMode == afterBase)
        {
            {
                const juce::Graphics::ScopedSaveState saved(g);
                Base::paint(g);
            }
            paintFunction(g);
        }
        else if (paintMode == beforeBase)
        {
            {
                const juce::Graphics::ScopedSaveState saved(g);
                paintFunction(g);
            }
            Base::paint(g);
        }
        else
            paintFunction(g);
    }

    std::function<void(juce::Graphics&)> paintFunction;
    int paintMode = replaceBase;
};

// Flat scroll bars with rounded ends and no buttons by default.
class FlatScrollBarLookAndFeel : public juce::LookAndFeel_V2
{
public:
    enum ColourIds
    {
        thumbHoverColourId = 0x0fed0010,
        thumbDownColourId = 0x0fed0011
    };

    FlatScrollBarLookAndFeel();

    bool areScrollbarButtonsVisible() override { return buttonsVisible; }
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool) override {}
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    juce::ImageEffectFilter* getScrollbarEffect() override { return nullptr; }
    int getMinimumScrollbarThumbSize(juce::ScrollBar& scrollbar) override;
    int getDefaultScrollbarWidth() override { return defaultScrollbarWidth; }
    int getScrollbarButtonSize(juce::ScrollBar& scrollbar) override;

    int defaultScrollbarWidth = 12;
    juce::BorderSize<int> thumbInsets;
    bool buttonsVisible = false;
    CornerRadii cornerRadii;
};

} // namespace tesk
