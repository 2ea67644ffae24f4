#pragma once

#include "ui/box/SpriteLooks.h"
#include "ui/widgets/ProSlider.h"
#include "ui/widgets/RichTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

// A component that shows one frame of a sequence; meters and LEDs set the frame from their timers.
class AbstractSpriteComponent : public juce::Component, protected juce::Timer
{
public:
    void paint(juce::Graphics& g) override = 0;
    virtual int getNumFrames() = 0;

    // Frames outside 0 .. count - 1 are ignored.
    void setFrame(int frame);
    int getFrame() const { return currentFrame; }

protected:
    void timerCallback() override;

    int currentFrame = 0;

    // An animation from one frame to another between two millisecond counter values.
    struct Animation
    {
        int startFrame = 0;
        juce::uint32 startTime = 0;
        int endFrame = 0;
        juce::uint32 endTime = 0;
    } animation;
};

namespace box
{

class SpriteComponent : public AbstractSpriteComponent
{
public:
    struct Options
    {
        Box::PreloadFrames preloadMode = Box::PreloadFrames::onFirstFrameRequest;
        bool preload = false;
    };

    SpriteComponent(Box& box, const Options& options);

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    int getNumFrames() override { return box.getNumFrames(); }

private:
    Box& box;
};

// A widget whose clicks land only where its box's mask is opaque.
template <typename Widget>
class WithBoxHitTest : public Widget
{
public:
    using Widget::Widget;

    bool hitTest(int x, int y) override
    {
        if (!Widget::hitTest(x, y))
            return false;
        if (auto* look = dynamic_cast<LookAndFeelBase*>(&this->getLookAndFeel()))
            return look->hitTestWidget(*this, x, y);
        return true;
    }
};

} // namespace box

} // namespace qx
