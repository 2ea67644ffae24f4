/*
 * Draws controls through the look-and-feel classes into off-screen images and compares single
 * pixels, and asks the same classes for sizes, fonts and window buttons. Most drawing calls go
 * straight to the look, so a test chooses the pressed and highlighted flags itself and needs no
 * display. Several looks are shared instances reached through getInstance, and the typeface
 * repository is a global setting that its test has to put back.
 */
#include "ui/looks/QorsLookAndFeels.h"
#include "ui/looks/SnowWhiteTheme.h"

#include "core/resources/StuffRepository.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

namespace
{

// Starts from a transparent image and calls the look directly, so only the background and any icon
// appear, without the button's text. The highlight flag is fixed at false; the rest of the state
// comes from the button and the down flag.
juce::Image paintButton(juce::LookAndFeel& look, juce::TextButton& button, bool down = false)
{
    juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g(image);
    look.drawButtonBackground(g, button, {}, false, down);
    return image;
}

} // namespace

TEST(QorsLooks, ButtonFacesFollowTheState)
{
    QorsButtonLookAndFeel look;
    juce::TextButton button("b");
    button.setLookAndFeel(&look);
    button.setSize(40, 20);

    EXPECT_EQ(paintButton(look, button).getPixelAt(2, 2), QorsColours::control);
    EXPECT_EQ(paintButton(look, button, true).getPixelAt(2, 2), QorsColours::accent) << "pressed";

    // From here on the button toggles, and its face follows the toggle state alone, whatever the
    // down flag says.
    button.setClickingTogglesState(true);
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(paintButton(look, button).getPixelAt(2, 2), QorsColours::accent) << "toggled on, not pressed";
    button.setToggleState(false, juce::dontSendNotification);
    EXPECT_EQ(paintButton(look, button, true).getPixelAt(2, 2), QorsColours::control)
        << "a toggling button shows its state, not the press";

    // Disabled wins over toggled on: the face takes the disabled colour, not the accent.
    button.setEnabled(false);
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(paintButton(look, button).getPixelAt(2, 2), QorsColours::controlDisabled);
    button.setLookAndFeel(nullptr);
}

TEST(QorsLooks, AnIconNeedsAnAreaToShow)
{
    QorsButtonLookAndFeel look;
    juce::TextButton button("b");
    button.setLookAndFeel(&look);
    button.setSize(40, 40);
    juce::Path bar;
    // A level bar 8 thick around y = 20 covers y 16 to 24, so the centre pixel shows whether the
    // icon was drawn.
    bar.startNewSubPath(0.0f, 20.0f);
    bar.lineTo(40.0f, 20.0f);
    const juce::PathStrokeType thick(8.0f);

    // An area of zero width leaves nothing to scale the icon into, so the plain face must show
    // through.
    look.setIcon(bar, thick, {0, 0, 0, 40}, juce::RectanglePlacement::centred);
    EXPECT_EQ(paintButton(look, button).getPixelAt(20, 20), QorsColours::control);
    look.setIcon(bar, thick, {0, 0, 40, 40}, juce::RectanglePlacement::centred);
    EXPECT_EQ(paintButton(look, button).getPixelAt(20, 20), QorsColours::text);
    button.setLookAndFeel(nullptr);
}

TEST(QorsLooks, MenuItemsSizeAndHighlight)
{
    auto& look = QorsPopupMenuLookAndFeel::getInstance();
    int width = 0, height = 0;
    // For a separator, a standard height of 0 means none was given and yields 10; the 22 below is
    // taken as it is.
    look.getIdealPopupMenuItemSize({}, true, 0, width, height);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 10);
    look.getIdealPopupMenuItemSize({}, true, 22, width, height);
    EXPECT_EQ(height, 22);

    // The height follows the font here, rounded up, and not the standard height of 10 passed in.
    const int expectedHeight = static_cast<int>(std::ceil(look.getPopupMenuFont().getHeight() * 1.3f));
    look.getIdealPopupMenuItemSize("Save", false, 10, width, height);
    EXPECT_EQ(height, expectedHeight);
    // The extra width uses integer division: at a height of 18 it is 90 / 4 = 22, plus 11, so 33
    // beyond the text.
    EXPECT_EQ(width, look.getPopupMenuFont().getStringWidth("Save") + (5 * expectedHeight) / 4 + 11);

    // An inactive highlighted item is still drawn on the highlight; only what is drawn on it fades.
    juce::Image image(juce::Image::ARGB, 100, 24, true);
    {
        juce::Graphics g(image);
        // The flags are, in order: separator no, active no, highlighted yes, ticked yes, submenu
        // no.
        look.drawPopupMenuItem(g, {0, 0, 100, 24}, false, false, true, true, false, {}, {}, nullptr, nullptr);
    }
    EXPECT_EQ(image.getPixelAt(80, 12), QorsColours::accent);
    // The tick mark, in the highlighted text colour at half opacity over the accent.
    const auto tick = image.getPixelAt(15, 12);
    EXPECT_NEAR(tick.getRed(), (QorsColours::accent.getRed() + QorsColours::textOnAccent.getRed()) / 2, 3);
}

TEST(QorsLooks, TheDocumentWindowShowsOnlyAClose)
{
    auto& look = QorsDocumentWindowLookAndFeel::getInstance();
    EXPECT_EQ(look.createDocumentWindowButton(juce::DocumentWindow::minimiseButton), nullptr);
    EXPECT_EQ(look.createDocumentWindowButton(juce::DocumentWindow::maximiseButton), nullptr);
    // The look hands over a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<juce::Button> close(look.createDocumentWindowButton(juce::DocumentWindow::closeButton));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getName(), "closeButton");

    juce::DocumentWindow window("Preferences", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    look.positionDocumentWindowButtons(window, 0, 0, 300, 30, nullptr, nullptr, close.get(), false);
    // A margin of 2 in a bar 30 high leaves a square of 30 - 2 x 2 = 26. On the right it starts at
    // x = 272, on the left at 2.
    EXPECT_EQ(close->getBounds(), juce::Rectangle<int>(300 - 2 - 26, 2, 26, 26));
    look.positionDocumentWindowButtons(window, 0, 0, 300, 30, nullptr, nullptr, close.get(), true);
    EXPECT_EQ(close->getBounds(), juce::Rectangle<int>(2, 2, 26, 26));
    close->setLookAndFeel(nullptr);
}

TEST(QorsLooks, ACheckBoxFitsItsButton)
{
    auto& look = QorsCheckBoxLookAndFeel::getInstance();
    juce::ToggleButton box("check");
    box.setLookAndFeel(&look);
    box.setToggleState(false, juce::dontSendNotification);
    // Pairs of button height and expected box side: 30 leaves room for the full 19, while 12
    // limits the box to 12.
    for (const auto& [height, side] : {std::pair{30, 19}, {12, 12}})
    {
        box.setSize(100, height);
        juce::Image image(juce::Image::ARGB, 100, height, true);
        {
            juce::Graphics g(image);
            look.drawToggleButton(g, box, false, false);
        }
        int filled = 0;
        // Counts box-coloured pixels down one column through the middle of the box, x = 9 for a
        // side of 19, which measures the box's height.
        for (int y = 0; y < height; ++y)
            filled += image.getPixelAt(side / 2, y) == QorsColours::control ? 1 : 0;
        EXPECT_EQ(filled, side) << height;
    }
    box.setLookAndFeel(nullptr);
}

TEST(QorsLooks, TypefacesComeFromTheRepositoryOrTheTheme)
{
    setQorsTypefaceRepository(nullptr);
    auto fallback = getQorsTypeface("Myriad Pro Semibold");
    ASSERT_NE(fallback, nullptr);
    // The requested name ends in the style, and with no repository set the theme supplies a face
    // of that style.
    EXPECT_EQ(fallback->getStyle(), "Semibold");

    qor::pack::ArchiveWriter writer;
    // The entry is stored under the requested name but holds a face called "Panel", so the name
    // that comes back tells which source was used.
    writer.add("fonts/Myriad Pro Regular.bin", fixtures::serialisedTypeface("Panel"));
    const auto archive = juce::File::createTempFile(".bin");
    const auto block = writer.buildCiphered();
    archive.replaceWithData(block.getData(), block.getSize());

    qx::StuffRepository repository;
    // The repository is given the MD5 of exactly the bytes written to the file, so the block is
    // hashed and not built a second time.
    ASSERT_TRUE(repository.loadArchive(archive, juce::MD5(block).toHexString()));
    setQorsTypefaceRepository(&repository);
    EXPECT_EQ(getQorsTypeface("Myriad Pro Regular")->getName(), "Panel");
    // The fallback works per typeface: a loaded repository without this entry still leaves the
    // theme to answer.
    EXPECT_EQ(getQorsTypeface("Myriad Pro Semibold")->getStyle(), "Semibold"); // not in the archive
    // The repository is a local object and must be detached before it is destroyed, because the
    // setting outlives this test.
    setQorsTypefaceRepository(nullptr);
    archive.deleteFile();
}

TEST(SnowWhiteTheme, CarriesItsThreeTypefaces)
{
    auto& theme = qx::SnowWhiteTheme::getInstance();
    ASSERT_NE(theme.regularTypeface, nullptr);
    ASSERT_NE(theme.semiboldTypeface, nullptr);
    ASSERT_NE(theme.boldTypeface, nullptr);
    EXPECT_EQ(theme.regularTypeface->getName(), "Open Sans");
    EXPECT_EQ(theme.semiboldTypeface->getStyle(), "Semibold");
    EXPECT_EQ(theme.boldTypeface->getStyle(), "Bold");
    EXPECT_FLOAT_EQ(theme.buttonFont.getHeight(), 16.0f);
    // Compares pointers: the title font has to use the theme's own bold face, not another one with
    // the same name.
    EXPECT_EQ(theme.getAlertWindowTitleFont().getTypefacePtr().get(), theme.boldTypeface.get());
    EXPECT_FLOAT_EQ(theme.getAlertWindowTitleFont().getHeight(), 18.0f * 1.1f);
    EXPECT_EQ(&qx::SnowWhiteTheme::getInstance(), &theme);
}

TEST(SnowWhiteTheme, SizesAndEmptyDrawings)
{
    auto& theme = qx::SnowWhiteTheme::getInstance();
    juce::ScrollBar bar(true);
    bar.setSize(22, 200);
    EXPECT_EQ(theme.getScrollbarButtonSize(bar), 21);

    juce::DocumentWindow window("Dialog", juce::Colours::white, 0, false);
    juce::Image image(juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g(image);
        // A bar 1 high and then one 0 wide are too small to draw, so the image has to stay fully
        // transparent.
        theme.drawDocumentWindowTitleBar(window, g, 100, 1, 0, 100, nullptr, false);
        theme.drawDocumentWindowTitleBar(window, g, 0, 20, 0, 0, nullptr, false);
    }
    EXPECT_EQ(image.getPixelAt(50, 0).getAlpha(), 0);

    juce::TextEditor editor;
    editor.setSize(100, 20);
    editor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    {
        juce::Graphics g(image);
        // The same image is used again, which works because the title bars left it empty; a
        // transparent background colour must add nothing either.
        theme.fillTextEditorBackground(g, 100, 20, editor);
    }
    EXPECT_EQ(image.getPixelAt(50, 10).getAlpha(), 0);

    qx::MinimalTextButtonLookAndFeel minimal;
    juce::TextButton button;
    // The font grows with the button but not in proportion: twice the height takes it from 12 to
    // 15, not to 24.
    EXPECT_FLOAT_EQ(minimal.getTextButtonFont(button, 20).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ(minimal.getTextButtonFont(button, 40).getHeight(), 15.0f);
    auto& link = qx::MinimalTextButtonLookAndFeel::getLinkInstance();
    EXPECT_TRUE(link.getTextButtonFont(button, 40).isUnderlined());
    EXPECT_EQ(link.findColour(juce::TextButton::textColourOffId), qx::SnowWhiteTheme::accentColour);
}

TEST(SnowWhiteTheme, DisabledControlsFadeToFortyPerCent)
{
    auto& theme = qx::SnowWhiteTheme::getInstance();
    juce::TextButton button("ok");
    button.setSize(60, 24);
    // Paints on a fresh transparent image each time, so the alpha read back is the button's own
    // opacity.
    const auto centre = [&](bool enabled)
    {
        button.setEnabled(enabled);
        juce::Image image(juce::Image::ARGB, 60, 24, true);
        juce::Graphics g(image);
        theme.drawButtonBackground(g, button, {}, false, false);
        return image.getPixelAt(30, 12);
    };
    const auto enabled = centre(true);
    const auto disabled = centre(false);
    EXPECT_EQ(enabled.getAlpha(), 255);
    EXPECT_NEAR(disabled.getAlpha(), 102, 2); // 0.4 x 255
}

TEST(SnowWhiteTheme, TheMaximiseButtonChangesShapeWhenToggled)
{
    auto& theme = qx::SnowWhiteTheme::getInstance();
    std::unique_ptr<juce::Button> maximise(theme.createDocumentWindowButton(juce::DocumentWindow::maximiseButton));
    ASSERT_NE(maximise, nullptr);
    EXPECT_EQ(maximise->getName(), "maximise");
    maximise->setSize(40, 40);
    const auto plus = fixtures::paintOf(*maximise);
    // The toggle state stands for a maximised window, so the same button must change its drawing
    // without being created again.
    maximise->setToggleState(true, juce::dontSendNotification);
    const auto squares = fixtures::paintOf(*maximise);
    // The plus crosses the centre; the two squares leave it as the inner square's corner region.
    EXPECT_NE(plus.getPixelAt(20, 20), squares.getPixelAt(20, 20));
    // An unknown button type yields null rather than a button without a shape.
    EXPECT_EQ(theme.createDocumentWindowButton(99), nullptr);
}
