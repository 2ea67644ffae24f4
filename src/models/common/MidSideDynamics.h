#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "dsp/effect/ParameterDescriptor.h"
#include "dsp/effect/TableEffect.h"
#include "models/common/Gains.h"
#include "models/common/MeterBank.h"
#include "models/common/MidSide.h"
#include "models/common/OversamplingDriver.h"
#include "models/common/ParallelMix.h"
#include "models/common/SoloGates.h"
#include "models/common/StageTrio.h"

#include <algorithm>
#include <span>

// The rows that the compressors' tables share, each described once.
namespace dynamicsRows
{
inline constexpr ParameterDescriptor mode = integer("Mode", 0, 1);
inline constexpr ParameterDescriptor parallel = linear("Parallel", 0, 100, "%");
inline constexpr ParameterDescriptor meterCalibration = linear("Meter calibration", -36, 0, "dB");
inline constexpr ParameterDescriptor meterFullScale = linear("Fondo scala meter", 0, 24, "dB");
inline constexpr ParameterDescriptor midSolo = integer("Mid Solo", 0, 1);
inline constexpr ParameterDescriptor sideSolo = integer("Side Solo", 0, 1);
inline constexpr ParameterDescriptor revision = integer("Revision", 0, 2);
inline constexpr ParameterDescriptor masterIn = linear("Master In Level", -15, 15, "dB");
inline constexpr ParameterDescriptor masterOut = linear("Master Output", -15, 15, "dB");
inline constexpr ParameterDescriptor harmonics = linear("Harmonics", -15, 15);
inline constexpr ParameterDescriptor lfSensitivity = linear("LF Sens", 0, 15, "dB");
inline constexpr ParameterDescriptor oversampling = integer("Oversampling", 0, 2);
} // namespace dynamicsRows

// What a change of "Mode" does besides switching the paths.
enum class ModeChange
{
    switchesOnly,
    preparesAgain, // the stages are prepared again with the stored channel count and rate
};

// Where a model keeps the rows that every mid/side compressor has; -1 for a row it lacks.
struct SharedDynamicsRows
{
    int mode = -1;
    int parallel = -1;
    int meterCalibration = -1;
    int meterFullScale = -1;
    int midSolo = -1;
    int sideSolo = -1;
    int oversampling = -1; // a three-way 1x, 2x, 4x switch
    int masterIn = -1;     // a master trim in dB that glides
    int masterOut = -1;
    ModeChange modeChange = ModeChange::switchesOnly;
};

// The shared rows of a model, found by the names of its Row enum.
template <typename Model>
constexpr SharedDynamicsRows sharedRowsOf(ModeChange modeChange)
{
    SharedDynamicsRows found;
    found.mode = Model::mode;
    found.parallel = Model::parallel;
    found.meterCalibration = Model::meterCalibration;
    found.meterFullScale = Model::meterFullScale;
    found.midSolo = Model::midSolo;
    found.sideSolo = Model::sideSolo;
    if constexpr (requires { Model::oversampling; })
        found.oversampling = Model::oversampling;
    if constexpr (requires { Model::masterInLevel; })
        found.masterIn = Model::masterInLevel;
    if constexpr (requires { Model::masterOutput; })
        found.masterOut = Model::masterOutput;
    found.modeChange = modeChange;
    return found;
}

// A parallel mix after the working path: each channel's dry block, delayed in place to meet the processed one.
inline void mixWithAlignedDry(BlockBuffer* outputs, BlockBuffer* dry, int channels, OversamplingDriver& oversampler,
                              const MixGains& mix)
{
    for (int k = 0; k < channels; ++k)
    {
        oversampler.align(dry[k], k);
        mixParallel(outputs[k], dry[k], mix.wet, mix.dry);
    }
}

// The shell of a compressor that runs one linked stereo stage or a mid and a side stage with their own controls:
// its shared state and rows, the bypass-or-oversampled run, the split, measure, stage and join of the mid/side
// path, the solos and the shared read-outs. A Stage offers prepare(channels, settings...), reset(),
// process(outputs, inputs, sideChainCount), soloGain() (the gain whose scale 1 is the solo gate) and
// readGainReductionDb().
template <typename Stage>
class MidSideDynamics : public TableEffect
{
public:
    // Meter indices of getMeter that every mid/side compressor shares; a model's own follow them.
    enum SharedMeter
    {
        gainReductionMeter,     // dB: the stereo stage's, or the mid stage's
        sideGainReductionMeter, // dB
        inputMeter,             // dB: the larger channel, or mid
        sideInputMeter,
        outputMeter,
        sideOutputMeter,
        firstOwnMeter,
    };

    void reset() override
    {
        stages.forAll([](Stage& stage) { stage.reset(); });
        oversampler.reset();
    }

    // The stages and meters at the working rate; a model with more to prepare, or with meters that keep their rate,
    // has its own.
    void prepare(int inputs, int, float rate) override
    {
        const float workingRate = storePrepare(inputs, rate);
        stages.prepare(channels, workingRate);
        meters.setSampleRate(workingRate);
    }

    void setActive(int state) override { active = state; }
    void tickMeters(int elapsedMs) override { meters.decay(elapsedMs); }

protected:
    MidSideDynamics(std::span<const ParameterDescriptor> table, const SharedDynamicsRows& sharedRows)
        : TableEffect(table)
        , shared(sharedRows)
    {
        meters.init();
        setAtOnce(parallelMix, 0.0f);
        oversampler.startAtBaseRate();
    }

    [[nodiscard]] int latencySamples() const override { return oversampler.latency(); }

    // The channel count and rate of a prepare; returns the rate that the working path runs at.
    float storePrepare(int inputs, float rate)
    {
        channels = std::clamp(inputs, 1, 2);
        sampleRate = rate;
        return rate * static_cast<float>(oversampler.factor());
    }

    [[nodiscard]] bool midSideActive() const { return midSide && channels == 2; }

    void applyParameter(int index, float value, float normalised) final
    {
        if (!applySharedRow(index, value, normalised))
            applyOwnRow(index, value, normalised);
    }

    // A row that is the model's own.
    virtual void applyOwnRow(int index, float value, float normalised) = 0;

    // The model's path on one slice at the working rate: inputs holds the main inputs, then sideChainCount side
    // chains.
    virtual void processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) = 0;

    // The block through processCore at the working rate, its inputs first scaled by gain into scaled; bypassed, the
    // input aligned to the latency while the meters fall. Returns whether the path ran.
    bool runWorkingPath(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount, float gain,
                        BlockBuffer (&scaled)[OversamplingDriver::maxInputs])
    {
        if (active == 0)
        {
            meters.releaseBlocks(channels);
            oversampler.bypassAligned(outputs, inputs, channels);
            return false;
        }
        oversampler.runScaled(outputs, inputs, scaled, channels, sideChainCount, gain,
                              [this, sideChainCount](BlockBuffer* o, const BlockBuffer* i)
                              { processCore(o, i, sideChainCount); });
        return true;
    }

    // Split into mid and side with their keys, measure, paths(processed, midIn, sideIn) makes the processed pair,
    // measure again and join.
    template <typename Paths>
    void runMidSide(BlockBuffer* outputs, const BlockBuffer& left, const BlockBuffer& right,
                    const BlockBuffer* sideChains, int sideChainCount, float sideScale, Paths&& paths)
    {
        KeyedBlock midIn, sideIn;
        splitKeyedMidSide(midIn, sideIn, left, right, sideChains, sideChainCount, sideScale);
        meters.measureInputs(midIn.signal(), sideIn.signal());
        BlockBuffer processed[2];
        paths(processed, midIn, sideIn);
        meters.measureOutputs(processed, 2);
        joinMidSide(outputs[0], outputs[1], processed[0], processed[1]);
    }

    // The mid and side stages on their keyed inputs.
    void runMidSideStages(BlockBuffer (&processed)[2], KeyedBlock& midIn, KeyedBlock& sideIn)
    {
        stages.mid.process(&processed[0], midIn.blocks, 1);
        stages.side.process(&processed[1], sideIn.blocks, 1);
    }

    // Measure, path(outputs, inputs), measure.
    template <typename Path>
    void runStereo(BlockBuffer* outputs, const BlockBuffer* inputs, Path&& path)
    {
        meters.measureInputs(inputs, channels);
        path(outputs, inputs);
        meters.measureOutputs(outputs, channels);
    }

    // The shared read-outs; noMeterReading for any other index.
    float sharedMeter(int index)
    {
        const bool ms = midSideActive();
        switch (index)
        {
        case gainReductionMeter:
            return stages.main(ms).readGainReductionDb();
        case sideGainReductionMeter:
            return ms ? stages.side.readGainReductionDb() : noMeterReading;
        case inputMeter:
            return mainLevelDb(meters.input, ms);
        case sideInputMeter:
            return ms ? levelDb(meters.input[1].output) : noMeterReading;
        case outputMeter:
            return mainLevelDb(meters.output, ms);
        case sideOutputMeter:
            return ms ? levelDb(meters.output[1].output) : noMeterReading;
        default:
            return noMeterReading;
        }
    }

    // The smaller of the two gain-reduction read-outs.
    float smallerGainReduction()
    {
        return std::min(sharedMeter(gainReductionMeter), sharedMeter(sideGainReductionMeter));
    }

    int channels = 2;
    float sampleRate = 44100.0f;
    bool midSide = false;
    StageTrio<Stage> stages;
    MeterBank meters;
    SmoothedGain parallelMix; // the wet fraction; starts dry
    SmoothedGain masterIn;
    SmoothedGain masterOut;
    SoloGates solo;
    OversamplingDriver oversampler;

private:
    // Mid's level, or the larger channel's.
    [[nodiscard]] float mainLevelDb(const MeterBallistics (&pair)[2], bool ms) const
    {
        return ms ? levelDb(pair[0].output) : largerLevelDb(pair[0], pair[1], channels);
    }

    // Acts on one of the shared rows; false for a row of the model's own.
    bool applySharedRow(int index, float value, float n)
    {
        if (index < 0)
            return false;
        if (index == shared.mode)
        {
            const bool changed = (value > 0.5f) != midSide;
            midSide = value > 0.5f;
            if (changed && shared.modeChange == ModeChange::preparesAgain)
                prepare(channels, channels, sampleRate);
        }
        else if (index == shared.parallel)
            setAtOnce(parallelMix, n);
        else if (index == shared.meterCalibration)
            meters.setCalibrationDb(value);
        else if (index == shared.meterFullScale)
            meters.setFullScaleDb(value);
        else if (index == shared.midSolo)
            solo.setMidSolo(value > 0.5f, stages.mid.soloGain(), stages.side.soloGain());
        else if (index == shared.sideSolo)
            solo.setSideSolo(value > 0.5f, stages.mid.soloGain(), stages.side.soloGain());
        else if (index == shared.masterIn)
            masterIn.setTargetDb(value);
        else if (index == shared.masterOut)
            masterOut.setTargetDb(value);
        else if (index == shared.oversampling)
        {
            oversampler.setFactor(OversamplingDriver::factorAtPosition(static_cast<int>(value)));
            prepare(channels, channels, sampleRate);
        }
        else
            return false;
        return true;
    }

    SharedDynamicsRows shared;
};
