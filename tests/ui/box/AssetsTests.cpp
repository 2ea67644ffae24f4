/*
 * Checks how asset records become paths below one folder, and how a record's size and MD5 digest
 * are compared with the file on disk. assetsFolder() sets that folder on its first call, so each
 * test calls it before anything else and passes in whatever order the tests run.
 */
#include "ui/box/Assets.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

namespace
{

// The assets folder is set once per process, so every test here shares this one.
const juce::File& assetsFolder()
{
    static const juce::File folder = []
    {
        auto f = juce::File::createTempFile("assets");
        // createTempFile only picks an unused name, so the folder has to be made before files can
        // go into it.
        f.createDirectory();
        qx::box::setAssetsDirectory(f);
        return f;
    }();
    return folder;
}

std::string md5Of(const juce::String& text)
{
    return juce::MD5(text.toUTF8()).toHexString().toStdString();
}

} // namespace

TEST(Assets, TheFirstFolderStays)
{
    const auto& folder = assetsFolder();
    // A folder is already set here, so this call must change nothing.
    qx::box::setAssetsDirectory(folder.getSiblingFile("elsewhere"));
    EXPECT_EQ(qx::box::getAssetsDirectory(), folder);
    qx::box::setAssetsDirectory(folder);
    EXPECT_EQ(qx::box::getAssetsDirectory(), folder);
}

TEST(Assets, PathsAreJoinedAsFolders)
{
    const auto& folder = assetsFolder();
    // Only the name matters for the path. The slash must separate folders, and the plus sign must
    // come through unchanged.
    const GuiAssetRecord record{"knobs/big+small.box", 0, ""};
    EXPECT_EQ(qx::box::getAssetFilePath(&record), folder.getChildFile("knobs").getChildFile("big+small.box"));
    EXPECT_EQ(qx::box::getAssetFilePath(nullptr), juce::File());
}

TEST(Assets, VerifiesSizeAndDigestOnceForGood)
{
    const auto& folder = assetsFolder();
    const juce::String content = "sprite archive bytes";
    ASSERT_TRUE(folder.getChildFile("good.box").replaceWithText(content));
    ASSERT_TRUE(folder.getChildFile("sized.box").replaceWithText(content));
    ASSERT_TRUE(folder.getChildFile("digest.box").replaceWithText(content));

    const auto size = static_cast<int32_t>(content.getNumBytesAsUTF8());
    // toHexString gives lower-case digits; the upper-case copy shows that the comparison ignores
    // case.
    const auto digest = juce::String(md5Of(content)).toUpperCase().toStdString();
    const GuiAssetRecord good{"good.box", size, digest.c_str()};
    // Each bad record is wrong in one respect only and names a file of its own, so no answer
    // remembered for another file can decide it. The content has 20 bytes; this record claims 21.
    const GuiAssetRecord wrongSize{"sized.box", size + 1, digest.c_str()};
    const GuiAssetRecord wrongDigest{"digest.box", size, "00000000000000000000000000000000"};
    const GuiAssetRecord missing{"missing.box", size, digest.c_str()};

    EXPECT_TRUE(qx::box::verifyAsset(&good));
    EXPECT_FALSE(qx::box::verifyAsset(&wrongSize));
    EXPECT_FALSE(qx::box::verifyAsset(&wrongDigest));
    EXPECT_FALSE(qx::box::verifyAsset(&missing));
    EXPECT_FALSE(qx::box::verifyAsset(nullptr));

    // The first answer holds even after the file changes.
    ASSERT_TRUE(folder.getChildFile("good.box").replaceWithText("something else"));
    // The new text has 14 bytes instead of 20, so a fresh check would already fail on the size.
    EXPECT_TRUE(qx::box::verifyAsset(&good));
}
