#include "ui/looks/SnowWhiteTheme.h"

#include "ui/looks/MenuItemDrawing.h"

#include "core/resources/Typefaces.h"
#include "embedded/ThemeFonts.h"

namespace qx
{

const juce::Colour SnowWhiteTheme::backgroundColour{0xfff1f0ed};
const juce::Colour SnowWhiteTheme::shadeColour{0xffdedddb};
const juce::Colour SnowWhiteTheme::textColour{0xff413b33};
const juce::Colour SnowWhiteTheme::accentColour{0xffc1272d};

namespace
{

const juce::Colour tickShadowColour{0xff73171b};
const juce::Colour gripGrey{0xffc9c8c6};

float alphaFor(bool enabled)
{
    return enabled ? 1.0f : 0.4f;
}

juce::Colour white(float alpha)
{
    return juce::Colours::white.withAlpha(alpha);
}

juce::Colour black(float alpha)
{
    return juce::Colours::black.withAlpha(alpha);
}

juce::Rectangle<float> shrunk(juce::Rectangle<float> r, float by)
{
    return {r.getX() + by, r.getY() + by, std::max(0.0f, r.getWidth() - 2 * by),
            std::max(0.0f, r.getHeight() - 2 * by)};
}

void drawButtonShape(juce::Graphics& g, juce::Rectangle<int> bounds, bool enabled, bool down, bool highlighted)
{
    const float a = alphaFor(enabled);
    const auto r = shrunk(bounds.toFloat(), 1.0f);
    auto gradient = down ? SnowWhiteTheme::bevelGradient(r.getBottom(), r.getY(), a)
                         : SnowWhiteTheme::bevelGradient(r.getY(), r.getBottom(), a);
    g.setGradientFill(gradient);
    g.fillRoundedRectangle(r, 2.0f);
    g.setColour(black(0.2f * a));
    g.drawRoundedRectangle(r.expanded(0.5f), 2.5f, 1.0f);
    g.setColour(white(0.2f * a));
    g.drawRoundedRectangle(r.reduced(0.5f), 1.5f, 1.0f);
    if (highlighted && !down)
    {
        g.setColour(white(a));
        g.fillRoundedRectangle(r, 2.0f);
    }
}

void drawFieldShape(juce::Graphics& g, juce::Rectangle<float> bounds, float a)
{
    const auto r = shrunk(bounds, 1.0f);
    g.setColour(white(a));
    g.fillRoundedRectangle(r, 2.0f);

    // An inner shadow along the top edge.
    juce::ColourGradient shadow(black(0.1f), 0.0f, r.getY(), white(0.1f), 0.0f, r.getBottom(), false);
    shadow.addColour(0.145, white(0.1f));
    g.setGradientFill(shadow);
    g.fillRoundedRectangle(r, 2.0f);

    g.setColour(black(0.1f * a));
    g.drawRoundedRectangle(r.expanded(0.5f), 2.5f, 1.0f);
}

juce::Path segments(std::initializer_list<juce::Line<float>> lines, float thickness)
{
    juce::Path path;
    for (const auto& line : lines)
        path.addLineSegment(line, thickness);
    return path;
}

// A window button drawn as a bevelled square with a glyph.
class WindowButton : public juce::Button
{
public:
    WindowButton(const juce::String& name, juce::Path normal, juce::Path toggled)
        : juce::Button(name)
        , normalShape(std::move(normal))
        , toggledShape(std::move(toggled))
    {
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        const float a = alphaFor(isEnabled());
        const auto r = shrunk(getLocalBounds().toFloat(), 1.0f);
        g.setGradientFill(down ? SnowWhiteTheme::bevelGradient(r.getBottom(), r.getY(), a)
                               : SnowWhiteTheme::bevelGradient(r.getY(), r.getBottom(), a));
        g.fillRect(r);
        g.setColour(black(0.1f * a));
        g.drawRect(r.expanded(1.0f), 1.0f);
        g.setColour(white(0.2f * a));
        g.drawRect(r.reduced(1.0f), 1.0f);
        if (highlighted && !down)
        {
            g.setColour(white(a));
            g.fillRect(r);
        }

        const auto& glyph = getToggleState() ? toggledShape : normalShape;
        const auto area = juce::Rectangle<float>(6.0f, 6.0f, static_cast<float>(getWidth() - 12),
                                                 static_cast<float>(getHeight() - 12));
        if (area.isEmpty() || glyph.isEmpty())
            return;
        const auto fit = glyph.getTransformToScaleToFit(area, true, juce::Justification::centred);
        g.setColour(juce::Colours::white);
        g.fillPath(glyph, fit.translated(0.0f, 1.5f));
        g.setColour(SnowWhiteTheme::textColour.withMultipliedAlpha(a));
        g.fillPath(glyph, fit);
    }

private:
    juce::Path normalShape, toggledShape;
};

juce::Typeface::Ptr embeddedTypeface(const unsigned char* data, size_t size)
{
    return createTypefaceFromFontData(data, size);
}

} // namespace

juce::ColourGradient SnowWhiteTheme::bevelGradient(float y1, float y2, float alpha)
{
    return juce::ColourGradient(backgroundColour.darker(0.02f).withMultipliedAlpha(alpha), 0.0f, y1,
                                shadeColour.darker(0.06f).withMultipliedAlpha(alpha), 0.0f, y2, false);
}

SnowWhiteTheme::SnowWhiteTheme()
    : regularTypeface(embeddedTypeface(fonts::regular, fonts::regularSize))
    , semiboldTypeface(embeddedTypeface(fonts::semibold, fonts::semiboldSize))
    , boldTypeface(embeddedTypeface(fonts::bold, fonts::boldSize))
    , popupMenuFont(fontFromTypeface(regularTypeface, 16.0f))
    , titleFont(fontFromTypeface(regularTypeface, 18.0f))
    , buttonFont(fontFromTypeface(semiboldTypeface, 16.0f))
    , comboBoxFont(fontFromTypeface(semiboldTypeface, 18.0f))
    , messageFont(fontFromTypeface(regularTypeface, 18.0f))
    , hyperlinkFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 14.7f, juce::Font::underlined))
{
    tickShape.startNewSubPath(0.2043f, 0.3771f);
    tickShape.lineTo(0.3829f, 0.5557f);
    tickShape.lineTo(0.7957f, 0.1429f);
    tickShape.lineTo(0.9286f, 0.2757f);
    tickShape.lineTo(0.3829f, 0.8214f);
    tickShape.lineTo(0.0714f, 0.5093f);
    tickShape.closeSubPath();

    setColour(juce::Label::textColourId, textColour);
    setColour(juce::TextEditor::backgroundColourId, backgroundColour.withAlpha(static_cast<juce::uint8>(0xfe)));
    setColour(juce::TextEditor::textColourId, textColour);
    setColour(juce::CaretComponent::caretColourId, textColour);
    setColour(juce::TextEditor::highlightColourId, accentColour);
    setColour(juce::TextEditor::highlightedTextColourId, backgroundColour);
    setColour(juce::HyperlinkButton::textColourId, accentColour);
    setColour(juce::ProgressBar::foregroundColourId, accentColour);
    setColour(juce::ProgressBar::backgroundColourId, shadeColour);
    setColour(juce::PopupMenu::textColourId, textColour);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, accentColour);
    setColour(juce::PopupMenu::highlightedTextColourId, backgroundColour);
    setColour(juce::AlertWindow::textColourId, textColour);
    setColour(juce::ComboBox::textColourId, textColour);
    setColour(juce::ListBox::backgroundColourId, backgroundColour);
}

SnowWhiteTheme& SnowWhiteTheme::getInstance()
{
    static SnowWhiteTheme instance;
    return instance;
}

int SnowWhiteTheme::getScrollbarButtonSize(juce::ScrollBar& bar)
{
    return (bar.isVertical() ? bar.getWidth() : bar.getHeight()) - 1;
}

void SnowWhiteTheme::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                                         int buttonDirection, bool isScrollbarVertical, bool isMouseOverButton,
                                         bool isButtonDown)
{
    const float a = alphaFor(bar.isEnabled());
    g.setColour(shadeColour.withMultipliedAlpha(a));
    if (isScrollbarVertical)
        g.fillRect(0, 0, 1, height);
    else
        g.fillRect(0, 0, width, 1);

    const int k = bar.isVertical() ? 0 : 1;
    const auto r = juce::Rectangle<int>(3 - k, 2 + k, width + k - 5, height - k - 4).toFloat();
    const bool reversed = (buttonDirection != 0) != isButtonDown;
    const auto y1 = static_cast<float>(2 + k), y2 = static_cast<float>(height - 2);
    g.setGradientFill(reversed ? bevelGradient(y2, y1, a) : bevelGradient(y1, y2, a));
    g.fillRect(r);
    g.setColour(black(0.1f * a));
    g.drawRect(r.expanded(1.0f), 1.0f);
    g.setColour(white(0.2f * a));
    g.drawRect(r, 1.0f);
    if (isMouseOverButton && !isButtonDown)
    {
        g.setColour(white(a));
        g.fillRect(r);
    }

    juce::Path arrow;
    arrow.addTriangle(-1.0f, 0.5f, 0.0f, -0.5f, 1.0f, 0.5f);
    arrow.applyTransform(
        juce::AffineTransform::rotation(static_cast<float>(buttonDirection) * juce::MathConstants<float>::halfPi));
    const auto area =
        juce::Rectangle<float>(6.0f, 6.0f, static_cast<float>(width - 12), static_cast<float>(height - 12));
    if (area.isEmpty())
        return;
    const auto fit = arrow.getTransformToScaleToFit(area, true, juce::Justification::centred);
    g.setColour(juce::Colours::white);
    g.fillPath(arrow, fit.translated(0.0f, 1.5f));
    g.setColour(textColour.withMultipliedAlpha(a));
    g.fillPath(arrow, fit);
}

void SnowWhiteTheme::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                   bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    const float a = alphaFor(bar.isEnabled());
    g.setColour(shadeColour.withMultipliedAlpha(0.3f * a));
    g.fillRect(x, y, width, height);
    g.setColour(shadeColour.withMultipliedAlpha(a));
    if (isScrollbarVertical)
        g.fillRect(x, y, 1, height);
    else
        g.fillRect(x, y, width, 1);

    const auto thumb = isScrollbarVertical ? juce::Rectangle<int>(x + 2, thumbStartPosition, width - 3, thumbSize)
                                           : juce::Rectangle<int>(thumbStartPosition, y + 2, thumbSize, height - 3);
    const int tx = thumb.getX(), ty = thumb.getY(), tw = thumb.getWidth(), th = thumb.getHeight();
    const int m = std::min(tw, th);
    if (tw <= 0 || th <= 0)
        return;

    g.setColour(black(0.1f * a));
    g.drawRect(thumb, 1);
    const auto inner = juce::Rectangle<int>(tx + 1, ty + 1, std::max(0, tw - 2), std::max(0, th - 2));
    g.setColour(shadeColour.withMultipliedAlpha(a));
    g.fillRect(inner);
    g.setColour(white(0.2f * a));
    g.fillRect(inner);

    const auto background = backgroundColour.withMultipliedAlpha(a);
    const auto clearShade = shadeColour.withAlpha(0.0f);
    if (isScrollbarVertical)
    {
        g.setGradientFill(
            {background, 0.0f, static_cast<float>(ty), clearShade, 0.0f, static_cast<float>(ty + m), false});
        g.fillRect(tx + 1, ty + 1, m - 2, m - 2);
        g.setGradientFill(
            {clearShade, 0.0f, static_cast<float>(ty + th - m), background, 0.0f, static_cast<float>(ty + th), false});
        g.fillRect(tx + 1, ty + th - m, m - 2, m - 1);
    }
    else
    {
        g.setGradientFill(
            {background, static_cast<float>(tx), 0.0f, clearShade, static_cast<float>(tx + m), 0.0f, false});
        g.fillRect(tx + 1, ty + 1, m - 2, m - 2);
        g.setGradientFill(
            {clearShade, static_cast<float>(tx + tw - m), 0.0f, background, static_cast<float>(tx + tw), 0.0f, false});
        g.fillRect(tx + tw - m, ty + 1, m - 1, m - 2);
    }

    // Grip lines across the thumb near both ends.
    const int cross = isScrollbarVertical ? tw : th;
    const int length = std::max(cross - 10, 0);
    const int s0 = isScrollbarVertical ? ty : tx;
    const int s1 = s0 + (isScrollbarVertical ? th : tw);
    const auto line = [&](int along, juce::Colour colour)
    {
        g.setColour(colour.withMultipliedAlpha(a));
        if (isScrollbarVertical)
            g.fillRect(tx + 5, along, length, 1);
        else
            g.fillRect(along, ty + 5, 1, length);
    };
    for (const int offset : {s0 + 6, s0 + 9, s0 + 12, s1 - 8, s1 - 11, s1 - 14})
        line(offset, juce::Colours::white);
    for (const int offset : {s0 + 7, s0 + 10, s0 + 13, s1 - 7, s1 - 10, s1 - 13})
        line(offset, gripGrey);
}

void SnowWhiteTheme::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawButtonShape(g, button.getLocalBounds(), button.isEnabled(), shouldDrawButtonAsDown,
                    shouldDrawButtonAsHighlighted);
}

juce::Font SnowWhiteTheme::getTextButtonFont(juce::TextButton&, int)
{
    return buttonFont;
}

void SnowWhiteTheme::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float a = alphaFor(button.isEnabled());
    g.setFont(getTextButtonFont(button, button.getHeight()));
    const int w = button.getWidth(), h = button.getHeight();
    g.setColour(white(0.75f * a));
    g.drawFittedText(button.getButtonText(), 0, 1, w, h - 1, juce::Justification::centred, 1, 1.0f);
    g.setColour(textColour.withMultipliedAlpha(a));
    g.drawFittedText(button.getButtonText(), 0, 0, w, h - 1, juce::Justification::centred, 1, 1.0f);
}

void SnowWhiteTheme::drawTickBox(juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                 bool isEnabled, bool, bool)
{
    const float a = alphaFor(isEnabled);
    drawFieldShape(g, {x, y, w, h}, a);
    if (!ticked)
        return;
    const auto t = juce::AffineTransform::scale(w - 2.0f, h - 2.0f).translated(x + 1.0f, y + 1.0f);
    g.setColour(tickShadowColour.withMultipliedAlpha(a));
    g.fillPath(tickShape, t.translated(0.0f, 1.0f));
    g.setColour(accentColour.withMultipliedAlpha(a));
    g.fillPath(tickShape, t);
}

void SnowWhiteTheme::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const float s = static_cast<float>(button.getHeight());
    drawTickBox(g, button, 0.0f, 0.0f, s, s, button.getToggleState(), button.isEnabled(), highlighted, down);
    if (button.getButtonText().isEmpty())
        return;
    g.setFont(fontFromTypeface(regularTypeface, 17.0f));
    g.setColour(textColour.withMultipliedAlpha(alphaFor(button.isEnabled())));
    const int left = static_cast<int>(s) + 5;
    g.drawFittedText(button.getButtonText(), left, 0, button.getWidth() - left, button.getHeight(),
                     juce::Justification::centredLeft, 10);
}

juce::AlertWindow* SnowWhiteTheme::createAlertWindow(const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3, juce::MessageBoxIconType iconType,
                                                     int numButtons, juce::Component* associatedComponent)
{
    auto* window = juce::LookAndFeel_V2::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                           numButtons, associatedComponent);
    if (associatedComponent != nullptr)
        window->setLookAndFeel(&associatedComponent->getLookAndFeel());
    return window;
}

void SnowWhiteTheme::drawAlertBox(juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                  juce::TextLayout& layout)
{
    g.setColour(backgroundColour);
    g.fillRect(window.getLocalBounds());
    g.setColour(window.findColour(juce::AlertWindow::textColourId));
    layout.draw(g, textArea.toFloat());
    g.setColour(window.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(window.getLocalBounds(), 1);
}

juce::Font SnowWhiteTheme::getAlertWindowTitleFont()
{
    // JUCE's bold title at 1.1 times the message height; bolding an embedded typeface would lose it, so the bold
    // typeface is used instead.
    return fontFromTypeface(boldTypeface, messageFont.getHeight() * 1.1f);
}

void SnowWhiteTheme::fillTextEditorBackground(juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    if (editor.findColour(juce::TextEditor::backgroundColourId).isTransparent())
        return;
    const float a = alphaFor(editor.isEnabled());
    if (editor.isMultiLine())
    {
        const auto r = shrunk(editor.getLocalBounds().toFloat(), 1.0f);
        g.setColour(backgroundColour.withMultipliedAlpha(a));
        g.fillRoundedRectangle(r, 2.0f);
        g.setColour(black(0.1f * a));
        g.drawRoundedRectangle(r.expanded(0.5f), 2.5f, 1.0f);
    }
    else
        drawFieldShape(g, editor.getLocalBounds().toFloat(), a);
}

void SnowWhiteTheme::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.setGradientFill(bevelGradient(0.0f, static_cast<float>(height), 1.0f));
    g.fillAll();
    g.setColour(black(0.1f));
    g.drawRect(0, 0, width, height, 1);
    g.setColour(white(0.2f));
    g.drawRect(1, 1, std::max(0, width - 2), std::max(0, height - 2), 1);
}

void SnowWhiteTheme::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        const int y = area.getHeight() / 2;
        g.setColour(shadeColour);
        g.fillRect(0, y, area.getWidth(), 1);
        g.setColour(white(0.4f));
        g.fillRect(0, y + 1, area.getWidth(), 1);
        return;
    }

    auto r = area.reduced(1);
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        g.setColour(findColour(juce::PopupMenu::highlightedTextColourId));
    }
    else
        g.setColour(textColourToUse != nullptr ? *textColourToUse : findColour(juce::PopupMenu::textColourId));
    if (!isActive)
        g.setOpacity(0.3f);

    auto font = getPopupMenuFont();
    const float maxHeight = static_cast<float>(area.getHeight()) / 1.3f;
    if (font.getHeight() > maxHeight)
        font.setHeight(maxHeight);
    drawMenuItemContent(g, r, font, icon, isTicked, 0.5f, hasSubMenu, text, shortcutKeyText);
}

void SnowWhiteTheme::drawComboBox(juce::Graphics& g, int, int, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                                  int buttonH, juce::ComboBox& box)
{
    const float a = alphaFor(box.isEnabled());
    drawFieldShape(g, box.getLocalBounds().toFloat(), a);
    const auto button = juce::Rectangle<int>(buttonX + 1, buttonY + 2, buttonW - 3, buttonH - 4);
    drawButtonShape(g, button, box.isEnabled(), isButtonDown, false);

    const float w = 0.45f * static_cast<float>(buttonW - 3);
    const auto centre = button.toFloat().getCentre();
    juce::Path arrow;
    arrow.addTriangle(centre.x - w / 2.0f, centre.y - w / 4.0f, centre.x + w / 2.0f, centre.y - w / 4.0f, centre.x,
                      centre.y + w / 4.0f);
    g.setColour(box.findColour(juce::ComboBox::textColourId).withMultipliedAlpha(a));
    g.fillPath(arrow);
}

void SnowWhiteTheme::fillResizableWindowBackground(juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                   juce::ResizableWindow&)
{
    g.setColour(backgroundColour);
    g.fillRect(0, 0, w, h);
}

void SnowWhiteTheme::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int, int,
                                                const juce::Image*, bool)
{
    if (w <= 0 || h < 2)
        return;
    g.setGradientFill(bevelGradient(0.0f, static_cast<float>(h - 1), 1.0f));
    g.fillRect(0, 0, w, h - 1);
    g.setColour(white(0.5f));
    g.drawRect(1, 1, std::max(0, w - 2), std::max(0, h - 3), 1);
    g.setColour(black(0.1f));
    g.drawHorizontalLine(h - 1, 1.0f, static_cast<float>(w - 1));

    g.setFont(titleFont);
    g.setColour(white(0.75f));
    g.drawText(window.getName(), 0, 1, w, h - 1, juce::Justification::centred, false);
    g.setColour(textColour);
    g.drawText(window.getName(), 0, 0, w, h - 1, juce::Justification::centred, false);
}

juce::Button* SnowWhiteTheme::createDocumentWindowButton(int buttonType)
{
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        const auto cross = segments({{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}}, 0.25f);
        return new WindowButton("close", cross, cross);
    }
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        const auto plus = segments({{0.5f, 0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f, 0.5f}}, 0.25f);
        juce::Path squares;
        squares.startNewSubPath(45.0f, 100.0f);
        squares.lineTo(0.0f, 100.0f);
        squares.lineTo(0.0f, 0.0f);
        squares.lineTo(100.0f, 0.0f);
        squares.lineTo(100.0f, 45.0f);
        squares.addRectangle(45.0f, 45.0f, 100.0f, 100.0f);
        juce::Path stroked;
        juce::PathStrokeType(30.0f).createStrokedPath(stroked, squares);
        return new WindowButton("maximise", plus, stroked);
    }
    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        const auto line = segments({{0.0f, 0.5f, 1.0f, 0.5f}}, 0.25f);
        return new WindowButton("minimise", line, line);
    }
    return nullptr;
}

void SnowWhiteTheme::positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                   int titleBarH, juce::Button* minimiseButton,
                                                   juce::Button* maximiseButton, juce::Button* closeButton,
                                                   bool positionTitleBarButtonsOnLeft)
{
    const int s = titleBarH - 6;
    const int top = titleBarY + 3;
    int x = positionTitleBarButtonsOnLeft ? titleBarX + 3 : titleBarX + titleBarW - 3 - s;
    const int step = positionTitleBarButtonsOnLeft ? s : -s;
    juce::Button* order[3] = {closeButton, positionTitleBarButtonsOnLeft ? minimiseButton : maximiseButton,
                              positionTitleBarButtonsOnLeft ? maximiseButton : minimiseButton};
    for (auto* button : order)
    {
        if (button == nullptr)
            continue;
        button->setBounds(x, top, s, s);
        x += step;
    }
}

void SnowWhiteTheme::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                              juce::Image& cachedImage)
{
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image(juce::Image::ARGB, std::max(1, box.getWidth()), std::max(1, box.getHeight()), true);
        juce::Graphics shadowContext(cachedImage);
        juce::DropShadow(black(0.7f), 8, {0, 2}).drawForPath(shadowContext, path);
    }
    g.setOpacity(1.0f);
    g.drawImageAt(cachedImage, 0, 0);
    g.setColour(backgroundColour);
    g.fillPath(path);
    g.setColour(black(0.1f));
    g.strokePath(path, juce::PathStrokeType(2.0f));
}

void MinimalTextButtonLookAndFeel::setTypeface(const juce::Font* newFont)
{
    hasFont = newFont != nullptr;
    if (newFont != nullptr)
        font = *newFont;
}

MinimalTextButtonLookAndFeel& MinimalTextButtonLookAndFeel::getLinkInstance()
{
    static MinimalTextButtonLookAndFeel& instance = []() -> MinimalTextButtonLookAndFeel&
    {
        static MinimalTextButtonLookAndFeel link;
        link.setTypeface(&SnowWhiteTheme::getInstance().hyperlinkFont);
        link.setColour(juce::TextButton::textColourOffId, SnowWhiteTheme::accentColour);
        return link;
    }();
    return instance;
}

juce::Font MinimalTextButtonLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    if (hasFont)
        return font;
    return juce::Font(std::min(15.0f, 0.6f * static_cast<float>(buttonHeight)));
}

void MinimalTextButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont(getTextButtonFont(button, button.getHeight()));
    auto colour = button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId);
    if (!button.isEnabled())
        colour = colour.withMultipliedAlpha(0.5f);
    g.setColour(colour);
    g.drawFittedText(button.getButtonText(), button.getLocalBounds(), justification, 2);
}

} // namespace qx
