/*
 * Describes a compressor effect through its parameter table, its lamp read-outs and the state that
 * its unit revision selects. The mid/side base class supplies the shared stages, rows and meters,
 * and the overrides here add the model's own. Settings arrive by row index, the revision turns
 * into filter coefficients and a drive constant, and each audio block then uses them.
 */
#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/stages/Comp160Stage.h"
#include "models/common/MidSideDynamics.h"
#include "models/dynamics/TQdbx160.h"

#include <array>

// The complete VCA compressor: a linked stereo stage, or mid and side stages with their own controls, three unit
// revisions with their own timing and colour, a parallel mix and a fixed output circuit.
class Comp160DSP : public MidSideDynamics<TQdbx160>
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

    // Entry i describes Row i, so both lists must change together: index 14, for instance, is
    // revision in each.
    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        logarithmic("Threshold", 0.01f, 3, "Volts"),
        integer("Overeasy", 0, 1),
        linear("Compression", 0, 1, ":"),
        linear("Output Gain", -20, 20, "dB"),
        logarithmic("Side Threshold", 0.01f, 3, "Volts"),
        integer("Side Overeasy", 0, 1),
        linear("Side Compression", 0, 1, ":"),
        linear("Side Output Gain", -20, 20, "dB"),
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
    };

    // The read-outs after the shared ones: the threshold lamps, 1 when lit.
    enum Meter
    {
        // Starting at firstOwnMeter keeps these indices clear of the shared ones, which getMeter
        // passes on to sharedMeter.
        belowThresholdMeter = firstOwnMeter,
        aboveThresholdMeter,
        sideBelowThresholdMeter,
        sideAboveThresholdMeter,
    };

    Comp160DSP();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    float getMeter(int index) override;
    float getGainReduction() override { return smallerGainReduction(); }

protected:
    void applyOwnRow(int index, float value, float normalised) override;
    void processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;

private:
    void updateRevision();

    // Coefficients are equal within each pair, but every section keeps its own signal history.
    BiquadSection lowColour[2], highColour[2];
    Comp160Stage outputCircuit;
    // Replaced by updateRevision during construction, so the initial value never reaches the
    // audio. The output circuit receives its product with harmonicsGain.
    float driveConstant = 1.0f;
    float harmonicsGain = 1.0f;
    // Kept within 0 to 2; the stages are given this value plus one.
    int unitRevision = 0;
};
