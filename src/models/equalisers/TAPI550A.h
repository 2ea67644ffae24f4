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

// A four-band console equaliser: shelving or peaking low and high bands, two peaking mids, a fixed band-pass, a cue
// that isolates one band, and a low-passed, clipped copy of the signal whose low-order harmonics are added back.
class TAPI550A : public TableEffect
{
public:
    static constexpr int effectId = 410;

    enum Row
    {
        gain,
        outLevel,
        highFreq,
        highGain,
        highMode,
        highPower,
        mid1Freq,
        mid1Gain,
        mid1Power,
        mid2Freq,
        mid2Gain,
        mid2Power,
        lowFreq,
        lowGain,
        lowMode,
        lowPower,
        bandPassPower,
        cue,
        oversampling,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Gain", -15, 15, "dB"), linear("Out Level", -15, 15, "dB"), linear("High Freq", 0, 1),
        linear("High Gain", 0, 1),     integer("High Mode", 0, 1),         integer("High Power", 0, 1),
        linear("Mid1 Freq", 0, 1),     linear("Mid1 Gain", 0, 1),          integer("Mid1 Power", 0, 1),
        linear("Mid2 Freq", 0, 1),     linear("Mid2 Gain", 0, 1),          integer("Mid2 Power", 0, 1),
        linear("Low Freq", 0, 1),      linear("Low Gain", 0, 1),           integer("Low Mode", 0, 1),
        integer("Low Power", 0, 1),    integer("BPF Power", 0, 1),         integer("Cue", 0, 4),
        integer("Oversampling", 0, 1),
    };

    enum Band
    {
        low,
        mid1,
        mid2,
        high,
        bandCount
    };

    TAPI550A();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    // Meter indices of getMeter: every index reads the one indicator.
    enum Meter
    {
        harmonicsMeter, // 0..1
    };

    float getMeter(int index) override;

    [[nodiscard]] const BiquadSection& bandSection(int channel, Band band) const
    {
        return channelState[static_cast<size_t>(channel)].bands[band];
    }
    [[nodiscard]] float lowGainPosition() const { return lowGainGlide.current; }

protected:
    void applyParameter(int index, float value, float normalised) override;
    [[nodiscard]] int latencySamples() const override { return oversample ? channelState[0].oversampler.latency() : 0; }

private:
    struct Channel
    {
        std::array<BiquadSection, bandCount> bands;
        OnePoleSection dcBlock;
        BiquadSection bandPassHigh;
        BiquadSection bandPassLow;
        BiquadSection harmonicsPreFilter;
        Oversampler oversampler;
    };

    struct BandSettings
    {
        float freq = 0.5f;
        float gain = 0.5f;
        bool on = true;
        bool peak = false;
    };

    void designBand(Band band);
    void designPeak(BiquadSection& section, float hz, float position, bool cued);
    void designBandPass();
    void designPreFilter();
    [[nodiscard]] int cuedBand() const;
    void harmonics(Channel& c, BlockBuffer& y, BlockBuffer& k, bool measure);

    int channels = 2;
    float sampleRate = 44100.0f;
    std::array<Channel, 2> channelState{};
    SmoothedGain inputGain;
    SmoothedGain outputGain;
    Clipper clipper;
    alignas(16) float oversampled[2 * blockSize]{};

    std::array<BandSettings, bandCount> settings{};
    ParameterGlide lowGainGlide{0.5f, 0.5f, false, false, false};
    bool bandPassOn = false;
    Cue cueSelector = Cue::off;
    bool oversample = false;
    float harmonicsLevel = 0.0f;
};
