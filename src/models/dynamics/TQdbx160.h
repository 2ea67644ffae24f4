#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/OnePoleSection.h"

#include <array>
#include <cmath>

// A VCA compressor stage of the 160 kind: a logarithmic detector, a threshold in volts, a ratio that runs past
// infinity into negative slopes, an optional soft knee and a makeup gain. Its revision mode sets the detector and
// gain time constants and the ratio law. One channel, or two with one linked detector.
class TQdbx160 : public TableEffect
{
public:
    enum Row
    {
        threshold,
        compression,
        makeup,
        overeasy,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        logarithmic("Threshold", 0.01f, 3, "Volts"),
        logarithmic("Compression", 1, 20),
        linear("Makeup", -20, 20, "dB"),
        integer("Overeasy", 0, 1),
    };

    enum Meter
    {
        gainReductionMeter, // dB
        peakLevelMeter,     // dB: the peak since the last read, else the detector's envelope
        overThresholdMeter, // 1 above the threshold, -1 below
    };

    // Mode 0 smooths the gain linearly; modes 1 to 3 in the log domain, with a program-dependent attack.
    enum Mode
    {
        linearGain = 0,
        logGain1 = 1,
        logGain2 = 2,
        logGain3 = 3,
    };

    TQdbx160();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    // As a stage of a larger model, with as many outputs as inputs.
    void prepare(int channelCount, float rate) { prepare(channelCount, -1, rate); }
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    float getMeter(int index) override;
    float getTransferCurve(int unused, int selector, float* out) override;
    float getGainReduction() override { return getMeter(gainReductionMeter); }

    void setRevision(int newMode);
    void setLfSensitivity(float db);

    [[nodiscard]] bool isAboveThreshold() const { return aboveThreshold; }
    SmoothedGain& makeupGain() { return makeupLevel; }
    SmoothedGain& soloGain() { return makeupLevel; }
    float readGainReductionDb() { return getMeter(gainReductionMeter); }

    // The static curve in natural-log units.
    [[nodiscard]] float staticCurve(float level) const;

protected:
    void applyParameter(int index, float value, float normalised) override;

private:
    // The detector's and the gain's time coefficients of the current mode at the current rate.
    void updateAttack();
    void updateSlope();
    void updateKnee();
    void updateLfShelf();

    int channels = 2;
    float sampleRate = 1.0f; // so that the constructor's prepare computes every coefficient
    BlockBuffer detector;
    SmoothedGain makeupLevel;
    float gainState = 1.0f;
    float detectorAttack = 1.0f, detectorRelease = 1.0f;
    float gainAttack = 1.0f, gainRelease = 1.0f;
    float envelope = std::log(0.0002f);
    float reductionGain = 1.0f; // smoothed; 1 is none
    float peakHold = 0.0f;
    bool aboveThreshold = false;
    float thresholdLog = 0.0f;
    float thresholdDb = 0.0f;
    float slope = 1.0f;
    bool kneeOn = false;
    float kneeA = 0.0f, kneeB = 1.0f, kneeC = 0.0f, kneeLow = 0.0f, kneeHigh = 0.0f;
    OnePoleSection lfShelf;
    float lfSensitivityDb = 0.0f;
    int mode = linearGain;
    float compressionRatio = 1.0f;
    float compressionPosition = 0.0f;
    bool overeasyOn = false;
};
