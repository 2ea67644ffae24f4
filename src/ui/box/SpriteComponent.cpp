/*
 * Shows one frame of a box's sequence at the component's origin. setFrame stores the index and
 * requests a repaint, timerCallback feeds setFrame from the animation's times, and paint fetches
 * the stored frame from the box. The box is held by reference, so it must outlive the component.
 */
#include "ui/box/SpriteComponent.h"

namespace qx
{

void AbstractSpriteComponent::setFrame(int frame)
{
    // The cast turns a negative index into a huge one, so one comparison rejects both ends.
    if (static_cast<unsigned>(frame) >= static_cast<unsigned>(getNumFrames()) || frame == currentFrame)
        return;
    currentFrame = frame;
    repaint();
}

void AbstractSpriteComponent::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    // An empty or reversed time span jumps to the end frame, which also keeps a zero duration out
    // of the division below.
    if (now >= animation.endTime || animation.endTime <= animation.startTime)
    {
        stopTimer();
        setFrame(animation.endFrame);
        return;
    }
    const auto elapsed = static_cast<juce::int64>(now - animation.startTime);
    const auto duration = static_cast<juce::int64>(animation.endTime - animation.startTime);
    // Truncates toward the start frame: frames 0 to 10 over 200 ms give 10 * 50 / 200 = 2 after 50
    // ms.
    setFrame(animation.startFrame + static_cast<int>((animation.endFrame - animation.startFrame) * elapsed / duration));
}

namespace box
{

SpriteComponent::SpriteComponent(Box& boxToUse, const Options& options) : box(boxToUse)
{
    if (options.preload)
        box.preloadFrames(options.preloadMode);
    if (const auto& mask = box.getHitTestImage(); !mask.isNull())
        setSize(mask.getWidth(), mask.getHeight());
    setColour(disabledOpacityColourId, juce::Colours::black.withAlpha(0.5f));
}

bool SpriteComponent::hitTest(int x, int y)
{
    return hitTestBox(box, x, y);
}

void SpriteComponent::paint(juce::Graphics& g)
{
    const int n = getNumFrames();
    if (n <= 0 || currentFrame >= n)
        return;
    const auto& image = box.getFrame(currentFrame);
    const juce::Graphics::ScopedSaveState saved(g);
    g.setOpacity(isEnabled() ? 1.0f : findColour(disabledOpacityColourId, false).getFloatAlpha());
    image.drawAt(g, 0, 0);
}

} // namespace box

} // namespace qx
