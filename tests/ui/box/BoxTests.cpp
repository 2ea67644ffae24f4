/*
 * Writes small archives to temporary files, opens them as a Box and checks what it hands out:
 * frames by position, images and typefaces by name. Much of it rests on getNumDecodedImages(),
 * which shows when decoding happens, what purge() releases and how far the preload thread has
 * come. The threaded tests poll that count, since the frames are decoded in the background.
 */
#include "ui/box/Box.h"

#include "embedded/ThemeFonts.h"
#include "support/AddressSpace.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

using fixtures::frameColour;
using qx::box::Box;

namespace
{

// Frames 1, 0, 10 and a broken 5 out of order, 10 ciphered, with a mask and a still image.
qor::pack::ArchiveWriter mixedArchive()
{
    // The number in a name makes an entry a frame, even when its bytes do not decode. Positions 0
    // to 3 therefore stand for the numbers 0, 1, 5 and 10; sorted as text, 10 would come before 5.
    // The named images and the text file take no position.
    qor::pack::ArchiveWriter writer;
    writer.add("1@1x.png", fixtures::png(4, 4, frameColour(1)));
    writer.add("0@1x.png", fixtures::png(4, 4, frameColour(0)));
    writer.addCiphered("10@1x.png", fixtures::png(4, 4, frameColour(10)));
    writer.add("5@1x.png", juce::String("these bytes are no png"));
    writer.add("_hit_test@1x.png", fixtures::png(4, 4, juce::Colours::white));
    writer.add("on@2x.png", fixtures::png(8, 6, juce::Colours::green));
    writer.add("notes.txt", juce::String("ignored"));
    return writer;
}

juce::Colour colourOf(const qx::ScaledImage& image)
{
    // The images compared here are of one colour and at least 2 x 2 pixels, so (1, 1) lies inside
    // each. A null image gives transparent black, which matches none of the expected colours.
    return image.getImage().getPixelAt(1, 1);
}

} // namespace

TEST(Box, FramesInNumberOrderWhateverTheArchiveOrder)
{
    const fixtures::ArchiveFile archive(mixedArchive());
    Box box(archive.file);

    ASSERT_EQ(box.getNumFrames(), 4); // 0, 1, 5, 10
    EXPECT_EQ(colourOf(box.getFrame(0)), frameColour(0));
    EXPECT_EQ(colourOf(box.getFrame(1)), frameColour(1));
    EXPECT_TRUE(box.getFrame(2).isNull());                 // the broken png decodes to nothing, without harm
    EXPECT_EQ(colourOf(box.getFrame(3)), frameColour(10)); // deciphered on reading
    EXPECT_EQ(box.getFrame(3).getImage().getProperties()->getWithDefault(Box::fileNameProperty, {}).toString(),
              "10@1x.png");

    EXPECT_TRUE(box.getFrame(-1).isNull());
    EXPECT_TRUE(box.getFrame(4).isNull());
    EXPECT_TRUE(box.getImage("missing").isNull());

    const auto& on = box.getImage("on");
    EXPECT_EQ(on.getScale(), 2);
    // Bounds are in logical units: 8 x 6 pixels at scale 2 give 4 x 3.
    EXPECT_EQ(on.getBounds(), juce::Rectangle<int>(0, 0, 4, 3));
    EXPECT_EQ(box.getHitTestImage().getWidth(), 4);
}

TEST(Box, KeysAndTheLaterEntryOfAKey)
{
    qor::pack::ArchiveWriter writer;
    writer.add("@1x.png", fixtures::png(2, 2, frameColour(0)));
    writer.add("3@1x.png", fixtures::png(2, 2, juce::Colours::red));
    // Ciphering does not make a different key: this entry has the same name as the red one and
    // replaces it, both as a frame and as a named image.
    writer.addCiphered("3@1x.png", fixtures::png(2, 2, frameColour(3)));
    const fixtures::ArchiveFile archive(writer);
    Box box(archive.file);

    // Three entries but two keys. Positions have no gaps, so number 3 sits at position 1.
    ASSERT_EQ(box.getNumFrames(), 2);
    EXPECT_EQ(colourOf(box.getFrame(0)), frameColour(0)); // a bare "@" name is frame 0
    EXPECT_EQ(colourOf(box.getFrame(1)), frameColour(3)); // the later entry wins the number
    EXPECT_EQ(colourOf(box.getImage("3")), frameColour(3));
}

TEST(Box, PurgeDropsOnlyImagesNobodyHolds)
{
    const fixtures::ArchiveFile archive(mixedArchive());
    Box box(archive.file);
    EXPECT_EQ(box.getNumDecodedImages(), 1); // the mask, which the box itself holds

    // A copy, not a reference: it shares the pixels with the box's own image, and that is what
    // marks frame 0 as in use when purge() runs.
    const qx::ScaledImage held = box.getFrame(0);
    for (int i = 1; i < box.getNumFrames(); ++i)
        box.getFrame(i);
    box.getImage("on");
    // The mask, four frames and "on". The broken frame counts too, as its null result is
    // remembered like an image.
    EXPECT_EQ(box.getNumDecodedImages(), 6);

    box.purge();
    // The remembered null of the broken frame goes as well; asking for it below simply fails to
    // decode again.
    EXPECT_EQ(box.getNumDecodedImages(), 2);              // frame 0 (held here) and the mask
    EXPECT_EQ(colourOf(box.getFrame(1)), frameColour(1)); // decoded again on request
    EXPECT_TRUE(box.getFrame(2).isNull());
}

// Frames are decoded in paint calls and on the preload thread, where nothing may escape.
TEST(Box, AFrameThatFindsNoMemoryIsNullAndCountedAndTheOthersAreDecoded)
{
    if (!qor::test::ScopedAddressSpace::canFailAllocations())
        GTEST_SKIP() << "the sanitizers' allocator ends the process when memory runs out";
    qor::pack::ArchiveWriter writer;
    // Decoded, 4000 x 4000 pixels of 4 bytes need 64,000,000 bytes, far above the 16,777,216 set
    // as the limit below. The zero pixels deflate to very little, so writing and opening the
    // archive stay cheap.
    writer.add("0@1x.png", fixtures::transparentPngOfSize(4000, 4000));
    writer.add("1@1x.png", fixtures::png(4, 4, frameColour(1)));
    const fixtures::ArchiveFile archive(writer);
    Box box(archive.file);
    // The archive is opened before the limit applies, so only the decoding can run short.
    ASSERT_EQ(box.getNumFrames(), 2);

    // The counter is static and shared by all boxes in the process, so only its increase is
    // tested.
    const int lostBefore = Box::getFramesLostForMemory();
    {
        const qor::test::ScopedAddressSpace limit(16 << 20);
        ASSERT_TRUE(limit.isHeld());
        EXPECT_TRUE(box.getFrame(0).isNull());
        // The failed frame must not spoil the next one: 4 x 4 pixels still fit under the same
        // limit.
        EXPECT_EQ(colourOf(box.getFrame(1)), frameColour(1));
    }
    EXPECT_EQ(Box::getFramesLostForMemory(), lostBefore + 1);
}

TEST(Box, MissingArchiveGivesAnEmptyBox)
{
    // An empty path and a path to a file that does not exist must behave alike. Preloading and
    // purging have nothing to work on, and the box must still end normally at the close of each
    // pass.
    for (const auto& file : {juce::File(), juce::File::getCurrentWorkingDirectory().getChildFile("absent.box")})
    {
        Box box(file);
        EXPECT_EQ(box.getNumFrames(), 0);
        EXPECT_TRUE(box.getImage("on").isNull());
        EXPECT_TRUE(box.getHitTestImage().isNull());
        EXPECT_EQ(box.getTypeface("any"), nullptr);
        box.preloadFrames(Box::PreloadFrames::immediately);
        box.purge();
    }
}

TEST(Box, TypefacesFirstEntryWinsAndBadDataGivesNone)
{
    const auto serialised = fixtures::serialisedTypeface("Serialised");

    qor::pack::ArchiveWriter writer;
    // Two entries share the key "Panel", and the first one is used, whereas among frames of one
    // number the later entry wins. The second entry's bytes are sound, since "Other" carries the
    // same ones and decodes.
    writer.add("Panel.ttf", juce::MemoryBlock(qx::fonts::regular, qx::fonts::regularSize));
    writer.add("Panel.typeface", serialised);
    writer.add("Other.typeface", serialised);
    writer.addCiphered("Hidden.ttf", juce::MemoryBlock(qx::fonts::bold, qx::fonts::boldSize));
    writer.add("Broken.ttf", juce::String("no font here"));
    const fixtures::ArchiveFile archive(writer);
    Box box(archive.file);

    ASSERT_NE(box.getTypeface("Panel"), nullptr);
    EXPECT_EQ(box.getTypeface("Panel")->getName(), "Open Sans");
    EXPECT_EQ(box.getTypeface("Other")->getName(), "Serialised");
    ASSERT_NE(box.getTypeface("Hidden"), nullptr);
    EXPECT_EQ(box.getTypeface("Hidden")->getStyle(), "Bold");
    EXPECT_EQ(box.getTypeface("Broken"), nullptr);
    // Equal pointers show that both calls return the same object and the data is not parsed again.
    EXPECT_EQ(box.getTypeface("Panel").get(), box.getTypeface("Panel").get()); // decoded once

    // A name without an entry and an entry that does not decode both end in the default typeface,
    // at the height asked for.
    const auto fallback = box.getFont("Missing", 13.0f);
    EXPECT_FLOAT_EQ(fallback.getHeight(), 13.0f);
    EXPECT_EQ(fallback.getTypefaceName(), juce::Font(13.0f).getTypefaceName());
    EXPECT_EQ(box.getFont("Broken", 12.0f).getTypefaceName(), juce::Font(12.0f).getTypefaceName());
    EXPECT_EQ(box.getFont("Panel", 20.0f).getTypefacePtr()->getName(), "Open Sans");
}

TEST(BoxPreloadThreaded, ImmediatePreloadDecodesEveryFrame)
{
    const fixtures::ArchiveFile archive(mixedArchive());
    Box box(archive.file);
    box.preloadFrames(Box::PreloadFrames::immediately);
    // Five are the mask and the four frames, the broken one included. "on" has no number, so the
    // preload leaves it alone.
    ASSERT_TRUE(fixtures::pumpUntil([&] { return box.getNumDecodedImages() == 5; }));
    EXPECT_EQ(colourOf(box.getFrame(3)), frameColour(10));
}

TEST(BoxPreloadThreaded, AWaitingPreloadStartsAtTheFirstFrameRequest)
{
    const fixtures::ArchiveFile archive(mixedArchive());
    Box box(archive.file);
    box.preloadFrames(Box::PreloadFrames::onFirstFrameRequest);
    // The pause gives a thread that wrongly started early time to show itself in the count.
    juce::Thread::sleep(50);
    EXPECT_EQ(box.getNumDecodedImages(), 1); // only the mask: the thread waits

    box.getFrame(-1); // out of range: no wake-up
    juce::Thread::sleep(50);
    EXPECT_EQ(box.getNumDecodedImages(), 1);

    box.getFrame(1);
    // One valid request is enough: the thread then decodes the remaining frames without being
    // asked for them.
    ASSERT_TRUE(fixtures::pumpUntil([&] { return box.getNumDecodedImages() == 5; }));
}

TEST(BoxPreloadThreaded, AWaitingPreloadEndsAtOnceWithItsBox)
{
    const fixtures::ArchiveFile archive(mixedArchive());
    // Held by pointer so that the destructor can be run, and timed, at a chosen point.
    auto box = std::make_unique<Box>(archive.file);
    box->preloadFrames(Box::PreloadFrames::onFirstFrameRequest);
    box->preloadFrames(Box::PreloadFrames::immediately); // later calls change nothing
    juce::Thread::sleep(20);
    // Had the second call taken effect, frames would have been decoded by now and the count would
    // be above 1.
    EXPECT_EQ(box->getNumDecodedImages(), 1);

    // The stop request wakes the thread; had it slept on, the box would wait the full second and then kill it.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    box.reset();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - before, 900.0);
}
