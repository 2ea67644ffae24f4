#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "models/common/BasicDelay.h"

#include <array>

// The analogue path of a mixing console, as a channel or as the summing bus, in one of three console models: a
// low-frequency sag that follows the mix level, a soft asymmetric saturation whose headroom shrinks as the level
// rises, a hard clip, a tone signature and, in stereo, crosstalk through a high-passed and a 2 ms delayed path.
// Component tolerances make the two channels, and successive instances, differ slightly.
class MixBusDSP : public TableEffect
{
public:
    enum Row
    {
        consoleModel,
        inputTrim,
        mixLevel,
        tolerance,
        meterMode,
        instance,
        power,
        channelOrBus,
        meterCalibration,
        meterFullScale,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        integer("Console model", 0, 2),
        linear("Input Trim", -6, 6, "dB"),
        linear("Mix Level", -6, 6, "dB"),
        integer("Tolerance On/Off", 0, 1),
        integer("VU/PPM", 0, 1),
        integer("Instance count", 0, 15),
        integer("Power", 0, 1),
        integer("Channel/Bus", 0, 1),
        linear("Meter calibration", -36, 0, "dB"),
        linear("Fondo scala meter", 0, 24, "dB"),
    };

    MixBusDSP();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    // Meter indices of getMeter: the channels' levels in dB (channel 1's for both with one channel).
    enum Meter
    {
        channel1Meter,
        channel2Meter,
    };

    float getMeter(int index) override;
    void tickMeters(int elapsedMs) override;

    [[nodiscard]] float crosstalkLevel() const { return crosstalk; }
    [[nodiscard]] const BiquadSection& toleranceSection(int channel) const
    {
        return channelState[static_cast<size_t>(channel)].tolerance;
    }

protected:
    void applyParameter(int index, float value, float normalised) override;

private:
    struct Channel
    {
        BiquadSection sagDetector;
        MeterBallistics meter;
        OnePoleSection preEmphasis;
        BiquadSection tone;
        BiquadSection tolerance;
        Clipper hardClip;
        OnePoleSection highPass1;
        OnePoleSection highPass2;
        OnePoleSection deEmphasis;
        OnePoleSection crosstalkHighPass;
    };

    void reconfigure();

    int channels = 2;
    float sampleRate = 1.0f;
    int model = 0;
    float mixDb = 0.0f;
    SmoothedGain trim;
    SmoothedGain mix;
    bool toleranceOn = true;
    int instanceIndex = 0;
    bool powered = true;
    bool bus = false;
    std::array<Channel, 2> channelState{};
    Clipper softClip;
    Clipper sagClip;
    BasicDelay crosstalkDelay1{1024};
    BasicDelay crosstalkDelay2{1024};
    float sagFactor = 4.0f;
    float crosstalk = 0.0f;
};
