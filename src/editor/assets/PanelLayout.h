#pragma once

// Where every knob, switch, meter and LED sits on the four panels, what it is bound to and what the panel prints
// beside it. The editor builds its controls from these rows and the artwork tool draws the legends, scales and
// section frames around the same positions, so the two cannot drift apart.

#include "editor/assets/GuiAssetList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

enum class Panel
{
    mid,
    side,
    stereo, // the stereo/mono strip: the mid strip's rows, with the master input trim
    master
};

enum class ControlKind
{
    knob,
    toggle,
    driveLed,
    reductionMeter,
    levelMeter1,
    levelMeter2
};

// The panel's groups; each is framed and titled on the background.
enum class Section
{
    inputTrim,
    highPass,
    vintageDrive,
    equaliser,
    hfSmoother,
    outputTrim,
    levelMeters,
    mode,
    stereoImage,
    transformer
};

struct PanelPoint
{
    int x = 0;
    int y = 0;
};

struct ControlRow
{
    ControlKind kind = ControlKind::knob;
    Section section = Section::inputTrim;
    const char* parameterId = ""; // empty for meters and LEDs
    GuiAsset asset = GuiAsset::fonts;
    PanelPoint topLeft;
    const char* legend = ""; // the name printed under the control
    bool shelfSnaps = false; // snaps at a third and two thirds of the travel
};

// The shelf-frequency knobs' stops between the ends, as normalised values, and the width of each snap range.
inline constexpr float shelfSnapPoints[] = {0.333f, 0.667f};
inline constexpr float shelfSnapWidth = 0.125f;

// Rows in build order, back to front.
inline constexpr std::array midStripRows{
    ControlRow{ControlKind::knob, Section::inputTrim, "mid_in_trim", GuiAsset::knob001, {92, 70}, "INPUT"},
    ControlRow{ControlKind::knob, Section::highPass, "mid_hpf", GuiAsset::knob002Selector, {161, 70}, "CUTOFF"},
    ControlRow{ControlKind::knob, Section::vintageDrive, "mid_drive", GuiAsset::knob003, {250, 70}, "DRIVE"},
    ControlRow{ControlKind::knob, Section::vintageDrive, "mid_density", GuiAsset::knob004, {319, 70}, "DENSITY"},
    ControlRow{ControlKind::knob, Section::equaliser, "mid_eq_low_gain", GuiAsset::knob005, {413, 94}, "GAIN"},
    ControlRow{ControlKind::knob, Section::equaliser, "mid_eq_low_freq", GuiAsset::knob006, {447, 49}, "FREQ", true},
    ControlRow{ControlKind::knob, Section::equaliser, "mid_eq_high_freq", GuiAsset::knob007, {516, 49}, "FREQ", true},
    ControlRow{ControlKind::knob, Section::equaliser, "mid_eq_high_gain", GuiAsset::knob008, {551, 94}, "GAIN"},
    ControlRow{ControlKind::knob, Section::hfSmoother, "mid_threshold", GuiAsset::knob009, {710, 70}, "THRESHOLD"},
    ControlRow{ControlKind::knob, Section::hfSmoother, "mid_xover", GuiAsset::knob010, {779, 70}, "CROSSOVER"},
    ControlRow{ControlKind::knob, Section::outputTrim, "mid_out_trim", GuiAsset::knob011, {868, 70}, "OUTPUT"},
    ControlRow{ControlKind::toggle, Section::highPass, "mid_fat", GuiAsset::swFat008, {176, 161}, "FAT"},
    ControlRow{
        ControlKind::toggle, Section::vintageDrive, "mid_vintage_drive_power", GuiAsset::swIn001, {303, 161}, "IN"},
    ControlRow{ControlKind::toggle, Section::equaliser, "mid_indigo_eq_power", GuiAsset::swIn002, {502, 161}, "IN"},
    ControlRow{ControlKind::toggle, Section::hfSmoother, "mid_hf_smoother_power", GuiAsset::swIn003, {759, 161}, "IN"},
    ControlRow{ControlKind::driveLed, Section::vintageDrive, "", GuiAsset::driveLed001, {263, 21}, ""},
    ControlRow{ControlKind::reductionMeter, Section::hfSmoother, "", GuiAsset::meter001, {672, 44}, "GR"},
    ControlRow{ControlKind::levelMeter1, Section::levelMeters, "", GuiAsset::meter002, {950, 44}, ""},
    ControlRow{ControlKind::levelMeter2, Section::levelMeters, "", GuiAsset::meter003, {977, 44}, ""},
};

// The stereo/mono strip's first knob; every other row is the mid strip's.
inline constexpr const char* stereoStripInputTrimId = "master_in_trim";

inline constexpr std::array sideStripRows{
    ControlRow{ControlKind::knob, Section::inputTrim, "side_in_trim", GuiAsset::knob012, {92, 68}, "INPUT"},
    ControlRow{ControlKind::knob, Section::highPass, "side_hpf", GuiAsset::knob013, {161, 68}, "CUTOFF"},
    ControlRow{ControlKind::knob, Section::vintageDrive, "side_drive", GuiAsset::knob014, {250, 68}, "DRIVE"},
    ControlRow{ControlKind::knob, Section::vintageDrive, "side_density", GuiAsset::knob015, {319, 68}, "DENSITY"},
    ControlRow{ControlKind::knob, Section::equaliser, "side_eq_low_gain", GuiAsset::knob016, {413, 92}, "GAIN"},
    ControlRow{ControlKind::knob, Section::equaliser, "side_eq_low_freq", GuiAsset::knob017, {447, 47}, "FREQ", true},
    ControlRow{ControlKind::knob, Section::equaliser, "side_eq_high_freq", GuiAsset::knob018, {516, 47}, "FREQ", true},
    ControlRow{ControlKind::knob, Section::equaliser, "side_eq_high_gain", GuiAsset::knob019, {551, 92}, "GAIN"},
    ControlRow{ControlKind::knob, Section::hfSmoother, "side_threshold", GuiAsset::knob020, {710, 68}, "THRESHOLD"},
    ControlRow{ControlKind::knob, Section::hfSmoother, "side_xover", GuiAsset::knob021, {779, 68}, "CROSSOVER"},
    ControlRow{ControlKind::knob, Section::outputTrim, "side_out_trim", GuiAsset::knob022, {868, 68}, "OUTPUT"},
    ControlRow{ControlKind::toggle, Section::highPass, "side_fat", GuiAsset::swFat009, {176, 159}, "FAT"},
    ControlRow{
        ControlKind::toggle, Section::vintageDrive, "side_vintage_drive_power", GuiAsset::swIn004, {303, 159}, "IN"},
    ControlRow{ControlKind::toggle, Section::equaliser, "side_indigo_eq_power", GuiAsset::swIn005, {502, 159}, "IN"},
    ControlRow{ControlKind::toggle, Section::hfSmoother, "side_hf_smoother_power", GuiAsset::swIn006, {759, 159}, "IN"},
    ControlRow{ControlKind::driveLed, Section::vintageDrive, "", GuiAsset::driveLed003, {263, 19}, ""},
    ControlRow{ControlKind::reductionMeter, Section::hfSmoother, "", GuiAsset::meter004, {672, 42}, "GR"},
    ControlRow{ControlKind::levelMeter1, Section::levelMeters, "", GuiAsset::meter005, {950, 42}, ""},
    ControlRow{ControlKind::levelMeter2, Section::levelMeters, "", GuiAsset::meter006, {977, 42}, ""},
};

inline constexpr std::array masterPanelRows{
    ControlRow{ControlKind::knob, Section::inputTrim, "master_in_trim", GuiAsset::knob023, {114, 62}, "INPUT"},
    ControlRow{ControlKind::knob, Section::stereoImage, "master_shuffle", GuiAsset::knob030, {313, 67}, "SHUFFLE"},
    ControlRow{ControlKind::knob, Section::stereoImage, "master_space", GuiAsset::knob024, {391, 67}, "SPACE"},
    ControlRow{ControlKind::knob, Section::stereoImage, "master_width", GuiAsset::knob025, {465, 67}, "WIDTH"},
    ControlRow{ControlKind::knob, Section::transformer, "transformer_shine", GuiAsset::knob026, {565, 67}, "SHINE"},
    ControlRow{ControlKind::knob, Section::transformer, "transformer_amount", GuiAsset::knob027, {643, 67}, "AMOUNT"},
    ControlRow{ControlKind::knob, Section::transformer, "transformer_mix", GuiAsset::knob028, {720, 67}, "MIX"},
    ControlRow{ControlKind::knob, Section::outputTrim, "master_out_trim", GuiAsset::knob029, {813, 62}, "OUTPUT"},
    // On is "Mid-Side", drawn as the lever's down position.
    ControlRow{ControlKind::toggle, Section::mode, "master_mid_side", GuiAsset::switch3pos001, {224, 72}, ""},
    ControlRow{ControlKind::toggle, Section::stereoImage, "master_stereo_power", GuiAsset::swIn007, {404, 158}, "IN"},
    ControlRow{ControlKind::toggle,
               Section::transformer,
               "master_transformer_power",
               GuiAsset::swTransformer,
               {604, 158},
               "IN"},
    ControlRow{ControlKind::toggle,
               Section::transformer,
               "master_transformer_lf_extend",
               GuiAsset::swTransformerLeExtend,
               {640, 158},
               "LF EXT"},
    ControlRow{ControlKind::levelMeter1, Section::levelMeters, "", GuiAsset::meter007, {950, 42}, ""},
    ControlRow{ControlKind::levelMeter2, Section::levelMeters, "", GuiAsset::meter008, {977, 42}, ""},
};

constexpr std::span<const ControlRow> rowsOf(Panel panel)
{
    switch (panel)
    {
    case Panel::side:
        return sideStripRows;
    case Panel::master:
        return masterPanelRows;
    case Panel::mid:
    case Panel::stereo:
        break;
    }
    return midStripRows;
}

constexpr const char* parameterIdOf(Panel panel, const ControlRow& row)
{
    if (panel == Panel::stereo && &row == &midStripRows.front())
        return stereoStripInputTrimId;
    return row.parameterId;
}

// Where the panel draws its background: the mid and stereo/mono strips sit 2 points lower in their images, so that
// their controls line up with the side strip's.
constexpr PanelPoint backgroundOriginOf(Panel panel)
{
    return panel == Panel::mid || panel == Panel::stereo ? PanelPoint{0, 2} : PanelPoint{0, 0};
}

// The meters' frames, from 0 (off) to 256 (full). Levels run from -60 dB at the bottom to 0 dB at the top, gain
// reduction from 0 to -16 dB at 16 frames per dB, the drive from 0 to 1. Rounding is to even, in single precision.
enum class MeterScale
{
    level,
    gainReduction,
    drive
};

inline int meterFrameFor(MeterScale scale, float reading)
{
    float frame = 0.0f;
    switch (scale)
    {
    case MeterScale::level:
        frame = (reading + 60.0f) * 256.0f / 60.0f;
        break;
    case MeterScale::gainReduction:
        frame = reading * -256.0f * 0.0625f;
        break;
    case MeterScale::drive:
        frame = reading * 256.0f;
        break;
    }
    // The default rounding mode rounds ties to even; NaN shows nothing.
    if (!(frame > 0.0f))
        return 0;
    return static_cast<int>(std::min(std::nearbyint(frame), 256.0f));
}
