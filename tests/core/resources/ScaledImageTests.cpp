#include "core/resources/ScaledImage.h"

#include "support/AddressSpace.h"
#include "support/JuceFixtures.h"

#include <gtest/gtest.h>

#include <new>

TEST(ScaledImage, LogicalBoundsDivideByTheScale)
{
    const qx::ScaledImage image(juce::Image(juce::Image::ARGB, 101, 40, true), 2);
    EXPECT_EQ(image.getFloatBounds(), juce::Rectangle<float>(0.0f, 0.0f, 50.5f, 20.0f));
    EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 50, 20));
    EXPECT_FLOAT_EQ(image.getFloatHeight(), 20.0f);
    EXPECT_FALSE(image.hasIntegralSize());
    EXPECT_TRUE(qx::ScaledImage(juce::Image(juce::Image::ARGB, 100, 40, true), 2).hasIntegralSize());
}

TEST(ScaledImage, AnEmptyImageHasNoSizeAndDrawsNothing)
{
    const qx::ScaledImage empty;
    EXPECT_EQ(empty.getBounds(), juce::Rectangle<int>());
    EXPECT_EQ(empty.getWidth(), 0);
    // A decoded image with no scale must not divide by zero either.
    const qx::ScaledImage unscaled(juce::Image(juce::Image::ARGB, 4, 4, true), 0);
    EXPECT_EQ(unscaled.getBounds(), juce::Rectangle<int>());

    juce::Image canvas(juce::Image::ARGB, 4, 4, true);
    juce::Graphics g(canvas);
    empty.drawAt(g, 0, 0);
    unscaled.drawAt(g, 0, 0);
    EXPECT_EQ(canvas.getPixelAt(0, 0).getAlpha(), 0);
}

TEST(ScaledImage, ScaleComesFromTheNameSuffix)
{
    const std::pair<const char*, int> cases[] = {
        {"knob@2x.png", 2}, {"knob@1x.png", 1}, {"knob@3x.png", 3}, {"knob@3X.png", 0},   {"knob@12x.png", 0},
        {"knob.png", 0},    {"a@b@2x.png", 2},  {"@2x.png", 2},     {"17@2x.png.rc4", 2},
    };
    for (const auto& [name, scale] : cases)
        EXPECT_EQ(qx::ScaledImage::scaleFromName(name), scale) << name;
}

TEST(ScaledImage, DrawAtPlacesEachPixelHalfAUnitWide)
{
    // A 4 x 2 pixel image at scale 2 drawn at (10, 5) on a scale-2 canvas covers pixels 20..23 x 10..11.
    juce::Image source(juce::Image::ARGB, 4, 2, true);
    source.clear(source.getBounds(), juce::Colours::red);
    source.setPixelAt(0, 0, juce::Colours::blue);
    const qx::ScaledImage image(source, 2);

    juce::Image canvas(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(canvas);
        g.addTransform(juce::AffineTransform::scale(2.0f)); // a display of density 2
        image.drawAt(g, 10, 5);
    }
    EXPECT_EQ(canvas.getPixelAt(20, 10), juce::Colours::blue);
    EXPECT_EQ(canvas.getPixelAt(21, 10), juce::Colours::red);
    EXPECT_EQ(canvas.getPixelAt(23, 11), juce::Colours::red);
    EXPECT_EQ(canvas.getPixelAt(24, 11).getAlpha(), 0);
    EXPECT_EQ(canvas.getPixelAt(19, 10).getAlpha(), 0);
}

TEST(ScaledImage, DrawCopiesALogicalSourceRectangle)
{
    juce::Image source(juce::Image::ARGB, 8, 8, true);
    source.clear({4, 4, 4, 4}, juce::Colours::green);
    const qx::ScaledImage image(source, 2);

    juce::Image canvas(juce::Image::ARGB, 8, 8, true);
    {
        juce::Graphics g(canvas);
        image.draw(g, {0, 0, 2, 2}, {2, 2, 2, 2}); // the green quarter into the top-left logical square
    }
    EXPECT_EQ(canvas.getPixelAt(0, 0), juce::Colours::green);
    EXPECT_EQ(canvas.getPixelAt(1, 1), juce::Colours::green);
    EXPECT_EQ(canvas.getPixelAt(2, 2).getAlpha(), 0);
}

TEST(OpaqueBounds, CountOnlyFullyOpaquePixels)
{
    juce::Image image(juce::Image::ARGB, 12, 8, true);
    EXPECT_EQ(qx::findOpaqueBounds(image), juce::Rectangle<int>());
    image.setPixelAt(2, 2, juce::Colours::white.withAlpha(uint8_t(254)));
    EXPECT_EQ(qx::findOpaqueBounds(image), juce::Rectangle<int>());
    image.setPixelAt(7, 3, juce::Colours::white);
    EXPECT_EQ(qx::findOpaqueBounds(image), juce::Rectangle<int>(7, 3, 1, 1));
    image.setPixelAt(1, 6, juce::Colours::black);
    EXPECT_EQ(qx::findOpaqueBounds(image), juce::Rectangle<int>(1, 3, 7, 4));
    EXPECT_EQ(qx::findOpaqueBounds(juce::Image()), juce::Rectangle<int>());
}

// The image reader asks for all of an image's memory before it reads its pixels, and wrote through the null
// pointers it got when there was none: the process died where the program could have gone on.
TEST(ScaledImage, APngThatFindsNoMemoryThrowsAndOneThatFitsIsDecoded)
{
    if (!qor::test::ScopedAddressSpace::canFailAllocations())
        GTEST_SKIP() << "the sanitizers' allocator ends the process when memory runs out";
    // 4000 x 4000 pixels: 64 MB in the file's form and as many again as an image.
    const auto large = fixtures::transparentPngOfSize(4000, 4000);
    juce::MemoryOutputStream small;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(juce::Image(juce::Image::ARGB, 8, 8, true), small));

    {
        const qor::test::ScopedAddressSpace limit(16 << 20);
        ASSERT_TRUE(limit.isHeld());
        juce::MemoryInputStream stream(large, false);
        EXPECT_THROW(qx::ScaledImage(stream, 1), std::bad_alloc);
        juce::MemoryInputStream fits(small.getData(), small.getDataSize(), false);
        EXPECT_EQ(qx::ScaledImage(fits, 1).getImage().getWidth(), 8);
    }
    // The file itself is sound: with the room it is read whole.
    juce::MemoryInputStream stream(large, false);
    EXPECT_EQ(qx::ScaledImage(stream, 1).getImage().getBounds(), juce::Rectangle<int>(0, 0, 4000, 4000));
}

// A header that the PNG library refuses is a broken file, which is a null image: not a lack of memory, and not the
// end of the process (the toolkit's reader dies on the refusal). A side of a million pixels is the last it takes.
TEST(ScaledImage, APngOfASizeTheReaderRefusesIsNullAndTheLargestItTakesIsRead)
{
    for (const auto& [width, height] : {std::pair{0u, 4u}, {4u, 0u}, {1000001u, 1u}, {1u, 1000001u}})
    {
        const auto refused = fixtures::transparentPngOfSize(width, height);
        juce::MemoryInputStream stream(refused, false);
        qx::ScaledImage decoded(juce::Image(juce::Image::ARGB, 1, 1, true), 1);
        EXPECT_NO_THROW(decoded = qx::ScaledImage(stream, 1)) << width << " x " << height;
        EXPECT_TRUE(decoded.isNull()) << width << " x " << height;
    }
    const auto widest = fixtures::transparentPngOfSize(1000000, 1);
    juce::MemoryInputStream stream(widest, false);
    EXPECT_EQ(qx::ScaledImage(stream, 1).getImage().getBounds(), juce::Rectangle<int>(0, 0, 1000000, 1));
}
