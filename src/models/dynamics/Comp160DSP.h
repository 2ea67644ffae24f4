#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/stages/Comp160Stage.h"
#include "models/common/MeterBank.h"
#include "models/common/OversamplingDriver.h"
#include "models/common/SoloGates.h"
#include "models/common/StageTrio.h"
#include "models/dynamics/TQdbx160.h"

#include <array>

// The complete VCA compressor: a linked stereo stage, or mid and side stages with their own controls, three unit
// revisions with their own timing and colour, a parallel mix and a fixed output circuit.
class Comp160DSP : public TableEffect
{
public:
    static constexpr int effectId = 421;

    enum Row
    {
        threshold,
        overeasy,
        compression,
        outputGain,
        sideThreshold,
        sideOvereasy,
        sideCompression,
        sideOutputGain,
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
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        logarithmic("Threshold", 0.01f, 3, "Volts"),
        integer("Overeasy", 0, 1),
        linear("Compression", 0, 1, ":"),
        linear("Output Gain", -20, 20, "dB"),
        logarithmic("Side Threshold", 0.01f, 3, "Volts"),
        integer("Side Overeasy", 0, 1),
        linear("Side Compression", 0, 1, ":"),
        linear("Side Output Gain", -20, 20, "dB"),
        integer("Mode", 0, 1),
        linear("Parallel", 0, 100, "%"),
        linear("Meter calibration", -36, 0, "dB"),
        linear("Fondo scala meter", 0, 24, "dB"),
        integer("Mid Solo", 0, 1),
        integer("Side Solo", 0, 1),
        integer("Revision", 0, 2),
        linear("Master In Level", -15, 15, "dB"),
        linear("Master Output", -15, 15, "dB"),
        linear("Harmonics", -15, 15),
        linear("LF Sens", 0, 15, "dB"),
        integer("Oversampling", 0, 2),
    };

    Comp160DSP();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    float getMeter(int index) override;
    float getGainReduction() override;
    void setActive(int state) override { active = state; }
    void tickMeters(int elapsedMs) override { meters.decay(elapsedMs); }

protected:
    void applyParameter(int index, float value, float normalised) override;
    [[nodiscard]] int latencySamples() const override { return oversampler.latency(); }

private:
    void updateRevision();
    void processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount);
    // The solo switches gate the mid and side stages' processed signals.
    void updateSolo();
    [[nodiscard]] bool midSideActive() const { return midSide && channels == 2; }

    int channels = 2;
    float sampleRate = 44100.0f;
    bool midSide = false;
    StageTrio<TQdbx160> stages;
    MeterBank meters;
    SmoothedGain parallelMix; // starts dry
    SmoothedGain masterIn;
    SmoothedGain masterOut;
    BiquadSection lowColour[2], highColour[2];
    Comp160Stage outputCircuit;
    float driveConstant = 1.0f;
    float harmonicsGain = 1.0f;
    int unitRevision = 0;
    SoloGates solo;
    OversamplingDriver oversampler;
};
