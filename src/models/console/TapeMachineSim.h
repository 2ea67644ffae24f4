#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/delay/Lfo.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "dsp/resample/Oversampler.h"
#include "models/common/BasicDelay.h"

#include <array>

// A tape recorder: record level into the tape, record pre-emphasis, tape saturation (optionally at four times the
// rate), playback de-emphasis, three speeds and two bias settings that set the band limits and equalisation, a
// shaped noise-and-hum floor, and wow and flutter as a delay swept by slow oscillators. It lives inside other
// models, which prepare it; until then it runs at a placeholder rate of 1 Hz.
class TapeMachineSim : public TableEffect
{
public:
    enum Row
    {
        recLevel,
        playBackLevel,
        tapeSpeed,
        bias,
        noiseLevel,
        meterMode,
        wowFlutter,
        meterCalibration,
        meterFullScale,
        oversampling,
        blend,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Rec Level", -24, 24, "dB"),
        linear("Play Back Level", -24, 24, "dB"),
        integer("Tape Speed", 0, 2),
        integer("Bias", 0, 1),
        linear("Noise Level", 0, 10),
        integer("VU/PPM", 0, 1),
        linear("Wow/Flutter", 0, 100),
        linear("Meter calibration", -36, 0, "dB"),
        linear("Fondo scala meter", 0, 24, "dB"),
        integer("Oversampling", 0, 1),
        linear("Blend", 0, 100, "%"),
    };

    // Samples of each channel's wow line: the longest sweep, 15 ms, fits at up to 768 kHz.
    static constexpr int wowLineLength = 16384;

    TapeMachineSim();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    // Meter indices of getMeter: the channels' record levels in dB, read 1.5 dB low (channel 1's for both with one
    // channel).
    enum Meter
    {
        channel1Meter,
        channel2Meter,
    };

    float getMeter(int index) override;
    void tickMeters(int elapsedMs) override;

    // The blend share an owner mixes with; the model itself never applies it.
    [[nodiscard]] float blendShare() const { return blendGain.target; }

    // The delay of the oversampled saturation, which the model itself does not report (an owner may).
    [[nodiscard]] int saturationLatency() const { return oversamplingOn ? channelState[0].oversampler.latency() : 0; }

protected:
    void applyParameter(int index, float value, float normalised) override;

private:
    struct Channel
    {
        MeterBallistics meter;
        OnePoleSection preEmphasis;
        OnePoleSection deEmphasis;
        OnePoleSection lowPass;
        OnePoleSection highPass;
        BiquadSection dip;
        BiquadSection noiseShaping;
        Oversampler oversampler;
        BasicDelay wowLine{wowLineLength};
    };

    // A sine by rotation in double precision, restarted now and then so that its amplitude cannot drift.
    struct HumOscillator
    {
        double cosine = 1.0;
        double sine = 0.0;
        double stepCosine = 1.0;
        double stepSine = 0.0;
        int samples = 0; // produced since the last restart

        void restart()
        {
            cosine = 1.0;
            sine = 0.0;
            samples = 0;
        }
    };

    void designFilters();
    void bypass(BlockBuffer* outputs, const BlockBuffer* inputs);
    void saturate(Channel& c, BlockBuffer& y);
    void makeHum();
    void addNoiseAndHum(BlockBuffer* outputs);
    void wowAndFlutter(BlockBuffer* outputs);

    float sampleRate = 1.0f;
    int channels = 2;

    SmoothedGain recordGain;
    SmoothedGain playbackGain;
    SmoothedGain noiseGain;
    SmoothedGain blendGain;

    int speed = 0;
    int biasSetting = 0;
    float wowAmount = 0.0f;
    bool noiseOn = false;
    bool oversamplingOn = false;

    std::array<Channel, 2> channelState{};
    Clipper tapeCurve;

    std::array<HumOscillator, 4> hum{};
    Lfo wow;           // sine, rate swept by randomWow
    Lfo randomWow;     // random steps at 0.8 Hz
    Lfo flutter;       // sine, rate swept by randomFlutter
    Lfo randomFlutter; // random steps at 3.5 Hz
    BiquadSection wowSmoother;
    BiquadSection flutterSmoother;
    int wowDelayState = 0; // in 1/8192 samples, as the gliding read returns it

    alignas(16) float oversampled[4 * blockSize]{};
    BlockBuffer humBlock;
    BlockBuffer negatedHum;
    BlockBuffer noiseBlock;
};
