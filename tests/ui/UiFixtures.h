#pragma once

#include "ArchiveWriter.h"
#include "support/JuceFixtures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace fixtures
{

inline juce::Image solidImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

inline juce::MemoryBlock png(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock png(int width, int height, juce::Colour colour)
{
    return png(solidImage(width, height, colour));
}

// The colour that marks frame n in the test archives.
inline juce::Colour frameColour(int n)
{
    return juce::Colour::fromRGB(static_cast<juce::uint8>(n * 7), static_cast<juce::uint8>(255 - n * 7), 40);
}

// An archive written to a temporary file that goes with the fixture.
struct ArchiveFile
{
    juce::File file = juce::File::createTempFile(".box");

    explicit ArchiveFile(const qor::pack::ArchiveWriter& writer)
    {
        const auto block = writer.build();
        file.replaceWithData(block.getData(), block.getSize());
    }
    ~ArchiveFile() { file.deleteFile(); }
};

// Paints a component as it shows on screen, one pixel per logical unit.
inline juce::Image paintOf(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, std::max(1, component.getWidth()), std::max(1, component.getHeight()), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

inline bool sameColour(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Windows need an X display; without one these tests are skipped.
inline bool hasDisplay()
{
    // The test program names a display that never answers when none was given.
    return juce::SystemStats::getEnvironmentVariable("QOR_TEST_NO_DISPLAY", {}).isEmpty();
}

} // namespace fixtures

namespace fixtures
{

// A mouse event as JUCE would deliver it to the component.
inline juce::MouseEvent mouseEvent(juce::Component& component, juce::Point<float> position, int modifierFlags,
                                   juce::Point<float> downPosition, bool dragged,
                                   juce::Time when = juce::Time::getCurrentTime())
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys(modifierFlags), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            when, downPosition, when, 1, dragged);
}

} // namespace fixtures

namespace fixtures
{

// Puts a component on the desktop as its own window, for tests that need real event delivery.
struct OnScreen
{
    juce::Component& component;

    OnScreen(juce::Component& c, int width, int height) : component(c)
    {
        component.setBounds(100, 100, width, height);
        component.addToDesktop(0);
        component.setVisible(true);
        pumpUntil([this] { return component.isShowing(); }, 2000);
    }
    ~OnScreen() { component.removeFromDesktop(); }

    // A mouse event through the window, as the window system delivers it: JUCE works out downs, drags and ups from
    // the change of buttons, and tells the listeners too.
    void mouse(juce::Point<float> position, int buttonsAndModifiers)
    {
        static juce::int64 clock = 1000;
        clock += 40;
        if (auto* peer = component.getPeer())
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position,
                                   juce::ModifierKeys(buttonsAndModifiers), 1.0f, 0.0f, clock);
    }

    void wheel(juce::Point<float> position, float deltaY)
    {
        static juce::int64 clock = 1000000;
        clock += 40;
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        if (auto* peer = component.getPeer())
            peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, position, clock, details);
    }

    void click(juce::Point<float> position, int buttonFlag, int modifiers = 0)
    {
        mouse(position, modifiers);
        mouse(position, buttonFlag | modifiers);
        mouse(position, modifiers);
    }
};

} // namespace fixtures
