/*
 * Declares the effect's parameter table, its audio entry points and the state they share. The
 * position of a row in the table is the index that applyParameter receives, so enum and table must
 * stay in step. Settings are kept as knob positions or flags, and the private design methods turn
 * them into filter coefficients held per channel. prepare must have set the sample rate before
 * those coefficients are valid for a stream, which the constructor does for 44100.
 */
#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "dsp/resample/Oversampler.h"
#include "dsp/stages/ParameterGlide.h"
#include "models/equalisers/Cue.h"

#include <array>

// A console channel module: a two-range input amplifier with an off position between the ranges, a low shelf, two
// peaking mids and a high shelf, third-order high- and low-pass filters, a cue, polarity and an output level. The
// input amplifier (in its upper range) and the output amplifier clip and add the second harmonic.
class Neve1084 : public TableEffect
{
public:
    static constexpr int effectId = 408;

    // The values index rows, so reordering one means reordering the other. The four mid 2 rows
    // must also keep the order of the mid 1 rows, because setMid maps between them by subtraction.
    enum Row
    {
        gain,
        highFreq,
        highGain,
        highPower,
        mid1Freq,
        mid1Gain,
        mid1Q,
        mid1Power,
        mid2Freq,
        mid2Gain,
        mid2Q,
        mid2Power,
        lowFreq,
        lowGain,
        lowPower,
        hpfFreq,
        hpfMute,
        lpfFreq,
        lpfMute,
        cue,
        phase,
        eqPower,
        level,
        oversampling,
        rowCount
    };

    // Gain is a position from 0 to 1 that setGainLaw turns into decibels, whereas Level is already
    // in decibels. Cue has five positions: off and the four bands.
    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Gain", 0, 1, "dB"),  linear("High Freq", 0, 1),      linear("High Gain", 0, 1),
        integer("High Power", 0, 1), linear("Mid1 Freq", 0, 1),      linear("Mid1 Gain", 0, 1),
        integer("Mid1 Q", 0, 1),     integer("Mid1 Power", 0, 1),    linear("Mid2 Freq", 0, 1),
        linear("Mid2 Gain", 0, 1),   integer("Mid2 Q", 0, 1),        integer("Mid2 Power", 0, 1),
        linear("Low Freq", 0, 1),    linear("Low Gain", 0, 1),       integer("Low Power", 0, 1),
        linear("HPF Freq", 0, 1),    integer("HPF Mute", 0, 1),      linear("LPF Freq", 0, 1),
        integer("LPF Mute", 0, 1),   integer("Cue", 0, 4),           integer("Phase", 0, 1),
        integer("EQ Power", 0, 1),   linear("Level", -16, 16, "dB"), integer("Oversampling", 0, 1),
    };

    Neve1084();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;

    [[nodiscard]] float inputGainTarget() const { return inputGain.target; }
    [[nodiscard]] float inputGainCurrent() const { return inputGain.current; }
    // This and lowGainPosition report where the glide is now, which lags behind the last value set
    // until the glide ends.
    [[nodiscard]] float lowFreqPosition() const { return lowFreqGlide.current; }
    [[nodiscard]] float lowGainPosition() const { return lowGainGlide.current; }

protected:
    void applyParameter(int index, float value, float normalised) override;
    [[nodiscard]] int latencySamples() const override
    {
        // Both amplifier stages run at twice the rate, one after the other.
        const Channel& c = channelState[0];
        // The first channel speaks for both, since prepare gives them the same factor. The result
        // doesn't depend on the gain range, because inputStage delays the block even when it
        // doesn't clip.
        return oversample ? c.input.oversampler.latency() + c.output.oversampler.latency() : 0;
    }

private:
    // Each amplifier in each channel needs its own set, as all three members carry state from
    // block to block.
    struct Stage
    {
        BiquadSection preFilter;
        OnePoleSection dcBlock;
        Oversampler oversampler;
    };

    // The low band and the cut filters are third-order, hence a biquad and a one-pole for each;
    // the other bands fit in one biquad.
    struct Channel
    {
        BiquadSection lowBiquad;
        OnePoleSection lowOnePole;
        BiquadSection mid1;
        BiquadSection mid2;
        BiquadSection high;
        BiquadSection highPassBiquad;
        OnePoleSection highPassOnePole;
        BiquadSection lowPassBiquad;
        OnePoleSection lowPassOnePole;
        Stage input;
        Stage output;
    };

    struct MidSettings
    {
        float freq = 0.5f;
        float gain = 0.5f;
        // The halfway value lasts only until the Q row is first set, after which setMid stores
        // whole numbers.
        float q = 0.5f;
        bool on = true;
    };

    // These write the first channel only, apart from designPreFilters, and the caller must copy
    // the result across.
    void designLow();
    void designMid(int which);
    void designHigh();
    void designHighPass();
    void designLowPass();
    void designPreFilters();
    void designBands();
    void copyToSecondChannel();
    void setGainLaw(float v);
    void setMid(int index, float value);
    void inputStage(Stage& stage, BlockBuffer& y);
    void outputStage(Stage& stage, BlockBuffer& y);

    int channels = 2;
    float sampleRate = 44100.0f;
    std::array<Channel, 2> channelState{};
    SmoothedGain inputGain; // scale 2 is the polarity
    SmoothedGain outputLevel;
    Clipper clipperA;
    Clipper clipperB;
    // One work buffer serves both stages and both channels, because each use ends before the next
    // begins.
    alignas(16) float oversampled[2 * blockSize]{};

    // Only the low band's two positions glide; the other bands and the cut filters are redesigned
    // as soon as a value arrives.
    ParameterGlide lowGainGlide{0.5f, 0.5f, false, false, false};
    ParameterGlide lowFreqGlide{0.5f, 0.5f, false, false, false};
    float highFreqPosition = 0.5f;
    float highGainPosition = 0.5f;
    std::array<MidSettings, 2> mids{};
    float highPassPosition = 0.5f;
    float lowPassPosition = 0.5f;
    bool upperRange = false;
    bool highOn = true;
    bool lowOn = true;
    bool highPassMuted = false;
    bool lowPassMuted = false;
    bool eqOn = true;
    bool oversample = false;
    Cue cueSelector = Cue::off;
};
