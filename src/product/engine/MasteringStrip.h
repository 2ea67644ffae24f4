#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/dynamics/SideChainCompressor.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "dsp/resample/Oversampler.h"

#include <array>

// One processing strip of the mastering processor. Its channel section runs input trim, high-pass, the oversampled
// "Vintage Drive", the two-band shelving EQ, the HF smoother and, when outputInChannelSection is set, the output
// trim and meter; its master section runs the transformer, the stereo image and otherwise the output trim and
// meter. The processor calls both halves directly.
class MasteringStrip : public TableEffect
{
public:
    enum Row
    {
        inputTrim,
        highPass,
        fat,
        driveOn,
        drive,
        density,
        driveMix,
        eqOn,
        lowFreq,
        lowGain,
        highFreq,
        highGain,
        hfSmootherOn,
        threshold,
        crossover,
        stereoOn,
        shuffle,
        space,
        width,
        transformerOn,
        outputTrim,
        lfExtend,
        shine,
        amount,
        transformerMix,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Input Trim", -12, 12, "dB"),
        integer("High Pass", 0, 3),
        integer("FAT", 0, 1),
        integer("Vintage Drive On", 0, 1),
        linear("Drive", 1, 11),
        linear("Density", 0, 10),
        linear("Drive Mix", 0, 100),
        integer("Violet EQ On", 0, 1),
        linear("Low Freq", 0, 3),
        linear("Low Gain", -9, 9),
        linear("High Freq", 0, 3),
        linear("High Gain", -9, 9),
        integer("HFCompr On", 0, 1),
        linear("Threshold", 10, -10, "dB"),
        logarithmic("XOver", 3000, 20000, "Hz"),
        integer("Stereo On", 0, 1),
        linear("Shuffle", 40, 400, "Hz"),
        linear("Space", -12, 12, "dB"),
        linear("Width", -6, 6, "dB"),
        integer("Transformer On", 0, 1),
        linear("Output Trim", -12, 12, "dB"),
        integer("Transformer LF Extend", 0, 1),
        linear("Transformer Shine", 0, 200, "%"),
        linear("Transformer Amount", 0, 200, "%"),
        linear("Transformer Mix", 0, 100, "%"),
    };

    // Every input is scaled to this level (-4.5 dB); the master section's output gain divides it out again.
    static constexpr float operatingLevel = 0.5956622f;

    // The drive runs at four times the rate; its oversampling sets the strip's latency, bypassed or not.
    static constexpr int driveFactor = 4;
    static constexpr int latency = Oversampler::latencyAt(driveFactor);

    MasteringStrip();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    float getMeter(int index) override;
    float getGainReduction() override { return heldGainReductionDb; }
    void setActive(int state) override { active = state; }

    // Reads inputs[c] and writes outputs[c] for each channel; they must not alias.
    void processChannelSection(BlockBuffer* outputs, const BlockBuffer* inputs);

    // Two one-channel strips' channel sections side by side; each gives the samples it would give alone.
    static void processChannelSections(MasteringStrip& a, BlockBuffer& outA, const BlockBuffer& inA, MasteringStrip& b,
                                       BlockBuffer& outB, const BlockBuffer& inB);
    // In place.
    void processMasterSection(BlockBuffer* buffers);

    // Latency-matched bypass of one channel.
    void bypassChannel(int channel, BlockBuffer* out, const BlockBuffer* in);

    [[nodiscard]] float outputMeterDb(int channel) const;
    void fallOutputMeters();
    // Each read relaxes the held value.
    float readGainReduction();
    float readDriveIndicator();

    bool outputInChannelSection = false;

protected:
    void applyParameter(int index, float value, float normalised) override;
    int latencySamples() const override { return latency; }

private:
    void updateHighPass();
    void updateDrive();
    void updateEq();
    void updateShuffle();
    void updateHfSmoother();
    void updateShine();

    struct DriveGains
    {
        float pre = 1.0f;
        float post = 1.0f;
        float mix = 1.0f;
    };

    // The channel section's gains of one block, stepped once per strip.
    struct ChannelGains
    {
        float input = 1.0f;
        DriveGains drive;
        float output = 1.0f;
    };

    // One or two channels run at once through every stage.
    struct Lane;
    template <int N>
    struct LaneSet;

    DriveGains stepDriveGains();
    ChannelGains stepChannelGains();
    void decayDriveActivity();
    void colourWithTransformer(BlockBuffer* buffers, float drv, float mix);

    int channels = 2;
    float sampleRate = 44100.0f;

    SmoothedGain inputGain;

    int highPassPosition = 0;
    bool fatOn = false;
    std::array<BiquadSection, 2> highPassBiquad{};
    std::array<OnePoleSection, 2> highPassOnePole{};

    float densityAmount = 0.2f;
    SmoothedGain driveDb; // base is the drive in dB itself
    SmoothedGain driveMixAmount;
    bool driveEnabled = false;
    Clipper driveClipper;
    // At four times the rate.
    std::array<OnePoleSection, 2> preEmphasis{};
    std::array<OnePoleSection, 2> deEmphasis{};
    std::array<OnePoleSection, 2> driveDcBlocker{};
    std::array<Oversampler, 2> oversampler{};
    float driveActivity = 0.0f;
    float heldDriveIndicator = 0.0f;

    float lowPosition = 0.0f, highPosition = 0.0f;
    float lowGainDb = 0.0f, highGainDb = 0.0f;
    bool eqEnabled = false;
    std::array<BiquadSection, 2> lowShelf{};
    std::array<BiquadSection, 2> highShelf{};

    bool hfSmootherEnabled = false;
    float thresholdDb = 0.0f;
    float crossoverHz = 6000.0f;
    SideChainCompressor compressor;
    std::array<OnePoleSection, 2> splitFilter{};
    float heldGainReductionDb = 0.0f;

    bool stereoImageEnabled = false;
    float shuffleHz = 270.0f;
    float spaceDb = 0.0f;
    float widthDb = 0.0f;
    OnePoleSection imageLowPass;

    bool transformerEnabled = false;
    bool lfExtendOn = false;
    float shineAmount = 1.0f;
    float transformerAmount = 1.0f;
    SmoothedGain smoothedAmount;
    SmoothedGain transformerMixAmount;
    Clipper transformerClipper;
    std::array<BiquadSection, 2> lowBoost{}; // +12 dB at 80 Hz
    std::array<BiquadSection, 2> lowCut{};   // -12 dB at 80 Hz
    std::array<OnePoleSection, 2> transformerHighPass{};
    std::array<OnePoleSection, 2> shineShelf{};
    std::array<OnePoleSection, 2> topCut{};

    SmoothedGain outputGain;
    std::array<PeakHoldMeter, 2> outputMeter{};
};
