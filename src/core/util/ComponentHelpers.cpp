/*
 * Small stateless helpers around JUCE components: layout from child bounds, label creation, modal
 * state, mouse button rules and image scaling. The sizing helper builds on the bounds helper, and
 * the shorter label overload forwards to the full one. The modal functions act on whatever
 * component JUCE reports as currently modal, not on one passed in.
 */
#include "core/util/ComponentHelpers.h"

#include <cmath>

namespace qx
{

juce::Rectangle<int> getChildrenBounds(const juce::Component& component, bool includeInvisibleChildren)
{
    juce::Rectangle<int> result;
    for (int i = component.getNumChildComponents(); --i >= 0;)
    {
        const auto* child = component.getChildComponent(i);
        if (child->getWidth() <= 0 || child->getHeight() <= 0)
            continue;
        if (!includeInvisibleChildren && !child->isVisible())
            continue;
        // Children without area were skipped above, so result is empty only until the first
        // accepted child.
        result = result.isEmpty() ? child->getBounds() : result.getUnion(child->getBounds());
    }
    return result;
}

void setSizeToFitChildren(juce::Component& component, bool includeInvisibleChildren, bool mirrorLeftMargin,
                          bool mirrorTopMargin)
{
    const auto r = getChildrenBounds(component, includeInvisibleChildren);
    // The right edge is measured from the parent's own left edge, so it already includes the left
    // margin. A child at x 10 with width 100 gives 110, or 120 when mirrored. With no accepted
    // children the size becomes 0 by 0.
    int width = r.getRight();
    if (mirrorLeftMargin && r.getX() > 0)
        width += r.getX();
    int height = r.getBottom();
    if (mirrorTopMargin && r.getY() > 0)
        height += r.getY();
    component.setSize(width, height);
}

void setLeft(juce::Component& component, int x)
{
    component.setTopLeftPosition(x, component.getY());
}

void setWidth(juce::Component& component, int width)
{
    component.setSize(width, component.getHeight());
}

std::unique_ptr<juce::Label> createLabel(const juce::String& name, const LabelOptions& options)
{
    return createLabel(name, {}, options);
}

std::unique_ptr<juce::Label> createLabel(const juce::String& name, const juce::String& text,
                                         const LabelOptions& options)
{
    auto label = std::make_unique<juce::Label>(name, text);
    label->setJustificationType(options.justification);
    label->setInterceptsMouseClicks(options.interceptsMouseClicks, options.interceptsMouseClicks);
    label->setFont(options.font);
    label->setBorderSize(options.border);
    label->setMinimumHorizontalScale(options.minimumHorizontalScale);
    for (const auto& [id, colour] : options.colours)
        label->setColour(id, colour);
    // The label does not own the look-and-feel; null leaves it with the inherited one.
    if (options.lookAndFeel != nullptr)
        label->setLookAndFeel(options.lookAndFeel);
    return label;
}

void setModalId(juce::Component& component, int id)
{
    // Only stores a property on the component; it neither starts nor ends a modal state.
    component.getProperties().set("qx_modalId", id);
}

void exitCurrentModalState(int result)
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState(result);
}

void exitAllModalStates(int result)
{
    // Bounded, in case a component refuses to leave its modal state.
    for (int guard = 0; guard < 1000; ++guard)
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr)
            return;
        modal->exitModalState(result);
        // Still the same component on top means the exit had no immediate effect, so repeating it
        // is pointless. Otherwise the next modal component gets the same result.
        if (juce::Component::getCurrentlyModalComponent() == modal)
            return;
    }
}

// A Ctrl-click opens a menu on every platform, so that one rule serves the notes, the lists and their menus alike.
bool isPlainLeftClick(const juce::ModifierKeys& modifiers)
{
    return modifiers.isLeftButtonDown() && !modifiers.isCtrlDown();
}

bool isPopupMenuClick(const juce::ModifierKeys& modifiers)
{
    // Not the exact opposite of isPlainLeftClick: with both buttons down and no Ctrl both are
    // true, and with only the middle button neither is.
    return modifiers.isRightButtonDown() || (modifiers.isLeftButtonDown() && modifiers.isCtrlDown());
}

juce::Image createScaledImage(const juce::Image& source, const juce::Point<float>* position, float scale)
{
    if (!source.isValid() || scale <= 0.0f)
        return {};

    juce::Point<float> offset;
    if (position != nullptr)
    {
        // Round half to even, as the pixel grid rounding of the drawing does.
        const auto toPixelCentre = [scale](float p)
        {
            const float q = p * scale;
            // The shift is in source units, hence the division. For p = 10.3 and scale 2, q is
            // 20.6 and rounds to 21, so the shift is 0.9 / 2 = 0.45, and (10.3 + 0.45) * 2 = 21.5.
            // It is never negative, since rounding moves q by at most a half.
            return (std::nearbyint(q) + 0.5f - q) / scale;
        };
        offset = {toPixelCentre(position->x), toPixelCentre(position->y)};
    }

    // Includes the shift and rounds up so that the far edge is not cut off: 15 pixels at 1.5 need
    // 23.
    const int width = static_cast<int>(std::ceil((static_cast<float>(source.getWidth()) + offset.x) * scale));
    const int height = static_cast<int>(std::ceil((static_cast<float>(source.getHeight()) + offset.y) * scale));
    juce::Image result(source.getFormat(), std::max(width, 1), std::max(height, 1), true);

    juce::Graphics g(result);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    // Translation comes before scaling, because the offset is in source units.
    g.drawImageTransformed(source, juce::AffineTransform::translation(offset.x, offset.y).scaled(scale));
    return result;
}

bool isNullImage(const juce::Image& image)
{
    return !image.isValid();
}

} // namespace qx
