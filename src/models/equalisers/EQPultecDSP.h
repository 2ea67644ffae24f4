#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "dsp/resample/Oversampler.h"
#include "dsp/stages/AnalogOutputStage.h"
#include "dsp/stages/ParameterGlide.h"

#include <array>

// A pair of passive tube equalisers in one unit: a program section (low boost and cut at one frequency, a high peak
// with bandwidth, a high shelf cut), a mid-range section (two peaks and a dip), switchable cut filters, an input
// clipper and tube output stages, with a response display. The boost, cut and bandwidth controls glide.
class EQPultecDSP : public TableEffect
{
public:
    static constexpr int effectId = 419;
    static constexpr int maxDisplayPoints = 1024;

    enum Row
    {
        filtersOn,
        inLevel,
        outLevel,
        clipperLevel,
        midOn,
        midLevel,
        peak1Freq,
        peak1Boost,
        dipFreq,
        dipBoost,
        peak2Freq,
        peak2Boost,
        programOn,
        programLevel,
        lowBoost,
        lowAtten,
        lowCps,
        bandwidth,
        highBoost,
        highAtten,
        highKcs,
        attenSel,
        highCut,
        lowCut,
        oversampling,
        calibration,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        integer("HPF/LPF On", 0, 1),
        linear("In Level", -15, 15, "dB"),
        linear("Out Level", -15, 15, "dB"),
        linear("Clipper", -12, 1),
        integer("Mid On", 0, 1),
        linear("Mid Level", -12, 12, "dB"),
        integer("Peak Freq", 0, 4),
        linear("Peak Boost", 0, 10),
        integer("DP Freq", 0, 10),
        linear("DP Boost", 0, 10),
        integer("Peak Freq", 0, 4),
        linear("Peak Boost", 0, 10),
        integer("EQP On", 0, 1),
        linear("EQP Level", -12, 12, "dB"),
        linear("Boost", 0, 10),
        linear("Atten", 0, 10),
        integer("Low CPS", 0, 3),
        linear("Bandwidth", 0, 10),
        linear("Boost", 0, 10),
        linear("Atten", 0, 10),
        integer("High Frequency KCS", 0, 6),
        integer("Atten Sel", 0, 2),
        linear("High Cut", 0, 10),
        linear("Low Cut", 0, 10),
        integer("Oversampling", 0, 1),
        linear("Calibration", -24, 0),
    };

    // The program section's three parts, for the audio (from the glides' positions) or the display (targets).
    struct ProgramSections
    {
        BiquadSection low;
        BiquadSection highPeak;
        OnePoleSection highAtten;
        OnePoleSection displayHighPass;
    };

    EQPultecDSP();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    // Meter indices of getMeter.
    enum Meter
    {
        clipActivityMeter, // the clipper's activity, 0..1
    };

    float getMeter(int index) override;

    // The display request that asks for the response curve, beside the axis conversions.
    static constexpr int responseCurve = 6;

    // Kinds 3 and 5 convert along the display axis; responseCurve writes the response in dB over count points (at
    // most maxDisplayPoints) and returns how many it wrote.
    int getDisplayData(int kind, float* data, int count) override;

    [[nodiscard]] float glidePosition(int row) const;

protected:
    void applyParameter(int index, float value, float normalised) override;
    [[nodiscard]] int latencySamples() const override { return oversample ? channelState[0].oversampler.latency() : 0; }

private:
    enum Glide
    {
        highBoostGlide,
        highAttenGlide,
        lowBoostGlide,
        bandwidthGlide,
        lowAttenGlide,
        glideCount
    };

    struct Channel
    {
        BiquadSection programLow;
        BiquadSection highPeak;
        OnePoleSection highAtten;
        BiquadSection peak1;
        BiquadSection dip;
        BiquadSection peak2;
        BiquadSection lowCutBiquad;
        OnePoleSection lowCutOnePole;
        BiquadSection highCutBiquad;
        OnePoleSection highCutOnePole;
        BiquadSection bump;
        OnePoleSection ultrasonic;
        OnePoleSection subsonic;
        AnalogOutputStage stage;
        Oversampler oversampler;
    };

    void designProgram(ProgramSections& out, bool fromTargets) const;
    void designProgramAudio();
    void designMid();
    void designFilters();
    void configureClipper();
    void computeDisplay(int count);

    int channels = 2;
    float sampleRate = 44100.0f;
    std::array<Channel, 2> channelState{};
    SmoothedGain inputLevel;
    SmoothedGain outputLevel;
    SmoothedGain midGain;
    SmoothedGain programGain;
    float calibrationFactor = 1.0f;
    std::array<ParameterGlide, glideCount> glides{};
    int lowStep = 2;
    int highStep = 2;
    int attenStep = 1;
    int peak1Step = 1;
    int dipStep = 1;
    int peak2Step = 1;
    float peak1Position = 0.5f;
    float dipPosition = 0.5f;
    float peak2Position = 0.5f;
    float highCutPosition = 1.0f;
    float lowCutPosition = 1.0f;
    bool programIn = true;
    bool midIn = true;
    bool filtersIn = true;
    bool oversample = false;
    Clipper clipper;
    float clipLevel = 1.0f;
    bool clipperActive = false;
    float clipMeter = 0.0f;
    float meterRelease = 0.0f;
    alignas(16) float oversampled[2 * blockSize]{};

    std::array<float, maxDisplayPoints> displayCurve{};
    int displayCount = 0;
    float displayRate = 0.0f;
    bool displayDirty = true;
};
