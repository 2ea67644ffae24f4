#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{
class StuffRepository;
}

// The product line's palette.
namespace QorsColours
{
extern const juce::Colour background;
extern const juce::Colour control;
extern const juce::Colour text;
extern const juce::Colour accent;
extern const juce::Colour textOnAccent;
extern const juce::Colour controlDisabled;
extern const juce::Colour textDisabled;
} // namespace QorsColours

// The product line's looks take their typefaces from the plug-in resources' repository, or from the one set here
// (null goes back to the resources'). Without a repository, or without the typeface, the theme's embedded ones serve.
void setQorsTypefaceRepository(const qx::StuffRepository* repository);
juce::Typeface::Ptr getQorsTypeface(const juce::String& name);

// A text and icon button look, one per button because each carries its button's icon.
class QorsButtonLookAndFeel : public juce::LookAndFeel_V2
{
public:
    QorsButtonLookAndFeel();

    void setIcon(const juce::Path& icon, const juce::PathStrokeType& stroke, const juce::Rectangle<float>& iconArea,
                 const juce::RectanglePlacement& placement);
    void setTextHeightRatio(float ratio) { textHeightRatio = ratio; }

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;

protected:
    juce::Path icon;
    juce::PathStrokeType iconStroke{1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt};
    juce::Rectangle<float> iconArea;
    juce::RectanglePlacement iconPlacement{juce::RectanglePlacement::centred};
    float textHeightRatio = 0.5f;
    juce::Typeface::Ptr typeface;
};

class QorsAlertWindowLookAndFeel : public QorsButtonLookAndFeel
{
public:
    QorsAlertWindowLookAndFeel();
    static QorsAlertWindowLookAndFeel& getInstance();

    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                         juce::Component* associatedComponent) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override { return titleFont; }
    juce::Font getAlertWindowMessageFont() override { return messageFont; }

private:
    juce::Font titleFont, messageFont;
};

class QorsPopupMenuLookAndFeel : public juce::LookAndFeel_V2
{
public:
    QorsPopupMenuLookAndFeel();
    static QorsPopupMenuLookAndFeel& getInstance();

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override { return menuFont; }
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

private:
    juce::Font menuFont;
};

class QorsComboBoxLookAndFeel : public QorsPopupMenuLookAndFeel
{
public:
    QorsComboBoxLookAndFeel();
    static QorsComboBoxLookAndFeel& getInstance();

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override { return getPopupMenuFont(); }
};

class QorsDocumentWindowLookAndFeel : public juce::LookAndFeel_V2
{
public:
    QorsDocumentWindowLookAndFeel();
    static QorsDocumentWindowLookAndFeel& getInstance();

    void fillResizableWindowBackground(juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                       juce::ResizableWindow&) override;
    void drawResizableWindowBorder(juce::Graphics&, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                       int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                       juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

private:
    int titleBarInset = 2;
    juce::Font titleFont;
    QorsButtonLookAndFeel closeButtonLookAndFeel;
};

class QorsCheckBoxLookAndFeel : public juce::LookAndFeel_V2
{
public:
    QorsCheckBoxLookAndFeel();
    static QorsCheckBoxLookAndFeel& getInstance();

    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

private:
    juce::Font font;
    juce::Path tickShape;
};
