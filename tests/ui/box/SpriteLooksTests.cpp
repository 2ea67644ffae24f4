/*
 * Checks the looks that draw knobs, switches and sprites from a Box, mostly by painting the widget
 * into an image and reading its centre pixel. Each archive gives its images distinct colours, so a
 * colour tells which image was drawn. Other tests ask a parent component which child lies under a
 * point, to see the mask at work, or count decoded images to see when a look purges its box.
 * Archive, box, look and widget are declared in that order, so each is destroyed before the one it
 * depends on.
 */
#include "ui/box/SpriteComponent.h"

#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

using fixtures::frameColour;
using qx::box::Box;

namespace
{

// A knob archive of 31 frames, 6 x 6 logical units at scale 2, in a shuffled order.
qor::pack::ArchiveWriter knobArchive()
{
    qor::pack::ArchiveWriter writer;
    for (int n = 0; n < 31; ++n)
    {
        // 7 and 31 have no common factor, so each number from 0 to 30 comes up exactly once, in
        // the order 0, 7, 14, 21, 28, 4 and so on.
        const int number = (n * 7) % 31;
        writer.add(juce::String(number) + "@2x.png", fixtures::png(12, 12, frameColour(number)));
    }
    return writer;
}

juce::Colour centreOf(juce::Component& component)
{
    return fixtures::paintOf(component).getPixelAt(component.getWidth() / 2, component.getHeight() / 2);
}

qx::ProSlider::Options knobOptions(juce::LookAndFeel* look)
{
    qx::ProSlider::Options options;
    options.lookAndFeel = look;
    options.style = juce::Slider::RotaryVerticalDrag;
    return options;
}

} // namespace

TEST(SpriteLooks, AKnobShowsTheFrameOfItsPosition)
{
    const fixtures::ArchiveFile archive(knobArchive());
    Box box(archive.file);
    // The -1 leaves the box unpurged when the look ends; the purge test below covers 0 and a
    // positive value.
    qx::box::KnobLaF look(box, {Box::PreloadFrames::onFirstFrameRequest, false, -1});
    qx::ProSlider knob("knob", knobOptions(&look));
    knob.setSize(6, 6);

    // round(position x 30): 0.49 gives 14.7 + 0.5 = 15.2, frame 15.
    for (const auto& [position, frame] : {std::pair{0.0, 0}, {0.49, 15}, {0.5, 15}, {0.51, 15}, {0.52, 16}, {1.0, 30}})
    {
        // The positions lie around a change of frame: 0.51 gives 15.3 + 0.5 = 15.8, still frame
        // 15, while 0.52 gives 15.6 + 0.5 = 16.1, frame 16. At 1.0 the result is 30, the last
        // frame and not one past it.
        knob.setValue(position, juce::dontSendNotification);
        EXPECT_EQ(centreOf(knob), frameColour(frame)) << position;
    }

    knob.setEnabled(false);
    knob.setValue(0.0, juce::dontSendNotification);
    const auto faded = centreOf(knob);
    // Half of 255 is 127.5, so either rounding is accepted.
    EXPECT_NEAR(faded.getAlpha(), 128, 1) << "a disabled knob draws at half opacity";

    // With a single frame there is nothing to choose: any position must map to index 0.
    EXPECT_EQ(qx::box::KnobLaF::frameIndexFor(0.7, 1), 0);
}

TEST(SpriteLooks, ASwitchShowsItsStateAndFallsBack)
{
    qor::pack::ArchiveWriter writer;
    writer.add("on@1x.png", fixtures::png(4, 4, juce::Colours::green));
    writer.add("off@1x.png", fixtures::png(4, 4, juce::Colours::red));
    // Variants may be joined to the state by an underscore, as here, or by a hyphen, as in
    // "on-pressed"; both must be found.
    writer.add("off_over@1x.png", fixtures::png(4, 4, juce::Colours::orange));
    writer.add("on-pressed@1x.png", fixtures::png(4, 4, juce::Colours::darkgreen));
    writer.add("on_disabled@1x.png", fixtures::png(4, 4, juce::Colours::grey));
    const fixtures::ArchiveFile archive(writer);
    Box box(archive.file);

    qx::box::SwitchLaF onOff(box, 0, {});
    qx::box::SwitchLaF offOn(box, 1, {});
    // 8 is not a known type; its images stay null instead of falling back to those of another
    // type.
    qx::box::SwitchLaF unknown(box, 8, {});

    // Off images of type 0: no pressed variant and no "mid", so the over image serves while pressed.
    const auto& off = onOff.getUntoggledImages();
    EXPECT_EQ(off.normal.getImage().getPixelAt(1, 1), juce::Colours::red);
    EXPECT_EQ(off.over.getImage().getPixelAt(1, 1), juce::Colours::orange);
    EXPECT_EQ(off.pressed.getImage().getPixelAt(1, 1), juce::Colours::orange);
    // A missing disabled image is not replaced by another one. It stays null, which tells the
    // drawing code to fade the normal image, as the end of this test shows.
    EXPECT_TRUE(off.disabled.isNull());
    const auto& on = onOff.getToggledImages();
    EXPECT_EQ(on.over.getImage().getPixelAt(1, 1), juce::Colours::green); // no over: the normal image
    EXPECT_EQ(on.pressed.getImage().getPixelAt(1, 1), juce::Colours::darkgreen);
    EXPECT_EQ(on.disabled.getImage().getPixelAt(1, 1), juce::Colours::grey);
    EXPECT_TRUE(unknown.getToggledImages().normal.isNull());

    qx::RichTextButton::Options options;
    options.clickingTogglesState = true;
    options.lookAndFeel = &offOn;
    qx::RichTextButton button("switch", options);
    button.setSize(4, 4);

    // Set without notification, so only the drawing is tested, not a click.
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(centreOf(button), juce::Colours::red) << "type 1 shows the off image while on";
    button.setToggleState(false, juce::dontSendNotification);
    EXPECT_EQ(centreOf(button), juce::Colours::green);

    button.setLookAndFeel(&onOff);
    button.setEnabled(false);
    button.setToggleState(true, juce::dontSendNotification);
    // Grey at full strength: where a disabled image exists, it is drawn as it is and not faded as
    // well.
    EXPECT_EQ(centreOf(button), juce::Colours::grey);
    button.setToggleState(false, juce::dontSendNotification);
    const auto faded = centreOf(button);
    EXPECT_NEAR(faded.getAlpha(), 128, 1) << "no disabled image: the normal one at half opacity";
    button.setLookAndFeel(nullptr);
}

TEST(SpriteLooks, ClicksLandOnlyOnTheOpaqueMask)
{
    // A scale-2 mask of 4 x 2 logical units. Block (0, 0) holds one opaque pixel, block (1, 0) only half-transparent
    // ones, block (2, 0) nothing, block (3, 1) is opaque.
    auto mask = fixtures::solidImage(8, 4, juce::Colours::transparentBlack);
    // One opaque pixel is enough to make the whole 2 x 2 block, and so the logical unit,
    // clickable. Black here and white below show that only alpha counts.
    mask.setPixelAt(1, 1, juce::Colours::black);
    for (int x = 2; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            mask.setPixelAt(x, y, juce::Colours::black.withAlpha(0.5f));
    mask.clear({6, 2, 2, 2}, juce::Colours::white);

    qor::pack::ArchiveWriter writer;
    writer.add("_hit_test@2x.png", fixtures::png(mask));
    writer.add("on@2x.png", fixtures::png(8, 4, juce::Colours::green));
    writer.add("off@2x.png", fixtures::png(8, 4, juce::Colours::red));
    const fixtures::ArchiveFile archive(writer);
    Box box(archive.file);
    qx::box::SwitchLaF look(box, 0, {});

    qx::RichTextButton::Options options;
    options.lookAndFeel = &look;
    qx::box::WithBoxHitTest<qx::RichTextButton> button("switch", options);
    juce::Component parent;
    parent.setSize(20, 20);
    // getComponentAt finds nothing in an invisible component, so the parent must be made visible
    // although it has no window.
    parent.setVisible(true);
    parent.addAndMakeVisible(button);
    // The look takes only the position from the caller; the size comes from the images, 8 x 4
    // pixels at scale 2.
    button.setBounds(look.getWidgetBounds({10, 10}));
    EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(10, 10, 4, 2));

    // Points are in the parent's coordinates: subtracting the button's corner (10, 10) gives the
    // mask block, so (13, 11) tests block (3, 1). Where the mask refuses a point, the parent
    // behind the button is found.
    EXPECT_EQ(parent.getComponentAt(10, 10), &button);
    EXPECT_EQ(parent.getComponentAt(11, 10), &parent);
    EXPECT_EQ(parent.getComponentAt(12, 10), &parent);
    EXPECT_EQ(parent.getComponentAt(13, 11), &button);
    EXPECT_EQ(parent.getComponentAt(13, 10), &parent);

    // The opaque area spans pixels (1, 1) to (7, 3): logical (0.5, 0.5, 3.5, 1.5), rounded outwards.
    EXPECT_EQ(look.getOpaqueBounds(button), juce::Rectangle<int>(10, 10, 4, 2));

    // A widget with a plain look is hit everywhere.
    button.setLookAndFeel(nullptr);
    // The same point fell through to the parent while the mask applied.
    EXPECT_EQ(parent.getComponentAt(11, 10), &button);
}

TEST(SpriteLooks, AMaskWithoutAScaleIsReadPixelForPixel)
{
    auto mask = fixtures::solidImage(4, 4, juce::Colours::transparentBlack);
    mask.setPixelAt(2, 1, juce::Colours::white);
    qor::pack::ArchiveWriter writer;
    // Without an "@" suffix one pixel is one logical unit, so the single opaque pixel gives a hit
    // at exactly (2, 1) and opaque bounds of 1 x 1.
    writer.add("_hit_test.png", fixtures::png(mask));
    writer.add("0.png", fixtures::png(4, 4, juce::Colours::white));
    const fixtures::ArchiveFile archive(writer);
    Box box(archive.file);

    EXPECT_TRUE(qx::box::hitTestBox(box, 2, 1));
    EXPECT_FALSE(qx::box::hitTestBox(box, 1, 1));
    EXPECT_EQ(box.getOpaqueBounds(), juce::Rectangle<int>(2, 1, 1, 1));
}

TEST(SpriteLooks, ASpriteComponentShowsItsFrame)
{
    qor::pack::ArchiveWriter writer;
    for (int n = 0; n < 3; ++n)
        writer.add(juce::String(n) + "@1x.png", fixtures::png(5, 3, frameColour(n)));
    writer.add("_hit_test@1x.png", fixtures::png(5, 3, juce::Colours::white));
    const fixtures::ArchiveFile archive(writer);
    Box box(archive.file);

    qx::box::SpriteComponent led(box, {});
    // Nobody sets a size here: the component takes it from the box's 5 x 3 images.
    EXPECT_EQ(led.getBounds(), juce::Rectangle<int>(0, 0, 5, 3));
    EXPECT_EQ(centreOf(led), frameColour(0));
    led.setFrame(2);
    EXPECT_EQ(centreOf(led), frameColour(2));
    for (const int outside : {3, -1})
    {
        // 3 is one past the last frame. A number outside the range is ignored, not clamped, or -1
        // would have led to frame 0.
        led.setFrame(outside);
        EXPECT_EQ(led.getFrame(), 2) << outside;
    }
}

TEST(SpriteLooks, ALookPurgesItsBoxAsAsked)
{
    const fixtures::ArchiveFile archive(knobArchive());
    Box box(archive.file);
    {
        qx::box::KnobLaF keeps(box, {Box::PreloadFrames::onFirstFrameRequest, false, -1});
        // The result is not kept, so the box alone holds the image and a purge is free to drop it.
        // This archive has no mask, so the count can fall to 0.
        box.getFrame(3);
    }
    EXPECT_EQ(box.getNumDecodedImages(), 1);
    {
        qx::box::KnobLaF purges(box, {Box::PreloadFrames::onFirstFrameRequest, false, 0});
    }
    // With 0 the purge happens within the look's destructor, before the next statement runs.
    EXPECT_EQ(box.getNumDecodedImages(), 0);

    box.getFrame(4);
    {
        qx::box::KnobLaF later(box, {Box::PreloadFrames::onFirstFrameRequest, false, 1});
    }
    // With a positive value the look only starts the timer on its way out. The timer belongs to
    // the box, so it outlives the look, and the image stays until it fires.
    EXPECT_TRUE(box.getPurgeTimer().isTimerRunning());
    EXPECT_EQ(box.getNumDecodedImages(), 1);
    // Timer callbacks arrive through the message loop, so a plain sleep would never see the purge.
    ASSERT_TRUE(fixtures::pumpUntil([&] { return box.getNumDecodedImages() == 0; }, 3000));
    EXPECT_FALSE(box.getPurgeTimer().isTimerRunning());
}

// Boxes and looks kept in function-local statics, as the editor keeps them, must end cleanly at exit.
TEST(SpriteLooks, StaticBoxesAndLooksLiveUntilExit)
{
    // Function-local statics are destroyed in reverse order of construction, so the looks go
    // first, then the box, then the file. That happens after main has returned, when main's JUCE
    // initialiser is already gone, so the destructors must manage without a running message loop.
    static const fixtures::ArchiveFile archive(knobArchive());
    static Box box(archive.file);
    static qx::box::KnobLaF look(box, {Box::PreloadFrames::onFirstFrameRequest, true, 5});
    static qx::box::SwitchLaF switchLook(box, 0, {});
    EXPECT_EQ(box.getFrame(0).getImage().getPixelAt(0, 0), frameColour(0));
}
