/*
 * Models a two-channel tube limiter in two stages: a gain cell steered by the voltage of a small
 * capacitor network, then a tube stage that clips, adds a squared term and filters. The cell
 * returns its channel level, which the tube stage needs to take that scaling out and put it back.
 * In lateral-vertical mode the two units act as mid and side for the cell, but as left and right
 * for the tube. Parameters are written into the units, and those that change the network or the
 * model rerun update. The stages run inside the oversampler, so the units are prepared at its
 * working rate.
 */
#include "models/dynamics/Fairchild670.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "models/common/Gains.h"
#include "models/common/MeterBank.h"
#include "models/common/MidSide.h"
#include "models/common/ParallelMix.h"

#include <algorithm>
#include <cmath>

namespace
{

// The vertical (side) signal runs at three times the usual side level through its gain stage.
constexpr float verticalScale = 1.5f;
// A floor of -60 dB: it stops the cell from changing sign once the voltage passes 0.1 and keeps
// the meter's logarithm finite.
constexpr float minimumGain = 0.001f;
// The vertical channel's input read-out sits this far below the lateral one's.
constexpr float verticalInputOffsetDb = 3.0f;
// Below this the side-chain filter passes everything.
constexpr float sideChainOffHz = 32.0f;

// c1 holds the control voltage and drains through releaseOhms. g2 and g3 are conductances in
// siemens that tie it to c2 and c3; 1e-5 is 100 kilohms. The first row recovers in 2e-6 · 61944 =
// 0.124 s, before the rate factors in update.
struct Network
{
    double c1, c2, c3, g2, g3, releaseOhms;
};

// Capacitances in farads; a zero capacitor is absent.
constexpr Network networks[6] = {
    {2e-6, 0.0, 0.0, 0.0, 0.0, 61944.0},    {2e-6, 0.0, 0.0, 0.0, 0.0, 149855.0},
    {4e-6, 0.0, 0.0, 0.0, 0.0, 150000.0},   {4e-6, 0.0, 0.0, 0.0, 0.0, 220000.0},
    {4e-6, 8e-6, 0.0, 1e-5, 0.0, 220000.0}, {2e-6, 8e-6, 20e-6, 1e-5, 1e-5, 220000.0},
};

// The positive half of a symmetric curve; update mirrors it for negative samples.
struct ClipLimits
{
    float limit, threshold;
};

} // namespace

// Designs no filters and sets no sample rate, so setSampleRate, update and setSideChain must
// follow before audio runs, as they do in prepare.
void Fairchild670Channel::init()
{
    g2 = g3 = k1 = k2 = k3 = releaseConductance = 0.0;
    chargeConductance = 0.00125;
    v = w1 = w2 = 0.0;
    gain = 1.0f;
    level = SmoothedGain{};
    threshold = 0.0f;
    dcThreshold = 0.2f;
    sideChainHz = 40.0f;
    timeConstant = 0;
    model = 0;
    variant = 0;
    harmonicCoefficient = 0.25f;
    harmonicsGain = 1.0f;
    gainReductionDb = 0.0f;
    harmonicLevel = 0.0f;
    for (MeterBallistics* meter : {&inputMeter, &outputMeter})
    {
        meter->init();
        meter->setMode(MeterBallistics::slow);
    }
}

// Only records the rate. The network steps and filter coefficients still belong to the old rate
// until update and setSideChain have run.
void Fairchild670Channel::setSampleRate(float rate)
{
    sampleRate = rate;
    for (BiquadSection* section : {&variantShelf, &peak1, &peak2})
        section->sampleRate = rate;
    variantHighPass.sampleRate = rate;
    sideChainFilter.sampleRate = rate;
}

void Fairchild670Channel::reset()
{
    sideChainFilter.clear();
    variantHighPass.clear();
    for (BiquadSection* section : {&variantShelf, &peak1, &peak2})
        section->clear();
    v = w1 = w2 = 0.0;
    gainReductionDb = 0.0f;
    harmonicLevel = 0.0f;
}

void Fairchild670Channel::update()
{
    // A higher integration rate means smaller steps and a slower network. The base factor
    // stretches the time constants by 10%, model 2 stretches them to 1.265 times, and model 1
    // shortens them to 0.957.
    double integrationRate = static_cast<double>(sampleRate) * 1.1;
    if (model == 2)
        integrationRate *= 1.15;
    else if (model == 1)
        integrationRate /= 1.15;

    const Network& n = networks[std::clamp(timeConstant, 0, 5)];
    // An absent capacitor gets a step of 0 instead of a division by zero. Its state then stands
    // still, and its zero conductance keeps any charge left there from reaching c1.
    auto step = [integrationRate](double c) { return c > 0.0 ? 1.0 / (integrationRate * c) : 0.0; };
    k1 = step(n.c1);
    k2 = step(n.c2);
    k3 = step(n.c3);
    g2 = n.g2;
    g3 = n.g3;
    chargeConductance = 0.00125;
    releaseConductance = 1.0 / n.releaseOhms;

    // The right unit gets variant 1 when the model row is applied, so the two channels differ
    // slightly in models 1 and 2; the default model ignores it.
    const bool second = variant == 1;
    // No model is sure to set all three sections, so they start neutral; otherwise model 1 would
    // keep the peak2 of the model before it.
    variantShelf.setIdentity();
    peak1.setIdentity();
    peak2.setIdentity();
    ClipLimits tube{};
    float rectifierThreshold = -0.06f;
    switch (model)
    {
    case 1:
        variantHighPass.setHighPass(21.69f);
        variantShelf.setHighShelf(-0.8f, 6000.0f, 1.2f, 1.2f);
        peak1.setPeak(1.5f, 70.0f, 1.0f);
        tube = second ? ClipLimits{1.3f, 0.8f} : ClipLimits{1.35f, 0.85f};
        harmonicCoefficient = 0.15f;
        break;
    case 2:
        variantHighPass.setHighPass(45.0f);
        if (second)
            variantShelf.setHighShelf(1.0f, 5000.0f, 1.42f, 1.42f);
        peak2.setPeak(1.2f, 1000.0f, 0.6f);
        tube = second ? ClipLimits{1.15f, 0.6f} : ClipLimits{1.2f, 0.55f};
        harmonicCoefficient = 0.35f;
        rectifierThreshold = -0.07f;
        break;
    default:
        variantHighPass.setHighPass(21.69f);
        variantShelf.setHighShelf(0.8f, 8000.0f, 1.2f, 1.2f);
        peak1.setPeak(3.0f, 45.0f, 1.0f);
        peak2.setPeak(-2.5f, 45.0f, 1.0f);
        tube = {1.25f, 0.7f};
        harmonicCoefficient = 0.25f;
        break;
    }
    tubeClipper.setup(ClipCurve::quadraticKnee, tube.limit, -tube.limit, tube.threshold, -tube.threshold);
    rectifier.setup(ClipCurve::deadZone, 0.0f, 0.0f, rectifierThreshold, 0.0f);
}

void Fairchild670Channel::setSideChain(float hz)
{
    sideChainHz = hz;
    if (hz < sideChainOffHz)
        sideChainFilter.setIdentity();
    else
        sideChainFilter.setHighPass(hz);
}

// The detector signal is scaled by the same cell gain as the audio, taken from the voltage before
// this sample's update, which closes the feedback loop.
float Fairchild670Channel::processGain(BlockBuffer& out, const BlockBuffer& in, const BlockBuffer& detector)
{
    const float channelLevel = level.step();
    const float g = effectiveGain();
    const float dc = effectiveDcThreshold();
    inputMeter.processMono(in.data);

    BlockBuffer key;
    sideChainFilter.process(key.data, detector.data);

    const double ga = chargeConductance, gr = releaseConductance;
    double vv = v, c2 = w1, c3 = w2;
    for (int i = 0; i < blockSize; ++i)
    {
        // With g at 1, a voltage of 0.05 halves the signal; 0.1 would silence it and meets the
        // floor instead.
        const float cell = std::max(minimumGain, (1.0f - 10.0f * static_cast<float>(vv)) * g);
        out.data[i] = channelLevel * cell * in.data[i];
        // The channel level is left out of the drive, so changing it does not alter the reduction.
        // Subtracting the voltage eases the charging as the capacitor catches up.
        const float drive = std::fabs(key.data[i]) * cell * 0.6f * threshold - dc - static_cast<float>(vv);
        const double r = rectifier.shapeSample(drive);
        // Both side capacitors advance from the old voltage and are stored only after c1 has used
        // their old values; storing them sooner would mix two time steps.
        const double next1 = c2 + (vv - c2) * g2 * k2;
        const double next2 = c3 + (vv - c3) * g3 * k3;
        // Sums the charge, the exchange with both side capacitors and the release. For the first
        // network in model 0 at 44100 Hz, k1 is 10.3, so an r of 0.01 adds 0.01 · 0.00125 · 10.3 =
        // 0.00013.
        vv = vv + (r * ga + (c2 - vv) * g2 + (c3 - vv) * g3 - vv * gr) * k1;
        c2 = next1;
        c3 = next2;
    }
    v = vv;
    w1 = c2;
    w2 = c3;
    // Uses the voltage at the end of the block and omits the static gain, so an idle cell reads 0
    // dB at any gain setting.
    gainReductionDb = gainToDecibels(std::max(minimumGain, 1.0f - 10.0f * static_cast<float>(v)));
    // Filtering after the loop keeps the shelf out of the detector.
    variantShelf.processInPlace(out.data);
    return channelLevel;
}

void Fairchild670Channel::processTube(BlockBuffer& io, float channelLevel)
{
    // The tube sees the signal at its harmonics drive, independent of the channel level.
    const float into = channelLevel > 0.0f ? harmonicsGain / channelLevel : harmonicsGain;
    // The block arrives with the channel level in it. At a level of 0.5 and a harmonics gain of 2
    // it is scaled by 4 here and by 0.25 below, a net 1. A level of 0 skips the division, and the
    // later scaling by 0 mutes the block.
    blockScaleInPlace(io.data, into);
    tubeClipper.processInPlace(io.data, blockSize);
    peak1.processInPlace(io.data);
    for (int i = 0; i < blockSize; ++i)
    {
        const float x = io.data[i];
        // Squaring adds a second harmonic and a constant offset: 0.25 · 0.4² = 0.04 at x = 0.4.
        // The high-pass has to come after this step to remove the offset.
        harmonic.data[i] = harmonicCoefficient * x * x;
        io.data[i] = x + harmonic.data[i];
    }
    blockScaleInPlace(io.data, channelLevel / harmonicsGain);
    variantHighPass.processInPlace(io.data);
    peak2.processInPlace(io.data);
    outputMeter.processMono(io.data);

    // At twice the rate a block lasts half as long, so it falls less: 0.997² is about 0.994, the
    // same decay over the same time.
    const float fall = sampleRate <= 48000.0f ? 0.994f : 0.997f;
    harmonicLevel = (blockPeak(harmonic.data) * 0.8f + harmonicLevel) * fall;
    if (harmonicLevel < 1e-8f)
        harmonicLevel = 0.0f;
}

Fairchild670::Fairchild670() : TableEffect(rows)
{
    for (Fairchild670Channel& channel : unit)
        channel.init();
    masterLevel.setTargetLinear(1.0f);
    wetMix.setTargetLinear(1.0f);
    oversampler.startAtBaseRate();
    Fairchild670::prepare(2, 2, 44100.0f);
    Fairchild670::reset();
}

void Fairchild670::reset()
{
    for (Fairchild670Channel& channel : unit)
        channel.reset();
    oversampler.reset();
}

void Fairchild670::prepare(int inputs, int, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    sampleRate = rate;
    // sampleRate keeps the base rate, so calling prepare again with it does not double the rate
    // twice.
    const float workingRate = oversamplingOn ? rate * 2.0f : rate;
    for (Fairchild670Channel& channel : unit)
    {
        channel.setSampleRate(workingRate);
        channel.update();
        channel.setSideChain(channel.sideChainHz);
    }
}

void Fairchild670::applyParameter(int index, float value, float n)
{
    Fairchild670Channel& left = unit[0];
    Fairchild670Channel& right = unit[1];
    switch (index)
    {
    case rightGain:
    case leftGain:
        (index == rightGain ? right : left).gain = decibelsToGain(value);
        break;
    // This value multiplies the detector signal, so a higher setting brings more reduction.
    case rightThreshold:
    case leftThreshold:
        (index == rightThreshold ? right : left).threshold = n * 3.5f;
        break;
    case rightDcThreshold:
    case leftDcThreshold:
        (index == rightDcThreshold ? right : left).dcThreshold = n * 0.4f + 0.05f;
        break;
    case rightMode:
    case leftMode:
    {
        Fairchild670Channel& channel = index == rightMode ? right : left;
        channel.timeConstant = static_cast<int>(value);
        channel.update();
        break;
    }
    case parallelMix:
        wetMix.setTargetLinear(n);
        break;
    case level:
        masterLevel.setTargetDb(value);
        break;
    case lateralVertical:
        lateralVerticalOn = value > 0.5f;
        break;
    case rightSideChain:
        right.setSideChain(value);
        break;
    case leftSideChain:
        left.setSideChain(value);
        break;
    case rightLevel:
        right.level.setTargetDb(value);
        break;
    case leftLevel:
        left.level.setTargetDb(value);
        break;
    case model:
        for (int c = 0; c < 2; ++c)
        {
            unit[c].model = static_cast<int>(value);
            unit[c].variant = c;
            unit[c].update();
        }
        break;
    case meterCalibration:
        for (Fairchild670Channel& channel : unit)
        {
            channel.inputMeter.setCalibrationDb(value);
            channel.outputMeter.setCalibrationDb(value);
        }
        break;
    case meterFullScale:
        for (Fairchild670Channel& channel : unit)
            channel.inputMeter.setFullScaleDb(value);
        break;
    case oversampling:
        // The flag must change before prepare is called, because prepare derives the working rate
        // from it.
        oversamplingOn = value > 0.5f;
        oversampler.setFactor(oversamplingOn ? 2 : 1);
        prepare(channels, channels, sampleRate);
        break;
    case stereoLink:
        linked = value > 0.5f;
        break;
    case harmonics:
        for (Fairchild670Channel& channel : unit)
            channel.harmonicsGain = decibelsToGain(value);
        break;
    default:
        break;
    }
}

void Fairchild670::processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    const BlockBuffer* sideChains = inputs + channels;
    if (channels == 1)
    {
        // Mono runs the left unit alone; the right one processes nothing.
        const float lev = unit[0].processGain(outputs[0], inputs[0], inputs[detectorInput(1, sideChainCount, 0)]);
        unit[0].processTube(outputs[0], lev);
        return;
    }

    if (lateralVerticalOn)
    {
        KeyedBlock lateral, vertical;
        splitKeyedMidSide(lateral, vertical, inputs[0], inputs[1], sideChains, sideChainCount, verticalScale);
        BlockBuffer w1, w2;
        const float lev1 = unit[0].processGain(w1, lateral.signal(), lateral.key());
        const float lev2 = unit[1].processGain(w2, vertical.signal(), vertical.key());
        // After the join each output holds both signals, so the tubes share the louder level. The
        // same factor is taken out and put back, so the choice affects the tube drive but not the
        // overall scale.
        const float lev = std::max(lev1, lev2);
        // Undoes the raised vertical level: 1.5 / 3 = 0.5, the usual side scale.
        blockScaleInPlace(w2.data, 1.0f / 3.0f);
        joinMidSide(outputs[0], outputs[1], w1, w2);
        unit[0].processTube(outputs[0], lev);
        unit[1].processTube(outputs[1], lev);
        return;
    }

    BlockBuffer keys[2] = {inputs[detectorInput(2, sideChainCount, 0)], inputs[detectorInput(2, sideChainCount, 1)]};
    if (linked)
    {
        // Linked cells share the average of both keys, so 1.0 and 0.5 give 0.75. Their reductions
        // still differ if the units' thresholds, gains or time constants do. Lateral-vertical mode
        // has returned by now and ignores the link.
        blockAdd(keys[0].data, keys[0].data, keys[1].data);
        blockScaleInPlace(keys[0].data, 0.5f);
        keys[1] = keys[0];
    }
    for (int c = 0; c < 2; ++c)
    {
        const float lev = unit[c].processGain(outputs[c], inputs[c], keys[c]);
        unit[c].processTube(outputs[c], lev);
    }
}

void Fairchild670::process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    // Stepped ahead of the bypass check, so the smoothing keeps moving although bypass applies
    // neither gain.
    const MixGains mix = stepMixGains(wetMix, masterLevel);

    if (active == 0)
    {
        for (Fairchild670Channel& channel : unit)
        {
            channel.inputMeter.releaseBlock();
            channel.outputMeter.releaseBlock();
        }
        oversampler.bypassRestarting(outputs, inputs, channels);
        return;
    }

    oversampler.run(outputs, inputs, channels + sideChainCount, channels,
                    [this, sideChainCount](BlockBuffer* out, const BlockBuffer* in)
                    { processCore(out, in, sideChainCount); });

    // The dry signal is copied after the run has written the outputs, so outputs and inputs must
    // not share memory.
    BlockBuffer dry[2];
    std::copy_n(inputs, channels, dry);
    mixWithAlignedDry(outputs, dry, channels, oversampler, mix);
}

float Fairchild670::getMeter(int index)
{
    Fairchild670Channel& left = unit[0];
    Fairchild670Channel& right = unit[1];
    switch (index)
    {
    case rightGainReductionMeter:
        return readFallingDb(right.gainReductionDb);
    case leftGainReductionMeter:
        return readFallingDb(left.gainReductionDb);
    // The input meters are fed ahead of the gain, so it is added when they are read.
    case rightInputMeter:
        return levelDb(right.inputMeter.output) + gainToDecibels(right.gain) -
               (lateralVerticalOn ? verticalInputOffsetDb : 0.0f);
    case leftInputMeter:
        return levelDb(left.inputMeter.output) + gainToDecibels(left.gain);
    case rightOutputMeter:
        return levelDb(right.outputMeter.output);
    case leftOutputMeter:
        return levelDb(left.outputMeter.output);
    case rightHarmonicsMeter:
        return harmonicLevelDb(right.harmonicLevel);
    case leftHarmonicsMeter:
        return harmonicLevelDb(left.harmonicLevel);
    default:
        return noMeterReading;
    }
}

float Fairchild670::getMeterByKind(int kind, int, int index)
{
    return kind == meterKind ? getMeter(index) : noMeterReading;
}

float Fairchild670::getGainReduction()
{
    // Reductions are negative decibels, so the minimum is the deeper one: -6 and -2 give -6.
    return std::min(getMeter(rightGainReductionMeter), getMeter(leftGainReductionMeter));
}

// This decay follows the elapsed time the caller passes, not the count of audio blocks.
void Fairchild670::tickMeters(int elapsedMs)
{
    for (Fairchild670Channel& channel : unit)
    {
        channel.inputMeter.decay(elapsedMs);
        channel.outputMeter.decay(elapsedMs);
    }
}
