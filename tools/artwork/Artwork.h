#pragma once

#include "editor/assets/PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace qor::art
{

struct Typefaces
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr semibold;
    juce::Typeface::Ptr bold;
};

// A tick of a knob's scale: its normalised position and, when not empty, the value printed there.
struct Tick
{
    float position = 0.0f;
    juce::String text;
};

struct KnobScale
{
    std::vector<Tick> ticks;
    juce::String unit;
};

// The scale printed around a knob, from its parameter's range and taper.
using ScaleLookup = std::function<KnobScale(const char* parameterId, bool selector)>;

// One still or frame image of an archive, drawn at the pixel scale.
struct NamedImage
{
    juce::String name;
    juce::Image image;
};

// The images of every archive but the two font archives.
std::vector<NamedImage> drawAsset(GuiAsset asset, const Typefaces& faces, const ScaleLookup& scales);

// How far the knob of a row turns from end to end.
float knobSweepDegrees(const ControlRow& row, bool selector);
// The knob's pointer angle in radians, clockwise from twelve o'clock, at a normalised position.
float knobAngle(float position, float sweepDegrees);

} // namespace qor::art
