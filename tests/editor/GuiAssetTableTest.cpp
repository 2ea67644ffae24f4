/*
 * Checks the artwork tables against each other, against the installed archives and against the
 * effect's parameters. The table tests compare registry, enum and accessors by address. The
 * InstalledArtwork tests open real archives, so their fixture names the assets folder before the
 * first box is read. The layout tests walk the rows of each panel, resolve parameter ids through
 * the catalog and count how often an archive is used. The last test pins how a meter reading
 * becomes a frame number.
 */
#include "editor/assets/GuiAssets.h"
#include "editor/assets/PanelLayout.h"

#include "core/platform/DataFolders.h"
#include "product/Catalog.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

juce::File installedAssets()
{
    return qx::platform::getSystemDataFolder("Tarnwick", "Qor PLIX", "qor-plix").getChildFile("assets_box");
}

// An MD5 digest written as text is 32 hexadecimal digits; capitals are refused because the digest
// is also the file name, which may be case-sensitive.
bool isLowerHex(const juce::String& text)
{
    return text.length() == 32 && text.containsOnly("0123456789abcdef");
}

} // namespace

TEST(GuiAssetTable, RegistryHoldsEveryRecordInTableOrderNamedByItsDigest)
{
    const auto& registry = getGuiAssetRegistry();
    ASSERT_EQ(registry.size(), 55u);
    const juce::String names[] = {"fonts", "", "knob_001", "knob_002_selector", "knob_003"};
    // Only the first five folders and the last one are spelled out, enough to notice a shift at
    // either end of the table.
    for (size_t n = 0; n < std::size(names); ++n)
        EXPECT_EQ(juce::String(std::string(guiAssetInfo[n].folder)), names[n]);
    EXPECT_EQ(guiAssetInfo.back().folder, "scribble");

    for (size_t n = 0; n < registry.size(); ++n)
    {
        const auto* record = registry[n];
        // The address must match, not just the contents: an enum value doubles as the index into
        // the registry and into guiAssetInfo, so all three have to keep the same order.
        EXPECT_EQ(record, &recordOf(static_cast<GuiAsset>(n)));
        const juce::String md5(record->md5);
        EXPECT_TRUE(isLowerHex(md5)) << record->path;
        const auto folder = juce::String(std::string(guiAssetInfo[n].folder));
        // A record in folder knob_001 has the path "knob_001/", its digest and ".box"; the record
        // with an empty folder name lies at the root and gets no slash.
        EXPECT_EQ(juce::String(record->path), (folder.isEmpty() ? "" : folder + "/") + md5 + ".box");
        EXPECT_GT(record->size, 0);
    }
}

// Equal digests give equal file names, so the two paths can differ only in their folders.
TEST(GuiAssetTable, MasterMetersShareOneArchiveInstalledTwice)
{
    const auto& a = recordOf(GuiAsset::meter007);
    const auto& b = recordOf(GuiAsset::meter008);
    EXPECT_STREQ(a.md5, b.md5);
    EXPECT_EQ(a.size, b.size);
    EXPECT_STRNE(a.path, b.path);
}

TEST(GuiAssetTable, AccessorsNameTheirAssets)
{
    EXPECT_EQ(&knob002SelectorBox(), &boxOf(GuiAsset::knob002Selector));
    EXPECT_EQ(&switch3pos001Box(), &boxOf(GuiAsset::switch3pos001));
    EXPECT_EQ(&swTransformerLeExtendBox(), &boxOf(GuiAsset::swTransformerLeExtend));
}

// The drawn archives as the build installs them.
class InstalledArtwork : public ::testing::Test
{
protected:
    // Runs once, ahead of the suite's first test. The folder is set for the whole process, not for
    // one test.
    static void SetUpTestSuite() { qx::box::setAssetsDirectory(installedAssets()); }
};

TEST_F(InstalledArtwork, EveryFileMatchesItsRecord)
{
    for (const auto* record : getGuiAssetRegistry())
        EXPECT_TRUE(qx::box::verifyAsset(record)) << record->path;
}

TEST_F(InstalledArtwork, WidgetArchivesHoldTheirFramesAndMaskAtTwiceTheScale)
{
    for (size_t n = 0; n < guiAssetCount; ++n)
    {
        const auto asset = static_cast<GuiAsset>(n);
        const auto kind = infoOf(asset).kind;
        const auto size = spriteSizeOf(kind);
        // A zero width marks a kind without a fixed sprite size, which has no frames or mask to
        // compare here.
        if (size.width == 0)
            continue;
        auto& box = boxOf(asset);
        const auto& mask = box.getHitTestImage();
        SCOPED_TRACE(std::string(infoOf(asset).folder));
        ASSERT_FALSE(mask.isNull());
        EXPECT_EQ(mask.getScale(), 2);
        EXPECT_EQ(mask.getWidth(), size.width);
        EXPECT_EQ(mask.getHeight(), size.height);
        EXPECT_EQ(box.getNumFrames(), frameCountOf(kind));
        // Some kinds may have no frames, and then the index of the last frame would be -1.
        if (box.getNumFrames() > 0)
        {
            const auto& last = box.getFrame(box.getNumFrames() - 1);
            EXPECT_EQ(last.getScale(), 2);
            EXPECT_EQ(last.getWidth(), size.width);
            EXPECT_EQ(last.getHeight(), size.height);
        }
    }
}

TEST_F(InstalledArtwork, KnobsCatchClicksOnTheirDiscOnly)
{
    auto& box = knob005Box();
    const auto opaque = box.getOpaqueBounds();
    const auto disc = static_cast<int>(knobDiscDiameter);
    EXPECT_NEAR(opaque.getWidth(), disc, 1);
    EXPECT_NEAR(opaque.getHeight(), disc, 1);
    EXPECT_NEAR(opaque.getCentreX(), 28, 1);
    EXPECT_NEAR(opaque.getCentreY(), 28, 1);
    // An odd count has a middle frame with equally many on both sides. Divisibility by 6 puts
    // seven evenly spaced positions, both ends included, on whole frames.
    EXPECT_EQ(knobFrameCount % 2, 1);
    EXPECT_EQ((knobFrameCount - 1) % 6, 0);
}

TEST_F(InstalledArtwork, SwitchesHaveStateHoverAndPressedImages)
{
    for (auto* box : {&swIn001Box(), &swFat009Box(), &swTransformerBox()})
        for (const auto* name : {"on", "off", "on_over", "off_over", "on_pressed", "off_pressed"})
            EXPECT_FALSE(box->getImage(name).isNull()) << name;
    for (const auto* name : {"up", "down", "up_over", "down_over", "up_pressed", "down_pressed"})
        EXPECT_FALSE(switch3pos001Box().getImage(name).isNull()) << name;
}

TEST_F(InstalledArtwork, BackgroundsFontsAndTape)
{
    for (const auto* name : {"bg_mid", "bg_side", "bg_stereo", "bg_mono", "bg_master"})
    {
        const auto& image = backgroundsBox().getImage(name);
        EXPECT_EQ(image.getScale(), 2) << name;
        EXPECT_EQ(image.getWidth(), 1030) << name;
        EXPECT_EQ(image.getHeight(), 205) << name;
    }
    EXPECT_NE(fontsBox().getTypeface("Myriad Pro Regular"), nullptr);
    EXPECT_NE(scribbleBox().getTypeface("Marker Felt Thin"), nullptr);
    for (const auto* name : {"tape_start", "tape_mid", "tape_end"})
        EXPECT_EQ(scribbleBox().getImage(name).getScale(), 2) << name;
    EXPECT_GE(scribbleBox().getImage("tape_mid").getWidth(), 2);
}

TEST(PanelLayout, EveryPanelParameterHasItsControlOfTheRightKind)
{
    const Catalog catalog;
    const auto* effect = catalog.findEffect(Catalog::effectId);
    ASSERT_NE(effect, nullptr);

    // The set merges repeated parameter ids, while the multiset keeps repeats so that an archive
    // used twice shows up as a count of 2.
    std::set<juce::String> reached;
    std::multiset<GuiAsset> assets;
    for (const auto panel : {Panel::mid, Panel::side, Panel::stereo, Panel::master})
        for (const auto& row : rowsOf(panel))
        {
            const juce::String id(parameterIdOf(panel, row));
            const auto kind = infoOf(row.asset).kind;
            // The stereo panel reuses the mid strip's rows, so counting it too would give those
            // archives a second use.
            if (panel != Panel::stereo)
                assets.insert(row.asset);
            SCOPED_TRACE(id.toStdString());
            EXPECT_GE(row.topLeft.x, 0);
            EXPECT_LE(row.topLeft.x + spriteSizeOf(kind).width, 1030);
            // Rows are placed relative to their panel's background origin vertically, so that
            // offset is added before comparing with the background's height of 205. The horizontal
            // check needs none.
            EXPECT_LE(row.topLeft.y + spriteSizeOf(kind).height + backgroundOriginOf(panel).y, 205);
            // Other kinds of control only display something and must not name a parameter; the
            // lookup below would fail on their empty id.
            if (row.kind != ControlKind::knob && row.kind != ControlKind::toggle)
            {
                EXPECT_TRUE(id.isEmpty());
                continue;
            }
            const auto* parameter = effect->findParameter(id);
            ASSERT_NE(parameter, nullptr);
            reached.insert(id);
            const bool isList = id.endsWith("_hpf");
            if (row.kind == ControlKind::knob)
                EXPECT_EQ(kind, isList ? AssetKind::selector : AssetKind::knob);
            else
                EXPECT_TRUE(kind == AssetKind::toggle || kind == AssetKind::lever);
            // This holds in both directions: a frequency row must snap, and a row with another
            // ending must not.
            EXPECT_EQ(row.shelfSnaps, id.endsWith("_freq"));
        }

    // These are distinct ids over all four panels. The power parameter is left out, as no row
    // reaches it.
    EXPECT_EQ(reached.size(), 42u);
    EXPECT_EQ(reached.count("power"), 0u);
    // The same row gives different ids, since the panel supplies the prefix: master for stereo,
    // mid for mid.
    EXPECT_EQ(juce::String(parameterIdOf(Panel::stereo, midStripRows.front())), "master_in_trim");
    EXPECT_EQ(juce::String(parameterIdOf(Panel::mid, midStripRows.front())), "mid_in_trim");
    // Each widget archive has one control on the three built panels; the stereo/mono strip reuses the mid ones.
    for (size_t n = 0; n < guiAssetCount; ++n)
    {
        const auto kind = guiAssetInfo[n].kind;
        const bool widget = kind != AssetKind::fonts && kind != AssetKind::backgrounds && kind != AssetKind::scribble;
        // A count of 0 for a widget would mean artwork without a control, and 2 a shared archive;
        // fonts, backgrounds and scribble must not appear in any row.
        EXPECT_EQ(assets.count(static_cast<GuiAsset>(n)), widget ? 1u : 0u) << guiAssetInfo[n].folder;
    }
}

TEST(PanelLayout, MeterFramesFollowTheirScales)
{
    struct Case
    {
        MeterScale scale;
        float reading;
        int frame;
    };
    // Level spreads -60 to 0 over 256 steps, so -30 gives 30 / 60 * 256 = 128. Gain reduction
    // flips the sign and takes 16 frames per unit, and drive multiplies by 256. Readings beyond a
    // scale stop at its end frame, and NaN, which compares false with both limits, has to give
    // frame 0.
    const Case cases[] = {
        {MeterScale::level, -60.0f, 0},
        {MeterScale::level, -30.0f, 128},
        {MeterScale::level, 0.0f, 256},
        {MeterScale::level, 6.0f, 256},
        {MeterScale::level, -80.0f, 0},
        {MeterScale::level, -59.8828125f, 0}, // 0.5 rounds to even
        {MeterScale::level, -59.6484375f, 2}, // 1.5 rounds to even
        {MeterScale::gainReduction, 0.0f, 0},
        {MeterScale::gainReduction, -1.0f, 16},
        {MeterScale::gainReduction, -16.0f, 256},
        {MeterScale::gainReduction, -30.0f, 256},
        {MeterScale::gainReduction, 2.0f, 0},
        {MeterScale::drive, 0.0f, 0},
        {MeterScale::drive, 0.5f, 128},
        {MeterScale::drive, 1.0f, 256},
        {MeterScale::drive, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(meterFrameFor(c.scale, c.reading), c.frame) << static_cast<int>(c.scale) << " " << c.reading;
}
