/*
 * Declares the processor, its parameter table and the four strips it owns. Row and rows are
 * parallel: an enumerator is the index of its descriptor, and the same index reaches
 * applyParameter. prepare fixes the channel count, which together with the mid-side switch decides
 * the strips that process runs and getMeter reads.
 */
#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/effect/TableEffect.h"
#include "product/engine/MasteringStrip.h"

#include <array>

// The product's processor: a stereo pair through the stereo strip, or mid and side through their own strips,
// then the master strip's master section. Neutral settings pass the input through, 4 samples late.
class QorPlixDSP : public TableEffect
{
public:
    static constexpr int effectId = 420;

    // The order carries meaning. The mid and side sections list the same sixteen controls in the
    // same sequence, and stereoOn to transformerMix follow the strip's own master rows, because
    // the routing works by offsets from the first row of each section.
    enum Row
    {
        midInputTrim,
        midHighPass,
        midFat,
        midDriveOn,
        midDrive,
        midDensity,
        midDriveMix,
        midEqOn,
        midLowFreq,
        midLowGain,
        midHighFreq,
        midHighGain,
        midHfSmootherOn,
        midThreshold,
        midCrossover,
        midOutputTrim,
        sideInputTrim,
        sideHighPass,
        sideFat,
        sideDriveOn,
        sideDrive,
        sideDensity,
        sideDriveMix,
        sideEqOn,
        sideLowFreq,
        sideLowGain,
        sideHighFreq,
        sideHighGain,
        sideHfSmootherOn,
        sideThreshold,
        sideCrossover,
        sideOutputTrim,
        masterInputTrim,
        midSideMode,
        stereoOn,
        shuffle,
        space,
        width,
        transformerOn,
        outputTrim,
        lfExtend,
        transformerShine,
        transformerAmount,
        transformerMix,
        meterCalibration,
        rowCount
    };

    // One descriptor per Row, in the same order. Threshold runs from 10 down to -10, so its
    // normalised value rises as the threshold falls. The frequency rows show Hz here, while the
    // strips take 0..3.
    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Normal/Mid Input Trim", -12, 12, "dB"),
        integer("Normal/Mid High Pass", 0, 3),
        integer("Normal/Mid FAT", 0, 1),
        integer("Normal/Mid Vintage Drive On", 0, 1),
        linear("Normal/Mid Drive", 1, 11),
        linear("Normal/Mid Density", 0, 10),
        linear("Normal/Mid Drive Mix", 0, 100),
        integer("Normal/Mid Violet EQ On", 0, 1),
        linear("Normal/Mid Low Freq", 30, 90),
        linear("Normal/Mid Low Gain", -9, 9),
        linear("Normal/Mid High Freq", 8000, 20000),
        linear("Normal/Mid High Gain", -9, 9),
        integer("Normal/Mid HFCompr On", 0, 1),
        linear("Normal/Mid Threshold", 10, -10, "dB"),
        logarithmic("Normal/Mid XOver", 3000, 20000, "Hz"),
        linear("Normal/Mid Output Trim", -12, 12, "dB"),
        linear("Side Input Trim", -12, 12, "dB"),
        integer("Side High Pass", 0, 3),
        integer("Side FAT", 0, 1),
        integer("Side Vintage Drive On", 0, 1),
        linear("Side Drive", 1, 11),
        linear("Side Density", 0, 10),
        linear("Side Drive Mix", 0, 100),
        integer("Side Violet EQ On", 0, 1),
        linear("Side Low Freq", 30, 90),
        linear("Side Low Gain", -9, 9),
        linear("Side High Freq", 8000, 20000),
        linear("Side High Gain", -9, 9),
        integer("Side HFCompr On", 0, 1),
        linear("Side Threshold", 10, -10, "dB"),
        logarithmic("Side XOver", 3000, 20000, "Hz"),
        linear("Side Output Trim", -12, 12, "dB"),
        linear("Master Input Trim", -12, 12, "dB"),
        integer("Master Mid-Side mode", 0, 1),
        integer("Stereo On", 0, 1),
        linear("Shuffle", 40, 400, "Hz"),
        linear("Space", -12, 12, "dB"),
        linear("Width", -6, 6, "dB"),
        integer("Transformer On", 0, 1),
        linear("Output Trim", -12, 12, "dB"),
        integer("Transformer LF Extend", 0, 1),
        linear("Transformer Shine", 0, 200, "%"),
        linear("Transformer Amount", 0, 200, "%"),
        linear("Transformer Mix", 0, 100, "%"),
        linear("Meter Calibration", -36, 0, "dB"),
    };

    QorPlixDSP();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    // The side-chain count is ignored. Both arrays need as many blocks as prepare set channels,
    // one or two.
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    float getMeter(int index) override;
    void setActive(int state) override;

protected:
    void applyParameter(int index, float value, float normalised) override;
    // Each path crosses one channel section's delay, and mid and side run in parallel, so the
    // latency counts once.
    int latencySamples() const override { return MasteringStrip::latency; }

private:
    // Mid-side needs two channels; in mono the switch is remembered but has no effect.
    [[nodiscard]] bool inMidSide() const { return channels >= 2 && midSideModeOn; }
    // At the default calibration of -14 the two terms cancel and a reading of -10 dB stays -10. At
    // -20 the same reading becomes -10 - 14 + 20 = -4.
    [[nodiscard]] float levelDb(float meterDb) const { return meterDb - 14.0f - meterCalibrationDb; }

    MasteringStrip stereoStrip;
    MasteringStrip midStrip;
    MasteringStrip sideStrip;
    // Only its master section is run, in either mode.
    MasteringStrip masterStrip;
    int channels = 1;
    bool midSideModeOn = false;
    // Applied ahead of both paths and stepped once per process call.
    SmoothedGain masterInputGain;
    // Shifts the displayed levels only; the audio never sees it.
    float meterCalibrationDb = -14.0f;
};
