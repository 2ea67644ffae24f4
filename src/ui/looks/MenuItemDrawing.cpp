/*
 * Draws a menu item by cutting strips off its rectangle: the icon or tick on the left, then the
 * sub-menu arrow on the right, with the texts in what remains.
 */
#include "ui/looks/MenuItemDrawing.h"

namespace qx
{

void drawMenuItemContent(juce::Graphics& g, juce::Rectangle<int> r, const juce::Font& font, const juce::Drawable* icon,
                         bool isTicked, float tickDiameterRatio, bool hasSubMenu, const juce::String& text,
                         const juce::String& shortcutKeyText)
{
    g.setFont(font);

    // In an area 20 pixels high the column is 25 wide and the icon area 19 × 14, so a tick ratio
    // of 0.6 gives a dot 8.4 across. An icon takes the place of the tick.
    const auto iconArea = r.removeFromLeft(std::min(r.getWidth(), (r.getHeight() * 5) / 4)).reduced(3).toFloat();
    if (icon != nullptr)
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    else if (isTicked)
    {
        const float d = tickDiameterRatio * std::min(iconArea.getWidth(), iconArea.getHeight());
        g.fillEllipse(iconArea.withSizeKeepingCentre(d, d));
    }

    if (hasSubMenu)
    {
        const float a = 0.6f * font.getAscent();
        const auto strip = r.removeFromRight(std::min(r.getWidth(), static_cast<int>(a)));
        const float x = static_cast<float>(strip.getX());
        const float cy = static_cast<float>(r.getCentreY());
        juce::Path arrow;
        arrow.addTriangle(x, cy - a / 2.0f, x, cy + a / 2.0f, x + 0.6f * a, cy);
        g.fillPath(arrow);
    }

    r.removeFromRight(std::min(r.getWidth(), 3));
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);

    // The shortcut shares the text's rectangle, so a long text can run into it.
    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight(font.getHeight() * 0.75f);
        small.setHorizontalScale(0.95f);
        g.setFont(small);
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

} // namespace qx
