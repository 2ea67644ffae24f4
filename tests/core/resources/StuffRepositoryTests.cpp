/*
 * Checks what a StuffRepository offers after loading a ciphered archive. Each test fills an
 * ArchiveWriter, lets ArchiveFile put the built bytes into a temporary file, and passes that file
 * with the returned MD5 text to loadArchive before looking entries up. Keys come from the entry's
 * path without its extension, so vector/trash.svg is found as /vector/trash. Where the image scale
 * matters, useDisplayScale is called before loadArchive.
 */
#include "core/resources/StuffRepository.h"

#include "ArchiveWriter.h"
#include "support/JuceFixtures.h"

#include <gtest/gtest.h>

namespace
{

// Fills the whole picture with one colour, so a single pixel is enough to tell which source image
// the repository kept. PNG is lossless, so an opaque colour can be compared exactly after
// decoding.
juce::MemoryBlock pngOf(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

// Owns one temporary file for the length of a test. createTempFile only picks an unused name; the
// file comes into being in write and goes with this object, so the object has to outlive the
// loading.
struct ArchiveFile
{
    juce::File file = juce::File::createTempFile(".bin");
    ~ArchiveFile() { file.deleteFile(); }

    // Returns the digest of the ciphered block, the same bytes that go to disk, and not of the
    // entries before ciphering.
    juce::String write(const qor::pack::ArchiveWriter& writer)
    {
        const auto block = writer.buildCiphered();
        file.replaceWithData(block.getData(), block.getSize());
        return juce::MD5(block).toHexString();
    }
};

// Samples away from the edges, where resampling can blend a pixel with its surroundings. For a 4
// by 4 image this reads pixel (2, 2).
juce::Colour centreColour(const qx::ScaledImage& image)
{
    return image.getImage().getPixelAt(image.getImage().getWidth() / 2, image.getImage().getHeight() / 2);
}

} // namespace

TEST(StuffRepository, RejectsAMissingFileOrAChangedByte)
{
    qor::pack::ArchiveWriter writer;
    writer.add("vector/trash.svg", juce::String("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"2\" "
                                                "height=\"2\"/></svg>"));
    ArchiveFile archive;
    const auto md5 = archive.write(writer);

    qx::StuffRepository missing;
    // The digest is the right one here, so the absent file is the only reason for the refusal.
    EXPECT_FALSE(missing.loadArchive(archive.file.getSiblingFile("absent.bin"), md5));

    juce::MemoryBlock bytes;
    archive.file.loadFileAsData(bytes);
    // Flipping one bit in the middle keeps the file's length, so only the changed content can give
    // the damage away.
    static_cast<char*>(bytes.getData())[bytes.getSize() / 2] ^= 1;
    ArchiveFile damaged;
    damaged.file.replaceWithData(bytes.getData(), bytes.getSize());
    qx::StuffRepository rejected;
    EXPECT_FALSE(rejected.loadArchive(damaged.file, md5));
    // After a refused load the entry must not be reachable either.
    EXPECT_EQ(rejected.getDrawable("/vector/trash"), nullptr);

    qx::StuffRepository accepted;
    // JUCE writes the digest in lower case; upper case must be accepted as the same value.
    EXPECT_TRUE(accepted.loadArchive(archive.file, md5.toUpperCase()));
    EXPECT_NE(accepted.getDrawable("/vector/trash"), nullptr);
    // An SVG entry can be had both as a drawable and as parsed XML, under one key.
    EXPECT_NE(accepted.getXml("/vector/trash"), nullptr);
    EXPECT_EQ(accepted.getDrawable("vector/trash"), nullptr); // exact keys only
}

TEST(StuffRepository, StoresTheVariantForTheDisplayScale)
{
    const auto red = juce::Colours::red, green = juce::Colours::green, blue = juce::Colours::blue;

    // One display scale with one archive order, and the variant that should be kept for it.
    struct Case
    {
        double displayScale;
        bool twoFirst;
        juce::Colour expected;
        // Width in real pixels, which is the logical width of 2 times expectedScale.
        int expectedPixels;
        int expectedScale;
    };
    const Case cases[] = {
        {2.0, false, green, 4, 2},
        {1.0, false, red, 2, 1},
        // Neither variant matches 1.5: the later one in the archive wins and is resampled to scale 2.
        {1.5, false, green, 4, 2},
        {1.5, true, red, 4, 2},
        // A scale that only differs from 2 beyond single precision still counts as 2.
        {2.0000001, true, green, 4, 2},
    };
    for (const auto& c : cases)
    {
        qor::pack::ArchiveWriter writer;
        // The order of the two variants only decides the outcome when neither fits the display, as
        // in the 1.5 cases.
        if (c.twoFirst)
            writer.add("images/knob@2x.png", pngOf(4, 4, green));
        writer.add("images/knob@1x.png", pngOf(2, 2, red));
        if (!c.twoFirst)
            writer.add("images/knob@2x.png", pngOf(4, 4, green));
        // Comes last and has its own colour and size: blue would show up if the plain image could
        // replace a suffixed variant.
        writer.add("images/knob.png", pngOf(3, 3, blue));
        ArchiveFile archive;
        const auto md5 = archive.write(writer);

        qx::StuffRepository repository;
        repository.useDisplayScale(c.displayScale);
        ASSERT_TRUE(repository.loadArchive(archive.file, md5));
        ASSERT_TRUE(repository.hasImage("knob"));
        // The short name used with hasImage and the full key used here both reach this image.
        const auto& image = repository.getImage("/images/knob");
        EXPECT_EQ(centreColour(image), c.expected) << c.displayScale;
        // With scale 1.5 and the 1x picture last, the red 2 pixel image is enlarged to 4 pixels
        // and marked as scale 2, so its logical width is still 4 / 2 = 2.
        EXPECT_EQ(image.getImage().getWidth(), c.expectedPixels) << c.displayScale;
        EXPECT_EQ(image.getScale(), c.expectedScale) << c.displayScale;
        EXPECT_EQ(image.getWidth(), 2) << c.displayScale; // the logical size never changes
    }

    // Without any suffixed variant the plain image is stored at the display's scale.
    qor::pack::ArchiveWriter writer;
    writer.add("images/plain.png", pngOf(3, 3, blue));
    ArchiveFile archive;
    const auto md5 = archive.write(writer);
    qx::StuffRepository repository;
    repository.useDisplayScale(1.0);
    ASSERT_TRUE(repository.loadArchive(archive.file, md5));
    EXPECT_EQ(centreColour(repository.getImage("plain")), blue);
}

TEST(StuffRepository, ReadsPointsAndRectanglesUnderTheirFolder)
{
    qor::pack::ArchiveWriter writer;
    // Covers a comment line, spaces around name and numbers, a trailing comment, a blank line, a
    // line without a colon and a value that starts with a letter.
    writer.add("ui/points.txt", juce::String("# placement\n  knob :  12 , -3   # the main knob\n\nbad\n"
                                             "meter: x7, 5\n"));
    writer.add("rectangles.txt", juce::String("panel: 1, 2, 3\nfull: 1,2,3,4,5\nknob: 9, 9, 9, 9\n"
                                              "knob: 8, 8, 8, 8\n"));
    ArchiveFile archive;
    const auto md5 = archive.write(writer);

    qx::StuffRepository repository;
    ASSERT_TRUE(repository.loadArchive(archive.file, md5));
    // The folder of the text file becomes the front of the key: knob in ui/points.txt is /ui/knob,
    // while panel in the top-level rectangles.txt is just /panel.
    EXPECT_EQ(repository.getPoint("/ui/knob"), juce::Point<int>(12, -3));
    EXPECT_EQ(repository.getPoint("/ui/meter"), juce::Point<int>(0, 5)); // no digits gives 0
    // A line without a colon gives the same zero point as a name that was never defined.
    EXPECT_EQ(repository.getPoint("/ui/bad"), juce::Point<int>(0, 0));
    // A missing fourth number counts as 0, and in the next check a fifth one is dropped.
    EXPECT_EQ(repository.getRectangle("/panel"), juce::Rectangle<int>(1, 2, 3, 0));
    EXPECT_EQ(repository.getRectangle("/full"), juce::Rectangle<int>(1, 2, 3, 4));
    EXPECT_EQ(repository.getRectangle("/knob"), juce::Rectangle<int>(8, 8, 8, 8)); // a repeated name replaces
}

TEST(StuffRepository, FontsByNameAndBadDataGivesNoTypeface)
{
    qor::pack::ArchiveWriter writer;
    writer.add("fonts/Panel Regular.bin", fixtures::serialisedTypeface("Panel Regular"));
    writer.add("fonts/Broken.ttf", juce::String("this is no font at all, just some text"));
    writer.add("fonts/Broken2.bin", juce::String("neither is this"));
    writer.add("fonts/readme.txt", juce::String("ignored"));
    writer.add("fonts/.hidden.ttf", juce::String("skipped"));
    // A bare folder entry without data must not make the load fail.
    writer.add("folder/", juce::MemoryBlock());
    ArchiveFile archive;
    const auto md5 = archive.write(writer);

    qx::StuffRepository repository;
    ASSERT_TRUE(repository.loadArchive(archive.file, md5));
    const auto& byName = repository.getFont("Panel Regular");
    ASSERT_NE(byName, nullptr);
    // Comparing the pointers shows that the short name and the full key share one typeface object
    // instead of creating two.
    EXPECT_EQ(byName.get(), repository.getFont("/fonts/Panel Regular").get());
    EXPECT_EQ(byName->getName(), "Panel Regular");
    // Font data that cannot be read leaves this name without a typeface, but the archive as a
    // whole still loads.
    EXPECT_EQ(repository.getFont("Broken"), nullptr);
    EXPECT_EQ(repository.getFont("Broken2"), nullptr);
    EXPECT_EQ(repository.getFont("readme"), nullptr);
    EXPECT_EQ(repository.getFont("Missing"), nullptr);
}

TEST(StuffRepository, SkipsWhatDoesNotDecode)
{
    qor::pack::ArchiveWriter writer;
    // The suffix fits the display scale of 1 set below, so this entry would win over the plain one
    // if it could be decoded.
    writer.add("images/broken@1x.png", juce::String("not a png"));
    writer.add("images/broken.png", pngOf(2, 2, juce::Colours::white));
    writer.add("data/settings.xml", juce::String("<settings a=\"1\"/>"));
    writer.add("data/settings.xml", juce::String("<settings a=\"2\"/>")); // replaces the first, which is freed
    writer.add("data/bad.xml", juce::String("plain words, no markup"));
    writer.add("vector/bad.svg", juce::String("<<<"));
    ArchiveFile archive;
    const auto md5 = archive.write(writer);

    qx::StuffRepository repository;
    repository.useDisplayScale(1.0);
    ASSERT_TRUE(repository.loadArchive(archive.file, md5));
    // The undecodable variant is skipped, so the plain one takes the key.
    EXPECT_EQ(centreColour(repository.getImage("broken")), juce::Colours::white);
    // Guards the next line, which dereferences the result.
    ASSERT_NE(repository.getXml("/data/settings"), nullptr);
    EXPECT_EQ(repository.getXml("/data/settings")->getIntAttribute("a"), 2);
    EXPECT_EQ(repository.getXml("/data/bad"), nullptr);
    EXPECT_EQ(repository.getDrawable("/vector/bad"), nullptr);
}
