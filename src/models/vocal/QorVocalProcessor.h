#pragma once

#include "dsp/effect/SoloMuteSet.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/fft/SpectrumAnalyser.h"
#include "models/common/OversamplingDriver.h"
#include "models/vocal/VocalCompressor.h"
#include "models/vocal/VocalDelay.h"
#include "models/vocal/VocalEnhancer.h"
#include "models/vocal/VocalEqualiser.h"
#include "models/vocal/VocalLimiter.h"
#include "models/vocal/VocalMaster.h"
#include "models/vocal/VocalMicPre.h"
#include "models/vocal/VocalMultiband.h"
#include "models/vocal/VocalSpace.h"
#include "models/vocal/VocalTape.h"

#include <array>
#include <memory>

// A vocal channel strip: nine modules in a fixed chain, each with power and solo, then the master section.
// Soloing any module bypasses every module not soloed; a module powered off stays bypassed even when soloed.
// The front end (mic pre and tape) can run oversampled. The chain is mono or stereo up to the equaliser and takes
// the output's channel count from the space on.
//
// "Space Model", "Reverb Time mult" and prepare build impulse responses, which allocates: the caller keeps them
// apart from process.
class QorVocalProcessor final : public TableEffect
{
public:
    static constexpr int effectId = 415;

    enum Module
    {
        micPreModule,
        tapeModule,
        enhancerModule,
        multibandModule,
        compressorModule,
        equaliserModule,
        spaceModule,
        delayModule,
        limiterModule,
        moduleCount
    };

    enum Row
    {
        micPrePower,
        micPreSolo,
        micPreModel,
        micGain,
        micPhase,
        micLevel,
        tapePower,
        tapeSolo,
        tapeModel,
        tapeAmount,
        tapeBlend,
        tapeLevel,
        enhancerPower,
        enhancerSolo,
        enhancerModel,
        enhancerAmount,
        enhancerLevel,
        multibandPower,
        multibandSolo,
        multibandModel,
        deBoxAmount,
        deBoxFreq,
        deEsserAmount,
        deEsserFreq,
        multibandLevel,
        compressorPower,
        compressorSolo,
        compressorModel,
        compressorAmount,
        compressorTime,
        compressorLfSens,
        compressorLevel,
        eqPower,
        eqSolo,
        eqModel,
        eqLowCut,
        eqLowGain,
        eqLowFreq,
        eqMidGain,
        eqMidFreq,
        eqHighGain,
        eqHighFreq,
        eqLevel,
        spacePower,
        spaceSolo,
        spaceModel,
        spaceAmount,
        spaceWide,
        spaceTone,
        spaceLevel,
        delayPower,
        delaySolo,
        delayModel,
        delayAmount,
        delayTime,
        syncSpeed,
        delaySync,
        delayLevel,
        limiterPower,
        limiterSolo,
        limiterThreshold,
        masterLeft,
        masterRight,
        masterStereoMode,
        oversampling,
        eqPosition,
        micPreHighPass,
        spaceDepth,
        eqLowCutOn,
        deBoxCue,
        deEsserCue,
        expanderGate,
        reverbTimeMult,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        integer("Mic Pre Power", 0, 1),
        integer("Mic Pre Solo", 0, 1),
        integer("Mic Pre Model", 0, 4),
        row(Taper::bipolarLinear, "Mic Gain", -30, 15, "dB"),
        integer("Mic Phase", 0, 1),
        linear("Mic Level", -15, 15, "dB"),
        integer("Tape Power", 0, 1),
        integer("Tape Solo", 0, 1),
        integer("Tape Model", 0, 9),
        linear("Tape Amount", 0, 24),
        linear("Tape Blend", 0, 10),
        linear("Tape Level", -15, 15, "dB"),
        integer("Enhancer Power", 0, 1),
        integer("Enhancer Solo", 0, 1),
        integer("Enhancer Model", 0, 4),
        linear("Enhancer Amount", 0, 10),
        linear("Enhancer Level", -15, 15, "dB"),
        integer("MultiB Power", 0, 1),
        integer("MultiB Solo", 0, 1),
        integer("MultiB Model", 0, 5),
        linear("De-box Amount", 0, 15, "dB"),
        logarithmic("De-box Freq", 200, 1000, "Hz"),
        linear("De-esser Amount", 0, 15, "dB"),
        logarithmic("De-esser Freq", 2000, 10000, "Hz"),
        linear("MultiB Level", -15, 15, "dB"),
        integer("Compr Power", 0, 1),
        integer("Compr Solo", 0, 1),
        integer("Compr Model", 0, 4),
        linear("Compr Amount", 0, 24, "dB"),
        linear("Compr Time", -10, 10),
        // Reversed: 0 dB at the bottom of the control, -15 dB at the top.
        linear("Compr LF Sens", 0, -15, "dB"),
        linear("Compr Level", -15, 15, "dB"),
        integer("EQ Power", 0, 1),
        integer("EQ Solo", 0, 1),
        integer("EQ Model", 0, 6),
        logarithmic("EQ Low Cut", 20, 300, "Hz"),
        linear("EQ Low Gain", -15, 15, "dB"),
        logarithmic("EQ Low Freq", 50, 400, "Hz"),
        linear("EQ Mid Gain", -15, 15, "dB"),
        logarithmic("EQ Mid Freq", 200, 5000, "Hz"),
        linear("EQ High Gain", -15, 15, "dB"),
        logarithmic("EQ High Freq", 1500, 16000, "Hz"),
        linear("EQ Level", -15, 15, "dB"),
        integer("Space Power", 0, 1),
        integer("Space Solo", 0, 1),
        integer("Space Model", 0, 24),
        linear("Space Amount", 0, 10),
        linear("Space Wide", -10, 10),
        linear("Space Tone", -10, 10),
        linear("Space Level", -15, 15, "dB"),
        integer("Delay Power", 0, 1),
        integer("Delay Solo", 0, 1),
        integer("Delay Model", 0, 6),
        linear("Delay Amount", 0, 10),
        logarithmic("Delay Time", 0.07f, 1.3f, "sec"),
        integer("sync_speed", 0, 10),
        integer("Delay Sync on/off", 0, 1),
        linear("Delay Level", -15, 15, "dB"),
        integer("Limiter Power", 0, 1),
        integer("Limiter Solo", 0, 1),
        linear("Limiter Threshold", -27, 0, "dB"),
        row(Taper::bipolarTwoSlopesOff, "Master Left", -48, 6, "dB"),
        row(Taper::bipolarTwoSlopesOff, "Master Right", -48, 6, "dB"),
        integer("Master Stereo Mode", 0, 1),
        integer("Oversampling", 0, 2),
        integer("EQ position", 0, 1),
        integer("Mic Pre HPF", 0, 1),
        linear("Space Depth", 0, 0.03f, "s"),
        integer("EQ HPF onoff", 0, 1),
        integer("Debox cue onoff", 0, 1),
        integer("De-esser cue onoff", 0, 1),
        linear("Expander Gate", -60, 0),
        linear("Reverb Time mult", 10, 200, "%"),
    };

    // What getDisplayData answers.
    enum DisplayRequest
    {
        analyserBandPositions = 0,
        analyserLevels = 1,
        equaliserCurve = 2,
        frequencyToPoint = 3,
        moduleStates = 4,
        pointToFrequency = 5,
    };

    // getMeter indices: each module's held peak at ten times its module index, and the read-outs beside them.
    enum MeterIndex
    {
        micPrePeakMeter = 0,
        tapePeakMeter = 10,
        enhancerPeakMeter = 20,
        multibandPeakMeter = 30,
        compressorPeakMeter = 40,
        equaliserPeakMeter = 50,
        spacePeakMeter = 60,
        delayPeakMeter = 70,
        deBoxGainMeter = 31,
        deEsserReductionMeter = 32,
        compressorMeter = 41,
        postMultibandMeter = 42,
        limiterGainMeter = 80,
        masterLeftMeter = 81,
        masterRightMeter = 82,
    };

    QorVocalProcessor();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    float getMeter(int index) override;
    int getDisplayData(int kind, float* data, int capacity) override;
    // Resumes where it was: no reset.
    void setActive(int state) override { active = state; }

    [[nodiscard]] const VocalSpace& spaceStage() const { return space; }

protected:
    void applyParameter(int index, float value, float normalised) override;
    [[nodiscard]] int latencySamples() const override;

private:
    void setSwitch(int index, float normalised);
    [[nodiscard]] bool runs(Module module) const { return switches.isAudible(module); }

    void bypass(BlockBuffer* outputs, const BlockBuffer* inputs);
    void runFrontEnd(BlockBuffer* outputs, const BlockBuffer* inputs);
    void frontEndBlock(BlockBuffer* outputs, const BlockBuffer* inputs);
    void followPostMultibandLevel(const BlockBuffer* blocks);

    int inputCount = 1;
    int outputCount = 1;
    float sampleRate = 44100.0f;
    OversamplingDriver frontEnd; // the mic pre and the tape

    VocalMicPre micPre;
    VocalTape tape;
    VocalEnhancer enhancer;
    VocalMultiband multiband;
    VocalCompressor compressor;
    VocalEqualiser equaliser;
    VocalSpace space;
    VocalDelay delay;
    VocalLimiter limiter;
    VocalMaster master;

    SoloMuteSet switches{moduleCount};
    bool equaliserFirst = false;
    float postMultibandLevel = 0.0f;
    std::unique_ptr<SpectrumAnalyser> analyser;
};
