/*
 * Checks where the indicator puts its dot, and then paints into an image to see which pixels are
 * coloured and where the colour comes from.
 */
#include "core/processor/PresetDirtyIndicator.h"

#include <gtest/gtest.h>

namespace
{

TEST(PresetDirtyIndicator, PlacesItsDotByTheJustification)
{
    qx::PresetDirtyIndicator dot{"dot"};
    // The dot is as wide as the shorter side, and the justification places it along the longer
    // one. Centred in 20x10 it starts at (20 - 10) / 2 = 5; at the right of 30x12 it starts at 30
    // - 12 = 18.
    for (const auto& [width, height, placement, expected] :
         {std::tuple{20, 10, juce::Justification(juce::Justification::centred), juce::Rectangle<int>{5, 0, 10, 10}},
          {30, 12, juce::Justification(juce::Justification::bottomRight), juce::Rectangle<int>{18, 0, 12, 12}},
          {10, 30, juce::Justification(juce::Justification::bottomLeft), juce::Rectangle<int>{0, 20, 10, 10}},
          {10, 30, juce::Justification(juce::Justification::topLeft), juce::Rectangle<int>{0, 0, 10, 10}}})
    {
        dot.setSize(width, height);
        dot.setJustification(placement);
        EXPECT_EQ(dot.getDotBounds(), expected) << width << "x" << height;
    }

    dot.setSize(20, 10);
    dot.setJustification(juce::Justification::centred);
    dot.setColour(qx::PresetDirtyIndicator::dotColourId, juce::Colours::red);
    juce::Image image{juce::Image::ARGB, 20, 10, true};
    {
        juce::Graphics g{image};
        dot.paint(g);
    }
    EXPECT_EQ(image.getPixelAt(10, 5), juce::Colours::red);
    // The dot spans x from 5 to 15, so the pixel at 2 must keep the image's cleared background.
    EXPECT_EQ(image.getPixelAt(2, 5).getAlpha(), 0);
}

TEST(PresetDirtyIndicator, TakesItsColourFromAParentWhenItHasNone)
{
    juce::Component toolbar;
    // The colour is set on the parent alone, so a green pixel proves the lookup climbed to it.
    toolbar.setColour(qx::PresetDirtyIndicator::dotColourId, juce::Colours::green);
    qx::PresetDirtyIndicator dot{"dot"};
    toolbar.addChildComponent(dot);
    dot.setSize(10, 10);
    juce::Image image{juce::Image::ARGB, 10, 10, true};
    {
        juce::Graphics g{image};
        dot.paint(g);
    }
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colours::green);
}

} // namespace
