#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "dsp/resample/Oversampler.h"

#include <array>

// A valve distortion: a drive stage into a biased, asymmetric saturating curve whose bias shifts while the negative
// half clips. Ten types set the curve, the drive law and a pre-emphasis; the nonlinear part runs at four times the
// rate, so the model is always 4 samples late.
class TQCultureVulture final : public TableEffect
{
public:
    static constexpr int effectId = 329;
    static constexpr int typeCount = 10;

    enum Row
    {
        drive,
        overdrive,
        distType,
        bias,
        filter,
        level,
        outputDamping,
        parallel,
        meterCalibration,
        meterFullScale,
        filterHighPass,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Drive", -12, 18, "dB"),
        integer("Overdrive", 0, 1),
        integer("Dist Type", 0, 9),
        linear("Bias", 1, 11),
        integer("Filter", 0, 2),
        linear("Level", -15, 15, "dB"),
        integer("Output Damping", 0, 1),
        linear("Parallel", 0, 100, "%"),
        linear("Meter calibration", -36, 0, "dB"),
        linear("Fondo scala meter", 0, 24, "dB"),
        integer("Filter HPF", 0, 2),
    };

    TQCultureVulture();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    // Meter indices of getMeter.
    enum Meter
    {
        levelMeter, // the detector in dB
    };

    float getMeter(int index) override;
    void tickMeters(int elapsedMs) override { meter.decay(elapsedMs); }

protected:
    void applyParameter(int index, float value, float normalised) override;
    [[nodiscard]] int latencySamples() const override { return 4; }

private:
    // The curve's window: identity between the knee starts, quarter-sine knees into the limits.
    struct Curve
    {
        float upper = 0.5f, upperKnee = 0.2f, upperSpan = 0.3f;
        float lower = -0.5f, lowerKnee = -0.2f, lowerSpan = -0.3f; // the span is negative
    };

    struct Channel
    {
        OnePoleSection dcBlock;
        float upHistory[3]{};
        Oversampler::Decimator down;
        BiquadSection preEmphasis;    // section A
        BiquadSection shaperHighPass; // section B
        BiquadSection outputFilter;   // section C
        float biasShift = 1e-6f;
    };

    enum class Fade
    {
        idle,
        out,
        in
    };

    void updateType();
    void updateFilters();
    void runFade();
    [[nodiscard]] int processedChannels() const;
    void copySecondOutput(BlockBuffer* outputs) const;

    float sampleRate = 44100.0f;
    int channels = 2;
    int outputCount = 2;

    float driveDb = 0.0f;
    float biasPosition = 0.0f;
    bool overdriveOn = false;
    int type = 0;
    int filterMode = 0;
    int highPassMode = 0;

    SmoothedGain driveGain;
    SmoothedGain headroom;
    SmoothedGain levelGain;
    SmoothedGain damping;
    SmoothedGain wetShare;
    SmoothedGain biasLevel; // only its target is read

    float outputFactor = 1.0f;
    float blocking = 0.0f;      // how fast the bias shifts when the negative half clips
    float rectification = 0.0f; // how much of the signal below the lower knee comes back
    Curve curve;

    std::array<Channel, 2> channel;
    Fade fade = Fade::idle;
    float fadePosition = 1.0f;
    bool priming = true;
    MeterBallistics meter;

    alignas(16) float upsampled[2][4 * blockSize]{};
    alignas(16) float work[2][4 * blockSize]{};
};
