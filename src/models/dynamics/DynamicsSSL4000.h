#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/filters/OnePoleSection.h"
#include "models/common/MidSideDynamics.h"
#include "models/common/ParallelMix.h"

#include <array>

// One feedback VCA compressor of the bus kind, for one channel or two linked ones (the louder wins). Its stepped
// attack, ratio and release controls are made continuous by interpolating between the steps.
struct DynamicsSSL4000Channel
{
    float sampleRate = 44100.0f;
    int channels = 2;
    SmoothedGain gain;
    SmoothedGain makeUp; // scale 1 is the solo gate
    float ratioFactor = 0.0f;
    Clipper detectorRectifier;
    Clipper attackRectifier;
    OnePoleSection controlSmoother;
    OnePoleSection sideChainFilter[2];
    float detectorOffset = 0.0f;
    bool autoRelease = false;
    float attackOhms = 0.0f;
    float releaseOhms = 0.0f;
    double attackFast = 0.0, attackSlow = 0.0;   // per-sample charge of the two release paths
    double releaseFast = 0.0, releaseSlow = 0.0; // per-sample discharge
    float sideChainHz = 10.0f;
    double fastState = 0.0, slowState = 0.0;
    float control = 0.0f;
    float gainReductionDb = 0.0f;
    float gainReductionFullScale = 0.0f; // kept for the display; nothing reads it

    // The knobs at their centres.
    void init();
    void prepare(int channelCount, float rate);
    void reset();

    void setThreshold(float position);
    void setAttack(float position);
    void setRatio(float position);
    void setRelease(float position);
    void setSideChain(float hz);

    // inputs holds the channel's audio, then its side chains.
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount);

    SmoothedGain& soloGain() { return makeUp; }
    float readGainReductionDb() { return readFallingDb(gainReductionDb); }

private:
    void updateTimes();
    void updateSideChainFilter();
};

class DynamicsSSL4000 : public MidSideDynamics<DynamicsSSL4000Channel>
{
public:
    static constexpr int effectId = 411;

    enum Row
    {
        threshold,
        attack,
        ratio,
        release,
        makeUp,
        sideThreshold,
        sideAttack,
        sideRatio,
        sideRelease,
        sideMakeUp,
        gain,
        mode,
        sideChain,
        parallel,
        output,
        meterCalibration,
        meterFullScale,
        gainReductionFullScale,
        midSolo,
        sideSolo,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Threshold", -15, 15, "dB"),
        linear("Attack", 0, 1),
        linear("Ratio", 0, 1),
        linear("Release", 0, 1),
        linear("Make-up", -15, 15, "dB"),
        linear("Side Threshold", -15, 15, "dB"),
        linear("Side Attack", 0, 1),
        linear("Side Ratio", 0, 1),
        linear("Side Release", 0, 1),
        linear("Side Make-up", -15, 15, "dB"),
        linear("Gain", -15, 15, "dB"),
        dynamicsRows::mode,
        linear("Sidechain", 0, 480, "Hz"),
        dynamicsRows::parallel,
        linear("Output", -15, 15, "dB"),
        dynamicsRows::meterCalibration,
        dynamicsRows::meterFullScale,
        linear("Fondo scala gain reduction", -24, 0, "dB"),
        dynamicsRows::midSolo,
        dynamicsRows::sideSolo,
    };

    DynamicsSSL4000();

    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override
    {
        processCore(outputs, inputs, sideChainCount);
    }
    float getMeter(int index) override { return sharedMeter(index); }

protected:
    void applyOwnRow(int index, float value, float normalised) override;
    // The whole block, at the base rate: the model has no working run.
    void processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;

private:
    // Starts at 0 with the wet fraction: the model is silent until its parameters are set.
    SmoothedGain outputGain;
};
