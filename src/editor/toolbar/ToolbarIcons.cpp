#include "editor/toolbar/ToolbarIcons.h"

namespace toolbar_icons
{

namespace
{

constexpr float pi = juce::MathConstants<float>::pi;

juce::Path polyline(std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    bool first = true;
    for (const auto& point : points)
    {
        if (first)
            path.startNewSubPath(point);
        else
            path.lineTo(point);
        first = false;
    }
    return path;
}

// An arc of radius 16 round the centre with an arrow head at its end: a small closed triangle from the end point
// moved 4 to the left, down and right by 4, then up and right by 4.
juce::Path arcWithArrow(float fromRadians, float toRadians)
{
    juce::Path path;
    path.addCentredArc(30.0f, 30.0f, 16.0f, 16.0f, 0.0f, fromRadians, toRadians, true);
    const auto end = path.getCurrentPosition();
    auto point = end + juce::Point<float>(-4.0f, 0.0f);
    path.startNewSubPath(point);
    point += {4.0f, 4.0f};
    path.lineTo(point);
    point += {4.0f, -4.0f};
    path.lineTo(point);
    path.closeSubPath();
    return path;
}

} // namespace

juce::Path power()
{
    juce::Path path;
    path.startNewSubPath(30.0f, 30.0f);
    path.lineTo(30.0f, 5.0f);
    path.addCentredArc(30.0f, 30.0f, 20.0f, 20.0f, 0.0f, pi / 6.0f, 11.0f * pi / 6.0f, true);
    return path;
}

juce::Path chevronLeft()
{
    return polyline({{35.0f, 12.0f}, {22.0f, 30.0f}, {35.0f, 48.0f}});
}

juce::Path chevronRight()
{
    return polyline({{25.0f, 12.0f}, {38.0f, 30.0f}, {25.0f, 48.0f}});
}

juce::Path chevronDown()
{
    return polyline({{19.0f, 20.0f}, {30.0f, 40.0f}, {41.0f, 20.0f}});
}

juce::Path undo()
{
    return arcWithArrow(pi, -pi / 2.0f);
}

juce::Path redo()
{
    return arcWithArrow(-pi, pi / 2.0f);
}

juce::Path menu()
{
    juce::Path path;
    for (const float y : {15.0f, 30.0f, 45.0f})
    {
        path.startNewSubPath(12.0f, y);
        path.lineTo(48.0f, y);
    }
    return path;
}

} // namespace toolbar_icons
