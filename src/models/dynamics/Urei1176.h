#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/filters/OnePoleSection.h"
#include "dsp/stages/AnalogOutputStage.h"
#include "models/common/MidSideDynamics.h"

#include <array>

// One FET limiter unit for one channel or two linked ones: a feedback gain cell whose detector listens after the
// cell, attack and release set by resistor networks, five ratios and an output stage with harmonic colour.
struct Urei1176Stage
{
    float sampleRate = 44100.0f;
    int channels = 1;
    int ratioIndex = 0;
    int revision = 1;
    SmoothedGain inputGain;
    SmoothedGain outputGain; // scale 1 is the solo gate
    float attack = 0.5f;     // knob positions 0..1
    float release = 0.5f;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    OnePoleSection detectorShelf[2];
    float lfSensitivityDb = 0.0f;
    AnalogOutputStage outputStage[2];
    double envelope = 0.0;
    float gainReduction = 1.0f; // smoothed cell gain, 1 is none
    float detectorOffset = -0.32f;
    float detectorScale = 1.0f;

    void init();
    void prepare(int channelCount, float rate);
    void reset();
    void update();

    void setInputDb(float db) { inputGain.setTargetDb(db); }
    void setOutputDb(float db) { outputGain.setTargetDb(db); }
    void setHarmonicsGain(float gain);
    void setLfSensitivity(float db);

    // inputs holds the stage's audio, then its side chains.
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount);

    // The output stages' harmonic level, falling as it is read.
    float readOutputStageDb();
    // The cell's reduction in dB, creeping back towards 0 dB as it is read.
    float readGainReductionDb();
    SmoothedGain& soloGain() { return outputGain; }
};

class Urei1176 : public MidSideDynamics<Urei1176Stage>
{
public:
    static constexpr int effectId = 406;

    enum Row
    {
        input,
        output,
        attack,
        release,
        ratio,
        sideInput,
        sideOutput,
        sideAttack,
        sideRelease,
        sideRatio,
        mode,
        parallel,
        meterCalibration,
        meterFullScale,
        midSolo,
        sideSolo,
        revision,
        masterInLevel,
        masterOutput,
        harmonics,
        lfSensitivity,
        oversampling,
        outLevelPostParallel,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        row(Taper::linearWithOff, "Input", -48, 0, "dB"),
        row(Taper::linearWithOff, "Output", -36, 12, "dB"),
        linear("Attack", 0, 7),
        linear("Release", 0, 7),
        integer("Ratio", 0, 4),
        linear("Side Input", -48, 0, "dB"),
        linear("Side Output", -36, 12, "dB"),
        linear("Side Attack", 0, 7),
        linear("Side Release", 0, 7),
        integer("Side Ratio", 0, 4),
        dynamicsRows::mode,
        dynamicsRows::parallel,
        dynamicsRows::meterCalibration,
        dynamicsRows::meterFullScale,
        dynamicsRows::midSolo,
        dynamicsRows::sideSolo,
        dynamicsRows::revision,
        dynamicsRows::masterIn,
        dynamicsRows::masterOut,
        dynamicsRows::harmonics,
        dynamicsRows::lfSensitivity,
        dynamicsRows::oversampling,
        integer("Out level post-parallel", 0, 1),
    };

    Urei1176();

    // The read-outs after the shared ones.
    enum Meter
    {
        outputStageMeter = firstOwnMeter, // the output stages' harmonic level, falling as it is read
        sideOutputStageMeter,
    };

    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    float getMeter(int index) override;
    float getGainReduction() override { return smallerGainReduction(); }

protected:
    void applyOwnRow(int index, float value, float normalised) override;
    void processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;

private:
    // The dry paths' output factors; unity until "Output" and "Side Output" are set.
    float dryOutput = 1.0f;
    float drySideOutput = 1.0f;
    bool outLevelAfterMix = false;
};
