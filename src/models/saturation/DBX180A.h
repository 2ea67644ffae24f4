#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"

#include <array>

// One channel of the feedback compander: pre-emphasis, then a gain that follows the inverse of its own weighted
// output level, a 2:1 ratio in dB.
struct CompanderChannel
{
    float sampleRate = 44100.0f;
    OnePoleSection highPass16;
    BiquadSection inputHighPass;
    BiquadSection preEmphasis;
    BiquadSection detectorHighPass;
    BiquadSection detectorWeighting;
    float loopGain = restGain;
    float logLevel = restLogLevel;
    float attack = 0.0f;
    float release = 0.0f;

    // The detector's floor, and the largest gain the loop can reach, e^2.5.
    static constexpr float restLogLevel = -5.0f;
    static constexpr float restGain = 12.182494f;

    void prepare(float rate);
    void reset();
    void process(float* out, const float* in, float inputGain, float outputGain);
};

// The single-band feedback compander used as an enhancer: the compressed signal beside the dry input.
class DBX180A final : public TableEffect
{
public:
    enum Row
    {
        dry,
        wet,
        compression,
        level,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Dry", 0, 100, "%"),
        linear("Wet", 0, 100, "%"),
        linear("Compression", 0, 100, "%"),
        linear("Level", -15, 15, "dB"),
    };

    DBX180A();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    // Meter indices of getMeter: every index reads the one meter.
    enum Meter
    {
        levelMeter, // the detector in dB
    };

    float getMeter(int index) override;

protected:
    void applyParameter(int index, float value, float normalised) override;

private:
    std::array<CompanderChannel, 2> channel;
    SmoothedGain dryGain;
    SmoothedGain wetGain;
    SmoothedGain levelGain;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    MeterBallistics meter;
    int channels = 1;
    int outputCount = 1;
};
