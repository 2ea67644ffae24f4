#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "models/common/MidSideDynamics.h"
#include "models/common/OversamplingDriver.h"

#include <array>

// One channel of the variable-mu limiter: a gain stage whose control voltage charges a resistor-capacitor network
// through a soft rectifier, and a tube stage that adds second-harmonic colour.
struct Fairchild670Channel
{
    // The network, integrated sample by sample.
    double g2 = 0.0, g3 = 0.0; // conductances to the program-dependent capacitors
    double k1 = 0.0, k2 = 0.0, k3 = 0.0;
    double chargeConductance = 0.00125; // 800 ohms
    double releaseConductance = 0.0;
    double v = 0.0, w1 = 0.0, w2 = 0.0; // voltages on C1 (the control), C2 and C3

    float gain = 1.0f;
    SmoothedGain level;
    float threshold = 0.0f;
    float dcThreshold = 0.2f;
    BiquadSection variantShelf, peak1, peak2;
    OnePoleSection variantHighPass;
    OnePoleSection sideChainFilter;
    float sideChainHz = 40.0f;
    Clipper tubeClipper;
    Clipper rectifier;
    float sampleRate = 44100.0f;
    int timeConstant = 0;
    MeterBallistics inputMeter, outputMeter;
    int model = 0;
    int variant = 0; // 1 for the second channel of a unit once a model is chosen
    float harmonicCoefficient = 0.25f;
    float harmonicsGain = 1.0f;
    float gainReductionDb = 0.0f;
    float harmonicLevel = 0.0f;
    BlockBuffer harmonic;

    void init();
    void setSampleRate(float rate);
    void reset();

    // Network and model variant from time constant, model and rate.
    void update();
    void setSideChain(float hz);

    // Returns the channel level used for the block.
    float processGain(BlockBuffer& out, const BlockBuffer& in, const BlockBuffer& detector);
    void processTube(BlockBuffer& io, float channelLevel);

private:
    [[nodiscard]] float effectiveGain() const { return model == 1 ? gain * 1.2f : gain; }
    [[nodiscard]] float effectiveDcThreshold() const { return model == 1 ? dcThreshold * 0.8f : dcThreshold; }
};

class Fairchild670 : public TableEffect
{
public:
    static constexpr int effectId = 404;

    enum Row
    {
        rightGain,
        rightThreshold,
        rightDcThreshold,
        rightMode,
        leftGain,
        leftThreshold,
        leftDcThreshold,
        leftMode,
        parallelMix,
        level,
        lateralVertical,
        rightSideChain,
        leftSideChain,
        rightLevel,
        leftLevel,
        model,
        meterCalibration,
        meterFullScale,
        oversampling,
        stereoLink,
        harmonics,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Right/Side Gain", -6, 14, "dB"),
        linear("Right/Side Threshold", 0, 10),
        linear("Right/Side DC Threshold", 0, 10),
        integer("Right/Side Mode", 0, 5),
        linear("Left/Mid Gain", -6, 14, "dB"),
        linear("Left/Mid Threshold", 0, 10),
        linear("Left/Mid DC Threshold", 0, 10),
        integer("Left/Mid Mode", 0, 5),
        linear("Parallel Mix", 0, 100, "%"),
        linear("Level", -15, 15, "dB"),
        integer("Lat-Vert On/Off", 0, 1),
        linear("Sidechain Right/Side", 30, 480, "Hz"),
        linear("Sidechain Left/Mid", 30, 480, "Hz"),
        linear("Right/Side Level", -15, 15, "dB"),
        linear("Left/Mid Level", -15, 15, "dB"),
        integer("Model", 0, 2),
        dynamicsRows::meterCalibration,
        dynamicsRows::meterFullScale,
        integer("Oversampling", 0, 1),
        integer("Stereo Link", 0, 1),
        linear("Harmonics", -23, 15),
    };

    // Channel 2 is right or side, channel 1 left or mid.
    enum Meter
    {
        rightGainReductionMeter = 0, // dB, falling as it is read
        leftGainReductionMeter,
        rightInputMeter, // dB, with the channel's gain
        leftInputMeter,
        rightOutputMeter,
        leftOutputMeter,
        rightHarmonicsMeter, // 7·log10 of the tube's harmonic level
        leftHarmonicsMeter,
    };

    // The one kind of getMeterByKind that answers; every other kind reads 0.
    static constexpr int meterKind = 3;

    Fairchild670();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    float getMeter(int index) override;
    float getMeterByKind(int kind, int unused, int index) override;
    float getGainReduction() override;
    void setActive(int state) override { active = state; }
    void tickMeters(int elapsedMs) override;

protected:
    void applyParameter(int index, float value, float normalised) override;
    [[nodiscard]] int latencySamples() const override { return oversampler.latency(); }

private:
    void processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount);

    int channels = 2;
    float sampleRate = 44100.0f;
    // Channel 1 is left or mid, channel 2 right or side.
    Fairchild670Channel unit[2];
    SmoothedGain masterLevel;
    SmoothedGain wetMix;
    bool lateralVerticalOn = true;
    bool linked = false;
    bool oversamplingOn = false;
    OversamplingDriver oversampler;
};
