/*
 * Draws knobs and switches from a box's images and limits their clicks to its mask. A knob turns
 * the slider position into a frame index and asks the box for that frame at each paint, while a
 * switch looks up its state images by name once, in its constructor, and keeps them. Both can fade
 * a disabled widget through the alpha of one colour. The base destructor decides when the box may
 * drop its decoded images, so the box must still exist then.
 */
#include "ui/box/SpriteLooks.h"

namespace qx::box
{

bool hitTestBox(Box& box, int x, int y)
{
    const auto& mask = box.getHitTestImage();
    if (mask.isNull())
        return true;
    // A logical point covers a block of s by s mask pixels: at scale 2, point (3, 4) tests columns
    // 6 and 7 of rows 8 and 9.
    const int s = mask.getScale();
    const auto& pixels = mask.getImage();
    for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i)
        {
            const int px = x * s + i;
            const int py = y * s + j;
            // Pixels beyond the mask count as misses, so a widget larger than its mask takes no
            // clicks in the excess.
            if (px >= 0 && py >= 0 && px < pixels.getWidth() && py < pixels.getHeight() &&
                pixels.getPixelAt(px, py).getAlpha() == 255)
                return true;
        }
    return false;
}

LookAndFeelBase::LookAndFeelBase(Box& boxToUse, int delaySeconds) : box(boxToUse), purgeDelaySeconds(delaySeconds)
{
    setColour(disabledOpacityColourId, juce::Colours::black.withAlpha(0.5f));
}

LookAndFeelBase::~LookAndFeelBase()
{
    if (purgeDelaySeconds < 0 || !box.hasPngEntries())
        return;
    // The delayed purge runs on the box's own timer, so it can come after this object is gone.
    // JUCE delivers timers through the message manager, hence the test that one still exists
    // during shutdown.
    if (purgeDelaySeconds == 0)
        box.purge();
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        box.getPurgeTimer().startTimer(purgeDelaySeconds * 1000);
}

bool LookAndFeelBase::hitTestWidget(juce::Component&, int x, int y)
{
    return hitTestBox(box, x, y);
}

juce::Rectangle<int> LookAndFeelBase::getWidgetBounds(const juce::Point<int>& topLeft) const
{
    const auto& mask = box.getHitTestImage();
    return {topLeft.x, topLeft.y, mask.getWidth(), mask.getHeight()};
}

juce::Rectangle<int> LookAndFeelBase::getOpaqueBounds(const juce::Component& component) const
{
    // Both results are relative to the component's parent, as getBounds and getPosition are.
    if (box.getHitTestImage().isNull())
        return component.getBounds();
    return box.getOpaqueBounds() + component.getPosition();
}

float LookAndFeelBase::opacityFor(const juce::Component& widget) const
{
    return widget.isEnabled() ? 1.0f : widget.findColour(disabledOpacityColourId, false).getFloatAlpha();
}

KnobLaF::KnobLaF(Box& boxToUse, const Options& options)
    : StationaryWidgetLookAndFeelBase(boxToUse, options.purgeDelaySeconds)
{
    if (options.preload)
        box.preloadFrames(options.preloadMode);
}

int KnobLaF::frameIndexFor(double sliderPos, int numFrames)
{
    if (numFrames == 1)
        return 0;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the integer part after adding a half picks the frame; pos >= 0
    return static_cast<int>(static_cast<float>(sliderPos) * static_cast<float>(numFrames - 1) + 0.5f);
}

void KnobLaF::drawRotarySlider(juce::Graphics& g, int, int, int, int, float sliderPos, float, float,
                               juce::Slider& slider)
{
    const auto& image = box.getFrame(frameIndexFor(sliderPos, box.getNumFrames()));
    const juce::Graphics::ScopedSaveState saved(g);
    g.setOpacity(opacityFor(slider));
    image.drawAt(g, 0, 0);
}

namespace
{

struct SwitchNames
{
    const char* toggled;
    const char* untoggled;
};

constexpr SwitchNames switchNames[] = {
    {"on", "off"},     {"off", "on"},     {"up", "down"}, {"down", "up"},
    {"left", "right"}, {"right", "left"}, {"in", "out"},  {"out", "in"},
};

} // namespace

SwitchLaF::SwitchLaF(Box& boxToUse, int type, const Options& options)
    : StationaryWidgetLookAndFeelBase(boxToUse, options.purgeDelaySeconds)
{
    // A type outside the table must not index it; both image sets then stay default-constructed.
    if (type < 0 || type >= static_cast<int>(std::size(switchNames)))
        return;
    toggledImages = findStateImages(switchNames[type].toggled);
    untoggledImages = findStateImages(switchNames[type].untoggled);
}

// Fills the variants in order of dependence: over falls back to normal, then pressed to over, so
// pressed must come after over is settled. A box with only "on" and "on_over" shows "on_over"
// while pressed. The names "mid" and "disabled" carry no state prefix, so both states can share
// those images.
SwitchLaF::StateImages SwitchLaF::findStateImages(const juce::String& name) const
{
    const auto firstOf = [this](std::initializer_list<juce::String> names) -> ScaledImage
    {
        for (const auto& candidate : names)
            if (const auto& image = box.getImage(candidate); !image.isNull())
                return image;
        return {};
    };

    StateImages images;
    images.normal = box.getImage(name);
    images.over = firstOf({name + "_over", name + "-over"});
    if (images.over.isNull())
        images.over = images.normal;
    images.pressed = firstOf({name + "_pressed", name + "-pressed", "mid"});
    if (images.pressed.isNull())
        images.pressed = images.over;
    // Left null when nothing matches, which tells drawButtonBackground to fade the normal image
    // instead.
    images.disabled = firstOf({name + "_disabled", name + "-disabled", "disabled"});
    return images;
}

void SwitchLaF::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto& set = button.getToggleState() ? toggledImages : untoggledImages;
    const juce::Graphics::ScopedSaveState saved(g);
    if (button.isEnabled())
    {
        g.setOpacity(1.0f);
        // Down is tested first because a button held under the mouse is usually highlighted as
        // well.
        const auto& image = shouldDrawButtonAsDown          ? set.pressed
                            : shouldDrawButtonAsHighlighted ? set.over
                                                            : set.normal;
        image.drawAt(g, 0, 0);
    }
    else if (!set.disabled.isNull())
    {
        g.setOpacity(1.0f);
        set.disabled.drawAt(g, 0, 0);
    }
    else
    {
        g.setOpacity(opacityFor(button));
        set.normal.drawAt(g, 0, 0);
    }
}

} // namespace qx::box
