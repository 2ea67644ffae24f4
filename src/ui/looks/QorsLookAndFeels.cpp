/*
 * Gives buttons, alert windows, menus, combo boxes, document windows and check boxes one flat look
 * from a shared palette. The looks fetch typefaces through getQorsTypeface, which tries the
 * repository set here, then the one of the plugin resources, then the theme. They do so in their
 * constructors, and the getInstance objects are built on first use, so setQorsTypefaceRepository
 * must run before that to affect them. JUCE then calls the draw methods; some read colours through
 * findColour, where a component can override them, and others use the palette directly.
 */
#include "ui/looks/QorsLookAndFeels.h"

#include "core/resources/PluginResources.h"
#include "core/resources/StuffRepository.h"
#include "core/resources/Typefaces.h"
#include "ui/looks/MenuItemDrawing.h"
#include "ui/looks/SnowWhiteTheme.h"

#include <atomic>

namespace QorsColours
{
const juce::Colour background{0xff000000};
const juce::Colour control{0xff282828};
const juce::Colour text{0xffbcbbb5};
const juce::Colour accent{0xffeb6046};
const juce::Colour textOnAccent{0xff282828};
const juce::Colour controlDisabled{0xff161616};
const juce::Colour textDisabled{0xff40403e};
} // namespace QorsColours

namespace
{

// Not owned; while it is null, the plugin resources' repository is asked instead. The atomic
// covers the pointer alone, so the repository must stay alive while it is set here.
std::atomic<const qx::StuffRepository*> typefaceRepository{nullptr};

const juce::String regularName{"Myriad Pro Regular"};
const juce::String semiboldName{"Myriad Pro Semibold"};

juce::Font qorsFont(const juce::String& name, float height)
{
    return qx::fontFromTypeface(getQorsTypeface(name), height);
}

// The state a face shows: the toggle state of a toggling button, else whether it is drawn pressed.
bool isOn(const juce::Button& button, bool drawnDown)
{
    return button.getClickingTogglesState() ? button.getToggleState() : drawnDown;
}

} // namespace

void setQorsTypefaceRepository(const qx::StuffRepository* repository)
{
    typefaceRepository.store(repository);
}

juce::Typeface::Ptr getQorsTypeface(const juce::String& name)
{
    // Read once into a local, so a change from another thread cannot come between the null check
    // and the use.
    const qx::StuffRepository* repository = typefaceRepository.load();
    if (repository == nullptr)
        if (const auto* resources = qx::PluginResources::getInstance())
            repository = resources->getStuffRepository();
    if (repository != nullptr)
        if (const auto& typeface = repository->getFont(name); typeface != nullptr)
            return typeface;
    // Reached when there is no repository or it has no such font. A name other than semiboldName
    // gets the regular typeface.
    auto& theme = qx::SnowWhiteTheme::getInstance();
    return name == semiboldName ? theme.semiboldTypeface : theme.regularTypeface;
}

// These are defaults: a colour set on a button itself wins in findColour. The disabled colours
// have no id here and come straight from the palette when drawing.
QorsButtonLookAndFeel::QorsButtonLookAndFeel() : typeface(getQorsTypeface(regularName))
{
    setColour(juce::TextButton::buttonColourId, QorsColours::control);
    setColour(juce::TextButton::buttonOnColourId, QorsColours::accent);
    setColour(juce::TextButton::textColourOffId, QorsColours::text);
    setColour(juce::TextButton::textColourOnId, QorsColours::textOnAccent);
}

// The area is the icon's own coordinate frame, which is later fitted to the button's bounds.
// Making it larger than the path leaves a margin around the icon. No repaint is triggered here.
void QorsButtonLookAndFeel::setIcon(const juce::Path& newIcon, const juce::PathStrokeType& stroke,
                                    const juce::Rectangle<float>& area, const juce::RectanglePlacement& placement)
{
    icon = newIcon;
    iconStroke = stroke;
    iconArea = area;
    iconPlacement = placement;
}

void QorsButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                                 bool shouldDrawButtonAsDown)
{
    // Face and ink are chosen by the same state, so the icon gets the colour that belongs to its
    // background. The colour that JUCE passes in is ignored.
    const bool on = isOn(button, shouldDrawButtonAsDown);
    juce::Colour face = QorsColours::controlDisabled, ink = QorsColours::textDisabled;
    if (button.isEnabled())
    {
        face = button.findColour(on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
        ink = button.findColour(on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    }
    g.setColour(face);
    g.fillRect(button.getLocalBounds());

    // Fitting divides by the area's width and height, so an area without size is turned away along
    // with an empty icon.
    if (icon.isEmpty() || iconArea.getWidth() <= 0.0f || iconArea.getHeight() <= 0.0f)
        return;
    const juce::Graphics::ScopedSaveState saved(g);
    // The transform scales the line as well: a 40 × 40 icon in a 20 × 20 button is drawn at half
    // size, and a stroke of 3.5 becomes 1.75. The saved state removes the transform again on
    // return.
    g.addTransform(iconPlacement.getTransformToFit(iconArea, button.getLocalBounds().toFloat()));
    g.setColour(ink);
    g.strokePath(icon, iconStroke);
}

void QorsButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool,
                                           bool shouldDrawButtonAsDown)
{
    const bool on = isOn(button, shouldDrawButtonAsDown);
    g.setColour(button.isEnabled()
                    ? button.findColour(on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                    : QorsColours::textDisabled);

    // The letters' ascent is textHeightRatio of the button height.
    const float h = static_cast<float>(button.getHeight()) * textHeightRatio;
    // A typeface gives its ascent as a fraction of the font height, so the division turns the
    // wanted ascent into a height: h = 20 with an ascent of 0.8 needs a font 25 high. The fallback
    // of 1 covers a null typeface and avoids a division by zero.
    const float ascent = typeface != nullptr && typeface->getAscent() > 0.0f ? typeface->getAscent() : 1.0f;
    g.setFont(qx::fontFromTypeface(typeface, h / ascent));

    // The space above and below the letters is kept at the sides too: a button 40 high with h = 20
    // has a margin of 10 all round. The clamps stop a narrow button's text area at a width of 0.
    const float m = (static_cast<float>(button.getHeight()) - h) / 2.0f;
    const auto bounds = button.getLocalBounds().toFloat();
    const auto area =
        juce::Rectangle<float>(bounds.getX() + m, bounds.getY() + m, std::max(0.0f, bounds.getWidth() - 2 * m),
                               std::max(0.0f, bounds.getHeight() - 2 * m));
    g.drawText(button.getButtonText(), area, juce::Justification::centred, true);
}

QorsAlertWindowLookAndFeel::QorsAlertWindowLookAndFeel()
    : titleFont(qorsFont(semiboldName, 20.0f))
    , messageFont(qorsFont(regularName, 18.0f))
{
    setColour(juce::AlertWindow::backgroundColourId, QorsColours::background);
    // With transparent outlines and shadow, the text fields stand out by their fill alone.
    setColour(juce::AlertWindow::outlineColourId, juce::Colour(0x00000000));
    setColour(juce::AlertWindow::textColourId, QorsColours::text);
    setColour(juce::TextEditor::textColourId, QorsColours::text);
    setColour(juce::TextEditor::backgroundColourId, QorsColours::control);
    setColour(juce::TextEditor::shadowColourId, juce::Colour(0x00000000));
    setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000));
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00000000));
    setColour(juce::TextEditor::highlightColourId, QorsColours::accent);
    setColour(juce::TextEditor::highlightedTextColourId, QorsColours::textOnAccent);
    setColour(juce::CaretComponent::caretColourId, QorsColours::text);
}

// Built on the first call, which also settles its fonts; the language guarantees a single
// construction even when threads race for it.
QorsAlertWindowLookAndFeel& QorsAlertWindowLookAndFeel::getInstance()
{
    static QorsAlertWindowLookAndFeel instance;
    return instance;
}

juce::AlertWindow* QorsAlertWindowLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                                 const juce::String& button1,
                                                                 const juce::String& button2,
                                                                 const juce::String& button3,
                                                                 juce::MessageBoxIconType iconType, int numButtons,
                                                                 juce::Component* associatedComponent)
{
    auto* window = juce::LookAndFeel_V2::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                           numButtons, associatedComponent);
    // Makes the window, and the child components that inherit from it, draw with this look even if
    // another one is the default. The window does not own the look, which must outlive it.
    window->setLookAndFeel(this);
    return window;
}

void QorsAlertWindowLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& window,
                                              const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    g.setColour(window.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRect(window.getLocalBounds());
    g.setColour(window.findColour(juce::AlertWindow::textColourId));
    layout.draw(g, textArea.toFloat());
    // Drawn last, so the text cannot cover the line. The default outline colour is transparent, so
    // the frame shows up only if a window sets its own colour.
    g.setColour(window.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(window.getLocalBounds(), 1);
}

QorsPopupMenuLookAndFeel::QorsPopupMenuLookAndFeel() : menuFont(qorsFont(regularName, 18.0f))
{
    setColour(juce::PopupMenu::backgroundColourId, QorsColours::background);
    setColour(juce::PopupMenu::textColourId, QorsColours::text);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, QorsColours::accent);
    setColour(juce::PopupMenu::highlightedTextColourId, QorsColours::textOnAccent);
}

QorsPopupMenuLookAndFeel& QorsPopupMenuLookAndFeel::getInstance()
{
    static QorsPopupMenuLookAndFeel instance;
    return instance;
}

void QorsPopupMenuLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void QorsPopupMenuLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                         int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 30;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : 10;
        return;
    }
    // An 18 high font needs at least 24 pixels, 18 × 1.3 rounded up. The width then adds 30 for
    // the icon column, which drawMenuItemContent also sizes as 5/4 of the height, and 11 for
    // borders and gaps.
    idealHeight = std::max(standardMenuItemHeight, static_cast<int>(std::ceil(menuFont.getHeight() * 1.3f)));
    idealWidth = menuFont.getStringWidth(text) + (5 * idealHeight) / 4 + 11;
}

void QorsPopupMenuLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                 bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                 const juce::String& text, const juce::String& shortcutKeyText,
                                                 const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour(findColour(juce::PopupMenu::textColourId));
        // One pixel high and centred: in an item 10 high the line lies 4 pixels down. It stops 5
        // pixels short of both sides.
        g.fillRect(area.getX() + 5, area.getY() + (area.getHeight() - 1) / 2, area.getWidth() - 10, 1);
        return;
    }

    // The free pixel on each side keeps the highlight off the neighbouring items.
    auto r = area.reduced(1);
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        g.setColour(findColour(juce::PopupMenu::highlightedTextColourId));
    }
    else
        g.setColour(textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId));
    // Must follow setColour, which would set the opacity anew. It dims the tick, arrow and texts;
    // the highlight is already painted, and the icon is drawn with its own opacity of 1.
    if (!isActive)
        g.setOpacity(0.5f);

    const auto font = getPopupMenuFont();
    qx::drawMenuItemContent(g, r, font, icon, isTicked, 0.6f, hasSubMenu, text, shortcutKeyText);
}

QorsComboBoxLookAndFeel::QorsComboBoxLookAndFeel()
{
    setColour(juce::ComboBox::textColourId, QorsColours::text);
}

QorsComboBoxLookAndFeel& QorsComboBoxLookAndFeel::getInstance()
{
    static QorsComboBoxLookAndFeel instance;
    return instance;
}

// Disabled wins over pressed. Face and arrow take palette colours, so colours set on the box do
// not change them.
void QorsComboBoxLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                           int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    g.setColour(!enabled ? QorsColours::controlDisabled : isButtonDown ? QorsColours::accent : QorsColours::control);
    g.fillRect(0, 0, width, height);

    // A downward chevron in a 60 × 60 frame. The fit keeps its proportions: a button area 24 wide
    // and 30 high scales it by 0.4 and leaves 3 pixels free above and below.
    juce::Path arrow;
    arrow.startNewSubPath(19.0f, 20.0f);
    arrow.lineTo(30.0f, 40.0f);
    arrow.lineTo(41.0f, 20.0f);
    const juce::Rectangle<float> source(0.0f, 0.0f, 60.0f, 60.0f);
    const juce::Rectangle<float> button(static_cast<float>(buttonX), static_cast<float>(buttonY),
                                        static_cast<float>(buttonW), static_cast<float>(buttonH));
    if (button.isEmpty())
        return;
    const juce::Graphics::ScopedSaveState saved(g);
    g.addTransform(juce::RectanglePlacement(juce::RectanglePlacement::centred).getTransformToFit(source, button));
    g.setColour(!enabled ? QorsColours::textDisabled : isButtonDown ? QorsColours::textOnAccent : QorsColours::text);
    g.strokePath(arrow, juce::PathStrokeType(3.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// The cross runs from 8 to 32 in a 40 × 40 frame, which leaves a fifth of the button free on each
// side.
QorsDocumentWindowLookAndFeel::QorsDocumentWindowLookAndFeel() : titleFont(qorsFont(regularName, 20.0f))
{
    juce::Path cross;
    cross.startNewSubPath(8.0f, 8.0f);
    cross.lineTo(32.0f, 32.0f);
    cross.startNewSubPath(32.0f, 8.0f);
    cross.lineTo(8.0f, 32.0f);
    closeButtonLookAndFeel.setIcon(
        cross, juce::PathStrokeType(3.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
        {0.0f, 0.0f, 40.0f, 40.0f}, juce::RectanglePlacement::centred);
}

QorsDocumentWindowLookAndFeel& QorsDocumentWindowLookAndFeel::getInstance()
{
    static QorsDocumentWindowLookAndFeel instance;
    return instance;
}

void QorsDocumentWindowLookAndFeel::fillResizableWindowBackground(juce::Graphics& g, int w, int h,
                                                                  const juce::BorderSize<int>&,
                                                                  juce::ResizableWindow& window)
{
    g.setColour(window.getBackgroundColour());
    g.fillRect(0, 0, w, h);
}

void QorsDocumentWindowLookAndFeel::drawResizableWindowBorder(juce::Graphics& g, int w, int h,
                                                              const juce::BorderSize<int>& border,
                                                              juce::ResizableWindow&)
{
    // Top and bottom take the full width first, and the sides fill the height between them: a 100
    // × 80 window with a border of 4 gets side strips of 4 × 72.
    juce::Rectangle<int> r(0, 0, w, h);
    g.setColour(QorsColours::control);
    g.fillRect(r.removeFromTop(border.getTop()));
    g.fillRect(r.removeFromBottom(border.getBottom()));
    g.fillRect(r.removeFromLeft(border.getLeft()));
    g.fillRect(r.removeFromRight(border.getRight()));
}

// Narrows the bar to the part without buttons, then fills that and centres the window's name in
// it. The icon and text positions that JUCE suggests are ignored.
void QorsDocumentWindowLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w,
                                                               int h, int, int, const juce::Image*, bool)
{
    const auto fill = window.isActiveWindow() ? QorsColours::control : QorsColours::controlDisabled;
    juce::Rectangle<int> area(0, 0, w, h);
    const int borderLeft = window.getBorderThickness().getLeft();

    for (auto* button : {window.getCloseButton(), window.getMinimiseButton(), window.getMaximiseButton()})
    {
        if (button == nullptr)
            continue;
        // The bar's origin lies inside the left border, so window coordinates are shifted by that
        // border to match.
        const auto b =
            window.getLocalArea(button->getParentComponent(), button->getBounds()).translated(-borderLeft, 0);
        // The side is judged by the middle of the area left so far. In a bar 300 wide, a button
        // from 276 to 296 has its centre right of 150 and cuts the area to 0 to 276. The clamps
        // keep the width from going negative.
        if (b.getCentreX() < area.getCentreX())
            area.setLeft(std::min(b.getRight(), area.getRight()));
        else
            area.setRight(std::max(b.getX(), area.getX()));
    }

    g.setColour(fill);
    g.fillRect(area.reduced(titleBarInset));
    g.setFont(titleFont);
    g.setColour(QorsColours::text);
    g.drawText(window.getName(), area, juce::Justification::centred, true);
}

// Null means that the window has no such button, which is why the title bar and positioning
// methods check for it. The window takes ownership of the button returned.
juce::Button* QorsDocumentWindowLookAndFeel::createDocumentWindowButton(int buttonType)
{
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;
    auto* button = new juce::TextButton("closeButton", {});
    // A TextButton starts with its name as its text, which would be drawn over the cross.
    button->setButtonText({});
    // The button only refers to this member, so the whole look has to outlive the windows that use
    // it.
    button->setLookAndFeel(&closeButtonLookAndFeel);
    return button;
}

// Places the buttons from the outer edge inwards with the close button outermost, taking strips
// off the chosen end of the bar.
void QorsDocumentWindowLookAndFeel::positionDocumentWindowButtons(
    juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW, int titleBarH, juce::Button* minimiseButton,
    juce::Button* maximiseButton, juce::Button* closeButton, bool positionTitleBarButtonsOnLeft)
{
    auto area = juce::Rectangle<int>(titleBarX, titleBarY, titleBarW, titleBarH).reduced(titleBarInset);
    const auto take = [&](int size)
    { return positionTitleBarButtonsOnLeft ? area.removeFromLeft(size) : area.removeFromRight(size); };
    juce::Button* order[3] = {closeButton, positionTitleBarButtonsOnLeft ? maximiseButton : minimiseButton,
                              positionTitleBarButtonsOnLeft ? minimiseButton : maximiseButton};
    for (int i = 0; i < 3; ++i)
    {
        if (order[i] != nullptr)
        {
            // Buttons are square. With an inset of 3, a bar 300 × 30 at x = 0 leaves 294 × 24, so
            // a close button on the right spans 273 to 297 and the next one 246 to 270. When the
            // width runs out, the side shrinks to 0.
            const int side = std::min(area.getWidth(), area.getHeight());
            order[i]->setBounds(take(side).withHeight(side));
        }
        if (i < 2)
            take(std::min(titleBarInset, area.getWidth()));
    }
}

// Stores the tick as the outline of its stroke, so that filling it scales the thickness together
// with the shape.
QorsCheckBoxLookAndFeel::QorsCheckBoxLookAndFeel() : font(qorsFont(regularName, 18.0f))
{
    juce::Path tick;
    tick.startNewSubPath(0.0f, 0.0f);
    tick.lineTo(0.5f, 0.5f);
    tick.lineTo(1.5f, -0.5f);
    juce::PathStrokeType(0.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath(tickShape, tick);

    setColour(juce::TextButton::buttonColourId, QorsColours::control);
    setColour(juce::TextButton::textColourOffId, QorsColours::text);
    setColour(juce::ToggleButton::tickColourId, QorsColours::text);
}

QorsCheckBoxLookAndFeel& QorsCheckBoxLookAndFeel::getInstance()
{
    static QorsCheckBoxLookAndFeel instance;
    return instance;
}

void QorsCheckBoxLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    auto b = button.getLocalBounds();
    // The font sets the box size unless the button is lower: an 18 high font gives 19. In a button
    // 100 × 25 the box then starts 3 pixels down.
    const int s = std::min(static_cast<int>(font.getHeight() + 1.0f), b.getHeight());
    const auto column = b.removeFromLeft(std::min(s, b.getWidth()));
    const juce::Rectangle<int> box(column.getX() + (column.getWidth() - s) / 2,
                                   column.getY() + (column.getHeight() - s) / 2, s, s);

    g.setColour(button.findColour(juce::TextButton::buttonColourId));
    g.fillRect(box);
    // The tick keeps 2 pixels off each edge, so a box of 4 or less has no room for it.
    if (button.getToggleState() && box.getWidth() > 4)
    {
        g.setColour(button.findColour(juce::ToggleButton::tickColourId));
        g.fillPath(tickShape,
                   tickShape.getTransformToScaleToFit(box.reduced(2).toFloat(), true, juce::Justification::centred));
    }

    // The gap grows with the box: 19 / 3 gives 6, so the text starts at x = 25.
    b.removeFromLeft(std::min(s / 3, b.getWidth()));
    g.setFont(font);
    g.setColour(button.findColour(juce::TextButton::textColourOffId));
    g.drawText(button.getButtonText(), b, juce::Justification::centredLeft, true);
}
