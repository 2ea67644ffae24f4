#pragma once

// The editor's graphic assets, in registry order. The artwork tool draws from this list and the editor reads it, so
// it holds nothing of JUCE: names, kinds, frame counts and the sprites' sizes in points.

#include <array>
#include <cstddef>
#include <string_view>

// One line per asset: the accessor's stem (the accessor is the stem followed by "Box"), the folder name and the kind.
// The backgrounds archive lies directly in the assets folder, so its folder name is empty.
#define QOR_GUI_ASSETS(X)                                                                                              \
    X(fonts, "fonts", fonts)                                                                                           \
    X(backgrounds, "", backgrounds)                                                                                    \
    X(knob001, "knob_001", knob)                                                                                       \
    X(knob002Selector, "knob_002_selector", selector)                                                                  \
    X(knob003, "knob_003", knob)                                                                                       \
    X(knob004, "knob_004", knob)                                                                                       \
    X(knob005, "knob_005", knob)                                                                                       \
    X(knob006, "knob_006", knob)                                                                                       \
    X(knob007, "knob_007", knob)                                                                                       \
    X(knob008, "knob_008", knob)                                                                                       \
    X(knob009, "knob_009", knob)                                                                                       \
    X(knob010, "knob_010", knob)                                                                                       \
    X(knob011, "knob_011", knob)                                                                                       \
    X(knob012, "knob_012", knob)                                                                                       \
    X(knob013, "knob_013", selector)                                                                                   \
    X(knob014, "knob_014", knob)                                                                                       \
    X(knob015, "knob_015", knob)                                                                                       \
    X(knob016, "knob_016", knob)                                                                                       \
    X(knob017, "knob_017", knob)                                                                                       \
    X(knob018, "knob_018", knob)                                                                                       \
    X(knob019, "knob_019", knob)                                                                                       \
    X(knob020, "knob_020", knob)                                                                                       \
    X(knob021, "knob_021", knob)                                                                                       \
    X(knob022, "knob_022", knob)                                                                                       \
    X(knob023, "knob_023", knob)                                                                                       \
    X(knob024, "knob_024", knob)                                                                                       \
    X(knob025, "knob_025", knob)                                                                                       \
    X(knob026, "knob_026", knob)                                                                                       \
    X(knob027, "knob_027", knob)                                                                                       \
    X(knob028, "knob_028", knob)                                                                                       \
    X(knob029, "knob_029", knob)                                                                                       \
    X(knob030, "knob_030", knob)                                                                                       \
    X(swIn001, "sw_in_001", toggle)                                                                                    \
    X(swIn002, "sw_in_002", toggle)                                                                                    \
    X(swIn003, "sw_in_003", toggle)                                                                                    \
    X(swIn004, "sw_in_004", toggle)                                                                                    \
    X(swIn005, "sw_in_005", toggle)                                                                                    \
    X(swIn006, "sw_in_006", toggle)                                                                                    \
    X(swIn007, "sw_in_007", toggle)                                                                                    \
    X(swFat008, "sw_fat_008", toggle)                                                                                  \
    X(swFat009, "sw_fat_009", toggle)                                                                                  \
    X(switch3pos001, "switch_3pos_001", lever)                                                                         \
    X(swTransformer, "sw_transformer", toggle)                                                                         \
    X(swTransformerLeExtend, "sw_transformer_le_extend", toggle)                                                       \
    X(driveLed001, "drive_led_001", led)                                                                               \
    X(meter001, "meter_001", reductionMeter)                                                                           \
    X(meter002, "meter_002", levelMeter)                                                                               \
    X(meter003, "meter_003", levelMeter)                                                                               \
    X(driveLed003, "drive_led_003", led)                                                                               \
    X(meter004, "meter_004", reductionMeter)                                                                           \
    X(meter005, "meter_005", levelMeter)                                                                               \
    X(meter006, "meter_006", levelMeter)                                                                               \
    X(meter007, "meter_007", levelMeter)                                                                               \
    X(meter008, "meter_008", levelMeter)                                                                               \
    X(scribble, "scribble", scribble)

enum class GuiAsset
{
#define QOR_GUI_ASSET_ENUM(stem, folder, kind) stem,
    QOR_GUI_ASSETS(QOR_GUI_ASSET_ENUM)
#undef QOR_GUI_ASSET_ENUM
};

enum class AssetKind
{
    fonts,
    backgrounds,
    knob,
    selector, // a knob with one frame per list item
    toggle,   // on and off images
    lever,    // up and down images
    led,
    levelMeter,
    reductionMeter,
    scribble
};

struct GuiAssetInfo
{
    std::string_view folder;
    AssetKind kind = AssetKind::fonts;
};

inline constexpr std::array guiAssetInfo{
#define QOR_GUI_ASSET_INFO(stem, folder, kind) GuiAssetInfo{folder, AssetKind::kind},
    QOR_GUI_ASSETS(QOR_GUI_ASSET_INFO)
#undef QOR_GUI_ASSET_INFO
};

inline constexpr std::size_t guiAssetCount = guiAssetInfo.size();
static_assert(guiAssetCount == 55);

constexpr const GuiAssetInfo& infoOf(GuiAsset asset)
{
    return guiAssetInfo[static_cast<std::size_t>(asset)];
}

// A knob's frame count less one is a multiple of 6, so that the halves, thirds and sixths of its travel land on a
// frame of their own.
inline constexpr int knobFrameCount = 97;
// The high-pass selectors have one frame per list item.
inline constexpr int selectorFrameCount = 4;
// Meters and LEDs show frames 0 to 256.
inline constexpr int meterFrameCount = 257;

constexpr int frameCountOf(AssetKind kind)
{
    switch (kind)
    {
    case AssetKind::knob:
        return knobFrameCount;
    case AssetKind::selector:
        return selectorFrameCount;
    case AssetKind::led:
    case AssetKind::levelMeter:
    case AssetKind::reductionMeter:
        return meterFrameCount;
    default:
        return 0;
    }
}

struct SpriteSize
{
    int width = 0;
    int height = 0;
};

// The size of each widget's "_hit_test" image in points, which sizes the widget; the positions of the control
// table are laid out for these.
constexpr SpriteSize spriteSizeOf(AssetKind kind)
{
    switch (kind)
    {
    case AssetKind::knob:
    case AssetKind::selector:
        return {56, 56};
    case AssetKind::toggle:
        return {26, 26};
    case AssetKind::lever:
        return {26, 48};
    case AssetKind::led:
        return {30, 12};
    case AssetKind::levelMeter:
    case AssetKind::reductionMeter:
        return {10, 128};
    default:
        return {};
    }
}

// The knob's disc inside its sprite, in points; the rest of the sprite is shadow and air.
inline constexpr float knobDiscDiameter = 40.0f;

// Every image is drawn at this pixel scale, the "@2x" of its entry names.
inline constexpr int assetPixelScale = 2;
