/*
 * Declares an equaliser whose switch positions are held as integer steps and turned into filter
 * coefficients by private design methods. Parameter changes reach those methods through
 * applyParameter, and prepare runs them all again for a new sample rate. Audio passes through
 * per-channel sections in process, which handles one or two channels.
 */
#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "dsp/resample/Oversampler.h"

#include <array>

// A three-band studio equaliser with stepped controls. Every band is built from the resistors and capacitors that
// its switches select, so each step follows the circuit's curve; a squared copy of the signal adds the second
// harmonic.
class NeumannW495b : public TableEffect
{
public:
    static constexpr int effectId = 405;

    enum Row
    {
        highFreq,
        highGain,
        midFreq,
        midGain,
        midQ,
        lowFreq,
        lowGain,
        highPass,
        lowPass,
        inGain,
        outLevel,
        oversampling,
        rowCount
    };

    // Entries are matched to Row by position, so both lists must keep the same order;
    // applyParameter switches on that index.
    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        integer("High Freq", 0, 2),
        integer("High Gain", 0, 10),
        integer("Mid Freq", 0, 10),
        integer("Mid Gain", 0, 10),
        integer("Mid Q", 0, 2),
        integer("Low Freq", 0, 2),
        integer("Low Gain", 0, 10),
        integer("HPF", 0, 3),
        integer("LPF", 0, 4),
        linear("In Gain", -10, 10, "dB"),
        linear("Out Level", -10, 10, "dB"),
        integer("Oversampling", 0, 1),
    };

    // One channel's sections, exposed so that the band designs can be checked against their prototypes.
    struct Channel
    {
        OnePoleSection fixedShelf;
        BiquadSection low;
        BiquadSection mid;
        BiquadSection high;
        BiquadSection highPassBiquad;
        OnePoleSection highPassOnePole;
        BiquadSection lowPassBiquad;
        OnePoleSection lowPassOnePole;
        // Runs at twice the host rate while oversampling is on, unlike the other sections.
        BiquadSection harmonicsPreFilter;
        OnePoleSection harmonicsHighPass;
        Oversampler oversampler;
    };

    NeumannW495b();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;

    // The index is not checked: c must be 0 or 1.
    [[nodiscard]] const Channel& channel(int c) const { return channelState[static_cast<size_t>(c)]; }

protected:
    void applyParameter(int index, float value, float normalised) override;
    // Channel 0 can answer for both, as prepare gives each oversampler the same factor.
    [[nodiscard]] int latencySamples() const override { return oversample ? channelState[0].oversampler.latency() : 0; }

private:
    void designLow();
    void designMid();
    void designHigh();
    void designHighPass();
    void designLowPass();
    void designPreFilter();
    void designAll();
    // Has to follow any design call, because those write to channel 0 alone.
    void copyToSecondChannel();

    int channels = 2;
    float sampleRate = 44100.0f;
    std::array<Channel, 2> channelState{};
    SmoothedGain inputGain;
    SmoothedGain outputGain;
    // Scratch space for one block at twice the rate, shared by the channels because process
    // finishes one before starting the next.
    alignas(16) float oversampled[2 * blockSize]{};

    // The constructor designs the filters from these values, before any parameter arrives. Gain
    // step 5 is the flat middle of 0 to 10.
    int lowFreqStep = 1;
    int lowGainStep = 5;
    int midFreqStep = 5;
    int midGainStep = 5;
    int midQStep = 1;
    int highFreqStep = 1;
    int highGainStep = 5;
    int highPassStep = 0;
    int lowPassStep = 0;
    bool oversample = false;
};
