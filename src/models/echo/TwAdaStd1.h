#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/delay/Lfo.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "models/common/BasicDelay.h"
#include "models/common/RecordAmplifier.h"
#include "models/echo/AltecCompr.h"

#include <array>
#include <memory>

// A stereo tapped digital delay: each channel is recorded through an ageing chain into a long line read by six
// taps, each switched on and sent left or right. The tap times are fixed multiples of a delay scale from a swept
// control voltage, a range switch or the host tempo. Changes of scale are hidden by fading the wet path out,
// jumping, and fading back in.
class TwAdaStd1 final : public TableEffect
{
public:
    static constexpr int effectId = 414;
    static constexpr int tapCount = 6;
    static constexpr int lineLength = 262144;

    enum Row
    {
        inLevel,
        inputMode,
        dryLeft,
        dryRight,
        wetLeft,
        wetRight,
        outLevel,
        age,
        tap1LeftAssign,                                  // then on/off, then the next tap
        tap1RightAssign = tap1LeftAssign + 2 * tapCount, // the same for the right taps
        regeneration = tap1RightAssign + 2 * tapCount,
        quantize,
        regenLevel,
        regenHiCut,
        regenTap,
        stereoMode,
        delayMode,
        delaySyncDivision,
        delayFixed,
        delayCvMix,
        delaySweep,
        delayMod,
        rowCount
    };

    enum class DelayMode
    {
        sweep = 0,
        fixed = 1,
        sync = 2,
    };

    // How the regeneration returns ("Stereo Mode").
    enum class StereoMode
    {
        straight = 0, // each side into its own line
        crossed = 1,  // into the other side's line (or cross-subtracted while the delay is not swept)
        wholeMix = 2, // as crossed, with the whole tap mix regenerating instead of one tap
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("In Level", -28, 18, "dB"),
        integer("Input Mode", 0, 1),
        linear("DryL", 0, 100, "%"),
        linear("DryR", 0, 100, "%"),
        linear("WetL", 0, 100, "%"),
        linear("WetR", 0, 100, "%"),
        linear("Out Level", -28, 18, "dB"),
        linear("Age", 0, 100, "%"),
        integer("Tap1L Assing", 0, 1),
        integer("Tap1L on/off", 0, 1),
        integer("Tap2L Assing", 0, 1),
        integer("Tap2L on/off", 0, 1),
        integer("Tap3L Assing", 0, 1),
        integer("Tap3L on/off", 0, 1),
        integer("Tap4L Assing", 0, 1),
        integer("Tap4L on/off", 0, 1),
        integer("Tap5L Assing", 0, 1),
        integer("Tap5L on/off", 0, 1),
        integer("Tap6L Assing", 0, 1),
        integer("Tap6L on/off", 0, 1),
        integer("Tap1R Assing", 0, 1),
        integer("Tap1R on/off", 0, 1),
        integer("Tap2R Assing", 0, 1),
        integer("Tap2R on/off", 0, 1),
        integer("Tap3R Assing", 0, 1),
        integer("Tap3R on/off", 0, 1),
        integer("Tap4R Assing", 0, 1),
        integer("Tap4R on/off", 0, 1),
        integer("Tap5R Assing", 0, 1),
        integer("Tap5R on/off", 0, 1),
        integer("Tap6R Assing", 0, 1),
        integer("Tap6R on/off", 0, 1),
        integer("Regeneration on/off", 0, 1),
        linear("Quantize", 0, 100, "%"),
        linear("Regen Level", 0, 100, "%"),
        logarithmic("Regen HiCut", 900, 10000, "Hz"),
        integer("Regen Tap", 0, 3),
        integer("Stereo Mode", 0, 2),
        integer("Delay Mode", 0, 2),
        integer("Delay Sync Division", 0, 10),
        linear("Delay Fixed", 1, 5),
        linear("Delay CV Mix", 0, 100),
        logarithmic("Delay Sweep", 0.04f, 10),
        linear("Delay Mod", 0, 100),
    };

    TwAdaStd1();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void describe(EffectInfo& info) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    void setTempo(float bpm) override;
    void setActive(int state) override;
    // Meter indices of getMeter.
    enum Meter
    {
        inputLevelMeter,   // the input level in dB
        firstTapTimeMeter, // then each tap's time in seconds, tap 1 first
        lastTapTimeMeter = tapCount,
    };

    float getMeter(int index) override;

protected:
    void applyParameter(int index, float value, float normalised) override;

private:
    enum class Fade
    {
        idle,
        out,
        in
    };

    struct RecordChain
    {
        OnePoleSection highPass28;
        BiquadSection ageLowPass1, ageLowPass2;
        BiquadSection regenHiCut;
        RecordAmplifier amplifier;
    };

    void updateDelayTarget();
    [[nodiscard]] float delayTarget() const;
    void updateTapRatios();
    void updateAge();
    void updateRegenHiCut();
    void jump();

    float sampleRate = 44100.0f;
    int inputCount = 1;
    int outputCount = 2;
    bool monoInput = false;

    OnePoleSection modSmoother;   // block rate
    OnePoleSection scaleSmoother; // block rate
    Clipper lfoClipper;
    float fixedValue = 2.0f;
    float cvMix = 0.5f;
    float sweepPosition = 0.0f;
    float modDepth = 0.0f;
    Lfo sweepLfo;
    Lfo modLfo;
    float quantizeAmount = 0.0f;
    std::array<float, tapCount> ratios{}; // samples per unit of delay scale

    std::array<std::unique_ptr<BasicDelay>, 2> lines;
    std::array<std::array<int, tapCount>, 2> readStates{};
    std::array<std::array<SmoothedGain, tapCount>, 2> tapGains;
    std::array<std::array<int, tapCount>, 2> tapAssignments{};

    DelayMode selectedMode = DelayMode::sweep;
    DelayMode runningMode = DelayMode::sweep;
    float targetScale = 10.0f;
    float scale = 10.0f;     // x
    float sweptScale = 0.0f; // u, the smoothed swept share of the last block
    float syncNoteLength = 0.25f;
    Fade fade = Fade::out; // the first block jumps to the prepared scale and fades in
    bool reseed = true;
    float fadeGain = 0.0f;
    float bpm = 120.0f;

    SmoothedGain dryGain[2];
    SmoothedGain wetGain[2];
    SmoothedGain inputGain;
    SmoothedGain outputGain;
    SmoothedGain recordGain; // scale 1 is the active state

    float ageAmount = 0.0f; // d, -1..1
    std::array<RecordChain, 2> record;
    AltecCompr compressor;
    BlockBuffer taps[2];
    BlockBuffer regen[2];

    bool regenerationOn = false;
    float regenerationLevel = 0.0f;
    float hiCutPosition = 0.5f;
    int regenTapIndex = 5;
    StereoMode stereoModeValue = StereoMode::straight;
    MeterBallistics inputMeter;
};
