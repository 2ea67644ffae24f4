/*
 * Models a levelling amplifier whose gain cell is a light-dependent resistor in a divider. The
 * input first passes a tube stage that adds band-limited distortion, then a channel processor in
 * which a detector drives the light, the light sets the resistance, and the resistance sets the
 * gain of both the audio and the next detector sample. That feedback makes drive and resistance
 * one shared state that must carry over between blocks. The mid and side processors also serve as
 * the tube stages of inputs 1 and 2 in stereo mode, while a separate stereo processor does the
 * linked gain reduction.
 */
#include "models/dynamics/DynamicsLA2A.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "dsp/dynamics/TimeConstant.h"
#include "models/common/Gains.h"
#include "models/common/MidSide.h"
#include "models/common/ParallelMix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// The resistance the light formula gives for no light: 1000 * 1000 ohms.
constexpr float darkOhms = 1000000.0f;
constexpr float ln10 = std::numbers::ln10_v<float>;
constexpr float ln1000 = 3.0f * ln10;
// The side runs through its cell at twice the usual level and comes back at a quarter.
constexpr float sideScale = 2.0f;

// Linear near the bottom so that position 0 is silent, then even in decibels. The parts meet at
// 0.1, where 7.07 * 0.1 = 0.707 and 28 * 0.1 - 5.8 = -3 dB, also about 0.707. Full travel gives
// 22.2 dB.
float gainLaw(float n)
{
    return n < 0.1f ? 7.07f * n : decibelsToGain(28.0f * n - 5.8f);
}

} // namespace

// The rate and time scale are set before setModel, which derives the time coefficients from them.
void DynamicsLA2AChannel::init()
{
    sampleRate = 44100.0f;
    channels = 2;
    peakReduction = SmoothedGain{};
    gain = SmoothedGain{};
    peakReductionPosition = 0.0f;
    limit = 0;
    resistance = darkOhms;
    drive = 0.0;
    gainReductionDb = 0.0f;
    timeScale = 1.0f;
    harmonicsGain = 1.0f;
    harmonicLevel = 0.0f;
    tubeClipper.setup(ClipCurve::quadraticKnee, 16.0f, -12.0f, 0.0f, 0.0f);
    lightRectifier.setup(ClipCurve::deadZone, 0.35f, 0.0f, 0.25f, 0.0f);
    tubeBandLimit.setLowPass(5000.0f, 1.42f);
    setSidechain(0.0f);
    setModel(0);
}

// Each section gets the new rate first, since the designs that follow depend on it.
void DynamicsLA2AChannel::prepare(int channelCount, float rate)
{
    channels = channelCount;
    sampleRate = rate;
    for (BiquadSection* section : {&detectorFilter[0], &detectorFilter[1], &tubePeak1, &tubePeak2, &tubeBandLimit})
        section->sampleRate = rate;
    for (OnePoleSection* section : {&lightHighPass[0], &lightHighPass[1], &tubeDcBlock})
        section->sampleRate = rate;
    tubeBandLimit.setLowPass(5000.0f, 1.42f);
    setSidechain(sideChainTerm);
    updateTimes();
    setModel(model);
}

// Drive and resistance go back together, because zero drive belongs to a dark cell. Settings and
// smoothed gains are left alone.
void DynamicsLA2AChannel::reset()
{
    for (BiquadSection* section : {&detectorFilter[0], &detectorFilter[1], &tubePeak1, &tubePeak2, &tubeBandLimit})
        section->clear();
    for (OnePoleSection* section : {&lightHighPass[0], &lightHighPass[1], &tubeDcBlock})
        section->clear();
    drive = 0.0;
    resistance = darkOhms;
    gainReductionDb = 0.0f;
    harmonicLevel = 0.0f;
}

// Shapes how much low frequencies count in the detector. A term of 1 gives a mild -1 dB dip at 360
// Hz, 0.5 gives -10 dB near 147 Hz with 2 dB of gain, and 0 gives -19 dB at 60 Hz with 4 dB.
void DynamicsLA2AChannel::setSidechain(float term)
{
    sideChainTerm = term;
    const float x = 1.0f - term;
    detectorFilter[0].setPeak(-18.0f * x - 1.0f, 60.0f * std::pow(6.0f, term), -0.15f * x + 0.5f);
    detectorFilter[0].applyGainDb(4.0f * x);
    detectorFilter[1].copyCoefficientsFrom(detectorFilter[0]);
}

// Depends on the rate, the model and timeScale, so a change to any of them must end here.
void DynamicsLA2AChannel::updateTimes()
{
    const double rate = sampleRate;
    const double attackSeconds = model == 1 ? 0.06 : 0.12;
    // The scale divides the attack but multiplies the releases: at 4, an attack of 0.12 s becomes
    // 0.03 s and the slow release of 10 s becomes 40 s.
    attack = fortyDecibelCoefficient(attackSeconds / timeScale, rate);
    releaseFast = fortyDecibelCoefficient(static_cast<double>(timeScale), rate);
    releaseSlow = fortyDecibelCoefficient(10.0 * timeScale, rate);
    const float blockRate = sampleRate / static_cast<float>(blockSize);
    // The display works once a block, so its steps use the block rate: this one amounts to 40 dB
    // per second.
    displayStepDb = 40.0f / blockRate;
    displaySmoothing = static_cast<float>(fortyDecibelCoefficient(1.5, static_cast<double>(blockRate)));
    tubeDcBlock.setHighPass(16.0f);
    lightHighPass[0].setHighPass(2500.0f);
    lightHighPass[1].copyCoefficientsFrom(lightHighPass[0]);
}

void DynamicsLA2AChannel::setModel(int newModel)
{
    model = newModel;
    if (model == 1)
    {
        lightFactor = 0.75f;
        // The sign of lightFactor decides whether the highs rise or fall as the cell lights up. At
        // a light of 1, content well above 2.5 kHz is scaled by 1.75 here, but by 0.45 in the
        // other model.
        tubePeak1.setIdentity();
        tubePeak2.setPeak(0.6f, 60.0f, 0.5f);
        tubeDrive = 0.6f;
    }
    else
    {
        lightFactor = -0.55f;
        tubePeak1.setPeak(2.5f, 65.0f, 0.7f);
        tubePeak2.setPeak(-3.2f, 63.0f, 0.6f);
        tubeDrive = 1.1f;
    }
    tubeClipper.setup(ClipCurve::quadraticKnee, 16.0f, -12.0f, 0.0f, 0.0f);
    updateTimes();
}

// Distortion is made in a parallel branch and added to the signal, so harmonicsGain leaves the
// direct path unchanged.
void DynamicsLA2AChannel::processTube(BlockBuffer& io)
{
    tubePeak1.processInPlace(io.data);
    BlockBuffer h;
    blockScale(h.data, io.data, harmonicsGain * tubeDrive);
    tubeBandLimit.processInPlace(h.data);
    tubeClipper.processKnee(h.data, blockSize);
    // Takes out any constant offset the curve leaves before the branch is added back.
    tubeDcBlock.processInPlace(h.data);
    blockAddInPlace(io.data, h.data);
    tubePeak2.processInPlace(io.data);

    const float fall = sampleRate <= 48000.0f ? 0.995f : 0.9978f;
    // An accumulator, not an average: with a fall of 0.995 and no meter reads, a steady peak p
    // settles near 99.5 * p. The tiny remainder is cut to zero so that silence does not decay
    // forever.
    harmonicLevel = (blockPeak(h.data) * 0.5f + harmonicLevel) * fall;
    if (harmonicLevel < 1e-8f)
        harmonicLevel = 0.0f;
}

void DynamicsLA2AChannel::process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    const float detectorGain = peakReduction.step();
    const float outputGain = gain.step();

    BlockBuffer detector;
    detectorFilter[0].process(detector.data, inputs[detectorInput(channels, sideChainCount, 0)].data);
    blockAbsInPlace(detector.data);
    if (channels == 2)
    {
        BlockBuffer second;
        detectorFilter[1].process(second.data, inputs[detectorInput(channels, sideChainCount, 1)].data);
        // Taking the larger of the two magnitudes links the channels, which then share one cell
        // gain.
        for (int i = 0; i < blockSize; ++i)
            detector.data[i] = std::max(detector.data[i], std::fabs(second.data[i]));
    }

    // Limit lifts the audio path a little and lets the detector see part of a series resistance.
    const bool limiting = limit != 0;
    // A dark cell passes 1.068 * 1000000 / 1068000 = 1, or about 1.017 with limit on.
    const float audioScale = limiting ? 1.086f : 1.068f;
    // The series part keeps the detector signal up as the cell closes. At 1000 ohms and full peak
    // reduction the detector factor is about 0.027 against 0.016 for the audio, which pushes the
    // reduction further.
    const float detectorSeries = limiting ? 2700.0f * (1.0f - 0.7f * peakReductionPosition) : 0.0f;
    const float detectorLoad = limiting ? 2700.0f + 68000.0f : 68000.0f;
    BlockBuffer cellGain, light;
    float r = resistance;
    double v = drive;
    for (int i = 0; i < blockSize; ++i)
    {
        const float g = audioScale * r / (r + 68000.0f);
        const float gd = limiting ? 1.068f * (r + detectorSeries) / (r + detectorLoad) : g;
        cellGain.data[i] = g;
        // The gain comes from the previous sample's resistance, which closes the feedback loop
        // without having to solve it.
        const double e = static_cast<double>(gd) * detector.data[i] * detectorGain - v;
        // Release is quick while the drive is high and slows as it falls, passing through 3.16 s
        // at a drive of 0.52.
        double k = releaseSlow;
        if (e >= 0.0)
            k = attack;
        else if (v > 0.57)
            k = releaseFast;
        else if (v > 0.47)
        {
            // From 1 s at 0.57 to 10 s at 0.47, whatever the modifier.
            const float seconds = std::exp(ln10 * 10.0f * (0.57f - static_cast<float>(v)));
            k = 1.0f - std::exp(-2.0f * ln10 / (sampleRate * seconds));
        }
        v += e * k;
        const float t = lightRectifier.shapeSample(static_cast<float>(v));
        light.data[i] = t;
        const float dark = 1.0f - t;
        // No light gives 1 megohm, 0.75 about 2370 ohms and 1 gives 1000 ohms. Light above 1
        // continues below that; the second form keeps the square root's argument from going
        // negative.
        r = t < 1.0f ? 1000.0f * std::exp(ln1000 * dark * std::sqrt(dark))
                     : 1000.0f * std::exp(-ln1000 * (t - 1.0f) * std::sqrt(t - 1.0f));
    }
    // The floor stops the drive from fading into ever smaller numbers during silence.
    drive = std::max(v, 1e-6);
    resistance = r;

    // Read before the output gain is applied, so the display shows the cell alone. It drops by a
    // limited step per block and recovers smoothly.
    const float firstDb = gainToDecibels(cellGain.data[0]);
    gainReductionDb = gainReductionDb > firstDb ? std::max(firstDb, gainReductionDb - displayStepDb)
                                                : gainReductionDb + (firstDb - gainReductionDb) * displaySmoothing;

    // The high frequencies follow the light.
    blockScaleInPlace(light.data, lightFactor);
    blockScaleInPlace(cellGain.data, outputGain);
    for (int c = 0; c < channels; ++c)
    {
        BlockBuffer high;
        lightHighPass[c].process(high.data, inputs[c].data);
        blockMultiplyInPlace(high.data, light.data);
        blockAddInPlace(high.data, inputs[c].data);
        blockMultiply(outputs[c].data, high.data, cellGain.data);
    }
}

// The channels are initialised first, because preparing them redesigns filters from their stored
// settings.
DynamicsLA2A::DynamicsLA2A() : MidSideDynamics(rows, sharedRowsOf<DynamicsLA2A>(ModeChange::switchesOnly))
{
    stages.forAll([&](DynamicsLA2AChannel& channel) { channel.init(); });
    setAtOnce(inputLevel, 1.0f);
    setAtOnce(outputGain, 0.0f);
    MidSideDynamics::prepare(2, 2, 44100.0f);
    DynamicsLA2A::reset();
}

void DynamicsLA2A::applyOwnRow(int index, float value, float n)
{
    switch (index)
    {
    case gain:
        stages.forMain([n](DynamicsLA2AChannel& c) { c.gain.setTargetLinear(gainLaw(n)); });
        break;
    case peakReduction:
        stages.forMain(
            [n](DynamicsLA2AChannel& c)
            {
                // Peak reduction is detector gain, from 0 to 34 dB. The bare position is kept as
                // well, for the limiter's series resistance.
                c.peakReduction.setTargetDb(34.0f * n);
                c.peakReductionPosition = n;
            });
        break;
    case compLimit:
        stages.forMain([value](DynamicsLA2AChannel& c) { c.limit = static_cast<int>(value); });
        break;
    case sideGain:
        stages.side.gain.setTargetLinear(gainLaw(n));
        break;
    case sidePeakReduction:
        stages.side.peakReduction.setTargetDb(34.0f * n);
        stages.side.peakReductionPosition = n;
        break;
    case sideCompLimit:
        stages.side.limit = static_cast<int>(value);
        break;
    case model:
        stages.forAll([&](DynamicsLA2AChannel& channel) { channel.setModel(static_cast<int>(value)); });
        break;
    case inLevel:
        setAtOnce(inputLevel, decibelsToGain(value));
        break;
    case sideChain:
        // Inverted, so turning the control up makes the detector less sensitive to lows.
        stages.forAll([&](DynamicsLA2AChannel& channel) { channel.setSidechain(1.0f - n); });
        break;
    case output:
        setAtOnce(outputGain, decibelsToGain(value));
        break;
    case harmonics:
    {
        const float h = n < 0.001f ? 0.02f : decibelsToGain(value);
        // Only mid and side run processTube, so the stereo processor needs no copy.
        stages.mid.harmonicsGain = stages.side.harmonicsGain = h;
        break;
    }
    case timeConstantModifier:
        stages.forAll(
            [value](DynamicsLA2AChannel& channel)
            {
                // A value of 0 leaves the times as they are; 1 gives a scale of 4.
                channel.timeScale = std::pow(2.0f, 2.0f * value);
                channel.updateTimes();
            });
        break;
    default:
        break;
    }
}

void DynamicsLA2A::processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    // Input channel 1 always passes the mid channel's tube, channel 2 the side channel's.
    BlockBuffer x[4];
    x[0] = inputs[0];
    stages.mid.processTube(x[0]);
    if (channels == 2)
    {
        x[1] = inputs[1];
        stages.side.processTube(x[1]);
    }

    if (midSideActive())
    {
        runMidSide(outputs, x[0], x[1], inputs + 2, sideChainCount, sideScale,
                   [this](BlockBuffer(&w)[2], KeyedBlock& midIn, KeyedBlock& sideIn)
                   {
                       runMidSideStages(w, midIn, sideIn);
                       blockScaleInPlace(w[1].data, 0.25f);
                   });
        return;
    }

    // Side-chain blocks sit directly behind the audio channels, so a mono signal has its first one
    // at index 1.
    for (int j = 0; j < sideChainCount && j < 2; ++j)
        x[channels + j] = inputs[channels + j];
    runStereo(outputs, x,
              [this, sideChainCount](BlockBuffer* o, const BlockBuffer* i)
              { stages.stereo.process(o, i, sideChainCount); });
}

void DynamicsLA2A::process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    const float in = inputLevel.step();
    // Stepped before the working path is tried, so the smoothing moves on even when that path
    // returns false and the mix is skipped.
    const MixGains mix = stepMixGains(parallelMix, outputGain);

    BlockBuffer scaled[OversamplingDriver::maxInputs];
    if (!runWorkingPath(outputs, inputs, sideChainCount, in, scaled))
        return;
    // The dry share is taken after the input gain but before the tube stages.
    mixWithAlignedDry(outputs, scaled, channels, oversampler, mix);
}

float DynamicsLA2A::readHarmonicDb(DynamicsLA2AChannel& channel) const
{
    // Each read also lowers the stored level by 2 percent, so the reading falls even when no audio
    // runs, and faster the more often it is polled.
    channel.harmonicLevel *= 0.98f;
    return gatedHarmonicLevelDb(channel.harmonicLevel);
}

float DynamicsLA2A::getMeter(int index)
{
    switch (index)
    {
    case midHarmonicsMeter:
        return readHarmonicDb(stages.mid);
    case sideHarmonicsMeter:
        return readHarmonicDb(stages.side);
    default:
        return sharedMeter(index);
    }
}
