#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "models/common/MidSideDynamics.h"

#include <array>

// One optical leveller: a light panel driven by the detector lights a photoresistor whose resistance sets the
// gain, with a release that slows as the light fades. Its tube stage colours one input channel before the cell.
struct DynamicsLA2AChannel
{
    float sampleRate = 44100.0f;
    int channels = 2;
    SmoothedGain peakReduction; // detector multiplier
    SmoothedGain gain;          // scale 1 is the solo gate
    float peakReductionPosition = 0.0f;
    BiquadSection detectorFilter[2];
    float sideChainTerm = 0.0f; // 1 - the normalised side-chain control
    OnePoleSection lightHighPass[2];
    int limit = 0;
    int model = 0;
    float lightFactor = -0.55f;
    float resistance = 1000000.0f; // ohms: dark
    double drive = 0.0;
    double attack = 0.0, releaseFast = 0.0, releaseSlow = 0.0;
    float displayStepDb = 0.0f;
    float displaySmoothing = 0.0f;
    float gainReductionDb = 0.0f;
    float timeScale = 1.0f; // the time-constant modifier
    BiquadSection tubePeak1, tubePeak2;
    BiquadSection tubeBandLimit;
    Clipper tubeClipper;
    OnePoleSection tubeDcBlock;
    float tubeDrive = 1.1f;
    float harmonicsGain = 1.0f;
    float harmonicLevel = 0.0f;
    Clipper lightRectifier;

    void init();
    void prepare(int channelCount, float rate);
    void reset();

    // term is 1 - the normalised side-chain control: 0 is the 480 Hz end.
    void setSidechain(float term);
    void updateTimes();
    void setModel(int newModel);

    void processTube(BlockBuffer& io);
    // The opto cell; inputs holds the channel's audio, then its side chains.
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount);

    SmoothedGain& soloGain() { return gain; }
    float readGainReductionDb() { return readFallingDb(gainReductionDb); }
};

class DynamicsLA2A : public MidSideDynamics<DynamicsLA2AChannel>
{
public:
    static constexpr int effectId = 413;

    enum Row
    {
        gain,
        peakReduction,
        compLimit,
        sideGain,
        sidePeakReduction,
        sideCompLimit,
        model,
        inLevel,
        mode,
        sideChain,
        parallel,
        output,
        meterCalibration,
        meterFullScale,
        harmonics,
        midSolo,
        sideSolo,
        oversampling,
        timeConstantModifier,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Gain", 0, 100),
        linear("Peak Reduction", 0, 100),
        integer("Comp/Limit", 0, 1),
        linear("Side Gain", 0, 100),
        linear("Side Peak Reduction", 0, 100),
        integer("Side Comp/Limit", 0, 1),
        integer("Model", 0, 1),
        linear("In Level", -15, 15, "dB"),
        integer("Mid-Side Mode", 0, 1),
        linear("Sidechain", 0, 480, "Hz"),
        dynamicsRows::parallel,
        linear("Output", -15, 15, "dB"),
        dynamicsRows::meterCalibration,
        dynamicsRows::meterFullScale,
        dynamicsRows::harmonics,
        dynamicsRows::midSolo,
        dynamicsRows::sideSolo,
        dynamicsRows::oversampling,
        linear("Time Constant modifier", -1, 1),
    };

    // The read-outs after the shared ones: each tube's harmonic level, falling as it is read.
    enum Meter
    {
        midHarmonicsMeter = firstOwnMeter,
        sideHarmonicsMeter,
    };

    DynamicsLA2A();

    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    float getMeter(int index) override;

protected:
    void applyOwnRow(int index, float value, float normalised) override;
    void processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;

private:
    [[nodiscard]] float readHarmonicDb(DynamicsLA2AChannel& channel) const;

    SmoothedGain inputLevel;
    // Starts at 0 with the wet fraction: the model is silent until "Output" is set.
    SmoothedGain outputGain;
};
