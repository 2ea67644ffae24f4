#include "models/console/TapeMachineSim.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "dsp/block/SharedNoise.h"
#include "models/common/BlockRateLfo.h"

#include <algorithm>
#include <cmath>

namespace
{

// Band limits and emphasis of each tape speed. The high-pass corner moves up with the bias offset, by half of it at
// the fastest speed.
struct SpeedDesign
{
    float lowPassHz;
    float highPassHz;
    float biasShare;
    float emphasisDb;
    float emphasisCorner; // rad/s
};

constexpr SpeedDesign speeds[] = {
    {17500.0f, 24.0f, 1.0f, 17.0f, 18220.7f},
    {9500.0f, 19.0f, 1.0f, 20.0f, 13508.45f},
    {22000.0f, 36.0f, 0.5f, 16.0f, 24503.7f},
};

// Mains hum at 60 Hz and the next three harmonics.
constexpr double humRadiansPerSecond[] = {376.98, 753.96, 1130.94, 1507.92};
constexpr float humAmplitudes[] = {0.3f, 0.0525f, 0.021f, 0.015f};

// The rotation's rounding slowly moves a hum tone's amplitude; after this many samples it restarts at a crest.
constexpr int humRestartSamples = 1000000;

// The record amplifier runs 1.3 dB hot against its row's 0 dB.
constexpr float recordReference = 1.162f;

constexpr float meterOffsetDb = 1.5f;

// The wow read stays inside the line: its cubic read reaches a few samples behind the delay, a block behind the
// write position.
constexpr float longestWowDelay = static_cast<float>(TapeMachineSim::wowLineLength - 2 * blockSize);

// One sample through a block-rate smoother.
float smoothOnce(BiquadSection& s, float x)
{
    const float y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 + s.a2 * s.y2 + s.a1 * s.y1;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

void restartAtPhaseZero(Lfo& lfo)
{
    lfo.phase = 0;
    lfo.held = 0.0f;
    lfo.tick();
}

} // namespace

TapeMachineSim::TapeMachineSim() : TableEffect(rows, 1)
{
    noiseGain.setTargetLinear(0.0f);
    tapeCurve.setup(ClipCurve::sineKnee, 2.0f, -1.9f, 0.0f, -0.2f);
    for (Channel& c : channelState)
    {
        c.oversampler.factor = 4;
        c.wowLine.clear();
    }
    wow.setup(LfoWaveform::sine, 1.0f, 0.5f);
    randomWow.setup(LfoWaveform::randomStep, 1.0f, 0.5f);
    flutter.setup(LfoWaveform::sine, 1.0f, 0.5f);
    randomFlutter.setup(LfoWaveform::randomStep, 1.0f, 0.5f);
    // The owner prepares the real rate; until then every state is silent and defined.
    TapeMachineSim::prepare(2, -1, 1.0f);
}

void TapeMachineSim::prepare(int inputs, int, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    sampleRate = rate;
    for (Channel& c : channelState)
    {
        c.meter.setSampleRate(rate);
        for (OnePoleSection* s : {&c.preEmphasis, &c.deEmphasis, &c.lowPass, &c.highPass})
            s->sampleRate = rate;
        c.dip.sampleRate = c.noiseShaping.sampleRate = rate;
    }
    for (size_t k = 0; k < hum.size(); ++k)
    {
        hum[k].stepCosine = std::cos(humRadiansPerSecond[k] / rate);
        hum[k].stepSine = std::sin(humRadiansPerSecond[k] / rate);
    }
    designFilters();

    // The sweeps move once a block; the block-rate helper keeps their steps inside 32 bits at any rate.
    for (Lfo* lfo : {&wow, &randomWow, &flutter, &randomFlutter})
        prepareBlockRateLfo(*lfo, rate);
    setBlockRateLfoRate(randomWow, 0.8f);
    setBlockRateLfoRate(randomFlutter, 3.5f);
    wowSmoother.sampleRate = flutterSmoother.sampleRate = rate / blockSize;
    wowSmoother.setLowPass(1.7f, 1.2f);
    flutterSmoother.setLowPass(2.5f, 1.0f);
}

void TapeMachineSim::reset()
{
    for (Channel& c : channelState)
    {
        c.meter.reset();
        for (OnePoleSection* s : {&c.preEmphasis, &c.deEmphasis, &c.lowPass, &c.highPass})
            s->clear();
        c.dip.clear();
        c.noiseShaping.clear();
        c.oversampler.reset();
        c.wowLine.clear();
    }
    wowSmoother.clear();
    flutterSmoother.clear();
    for (HumOscillator& o : hum)
        o.restart();
    for (Lfo* lfo : {&wow, &randomWow, &flutter, &randomFlutter})
        restartAtPhaseZero(*lfo);
}

void TapeMachineSim::applyParameter(int index, float value, float normalised)
{
    switch (index)
    {
    case recLevel:
        recordGain.setTargetDb(value);
        break;
    case playBackLevel:
        playbackGain.setTargetDb(value);
        break;
    case tapeSpeed:
        speed = static_cast<int>(value);
        designFilters();
        break;
    case bias:
        biasSetting = static_cast<int>(value);
        designFilters();
        break;
    case noiseLevel:
        noiseGain.setTargetLinear(normalised * 0.0005f);
        noiseOn = value > 0.01f;
        break;
    case meterMode:
        for (Channel& c : channelState)
            c.meter.setMode(value >= 0.5f ? MeterBallistics::fast : MeterBallistics::slow);
        break;
    case wowFlutter:
        wowAmount = normalised * normalised;
        break;
    case meterCalibration:
        for (Channel& c : channelState)
            c.meter.setCalibrationDb(value);
        break;
    case meterFullScale:
        for (Channel& c : channelState)
            c.meter.setFullScaleDb(value + meterOffsetDb);
        break;
    case oversampling:
        oversamplingOn = value > 0.5f;
        break;
    case blend:
        blendGain.setTargetLinear(normalised);
        break;
    default:
        break;
    }
}

void TapeMachineSim::designFilters()
{
    const SpeedDesign& s = speeds[std::clamp(speed, 0, 2)];
    const bool biased = biasSetting != 0;
    Channel& first = channelState[0];
    first.noiseShaping.setPeak(8.0f, 96.0f, biased ? 0.35f : 0.3f);
    if (biased)
        first.dip.setPeak(-0.7f, 370.0f, 0.4f);
    else
        first.dip.setPeak(-1.4f, 340.0f, 0.45f);
    first.lowPass.setLowPassCorrected(s.lowPassHz);
    first.highPass.setHighPass(s.biasShare * (biased ? 7.0f : 0.0f) + s.highPassHz);

    // A shelf that rises by e dB between F and F·G rad/s on record, and its inverse on playback: around a linear
    // path the pair cancels, and the curve between them makes the high frequencies saturate first.
    const float g = decibelsToGain(s.emphasisDb - (biased ? 9.0f : 0.0f));
    const float f = s.emphasisCorner;
    first.preEmphasis.setAnalog(g, f * g, 1.0f, f * g);
    first.deEmphasis.setAnalog(1.0f, f * g, g, f * g);

    Channel& second = channelState[1];
    second.noiseShaping.copyCoefficientsFrom(first.noiseShaping);
    second.dip.copyCoefficientsFrom(first.dip);
    second.lowPass.copyCoefficientsFrom(first.lowPass);
    second.highPass.copyCoefficientsFrom(first.highPass);
    second.preEmphasis.copyCoefficientsFrom(first.preEmphasis);
    second.deEmphasis.copyCoefficientsFrom(first.deEmphasis);
}

void TapeMachineSim::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    if (active == 0)
    {
        bypass(outputs, inputs);
        return;
    }

    const float record = recordGain.step() * recordReference;
    const float playback = playbackGain.step();
    // A hotter record level is partly made up on playback.
    const float makeUp = record > 1.0f ? 1.0f + 0.07f * (record - 1.0f) : 1.0f;
    for (int ch = 0; ch < channels; ++ch)
    {
        Channel& c = channelState[static_cast<size_t>(ch)];
        // The raw input's end, so that a bypass that follows carries on from it.
        c.oversampler.carryDry(&inputs[ch]);
        BlockBuffer& y = outputs[ch];
        blockScale(y.data, inputs[ch].data, record);
        c.meter.processMono(y.data);
        c.preEmphasis.processInPlace(y.data);
        saturate(c, y);
        c.deEmphasis.processInPlace(y.data);
        blockScaleInPlace(y.data, playback * makeUp);
    }

    if (noiseOn)
        addNoiseAndHum(outputs);

    for (int ch = 0; ch < channels; ++ch)
    {
        Channel& c = channelState[static_cast<size_t>(ch)];
        float* y = outputs[ch].data;
        c.lowPass.processInPlace(y);
        c.highPass.processInPlace(y);
        c.dip.processInPlace(y);
    }

    wowAndFlutter(outputs);
}

void TapeMachineSim::bypass(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    for (int ch = 0; ch < channels; ++ch)
    {
        Channel& c = channelState[static_cast<size_t>(ch)];
        c.meter.releaseBlock();
        c.oversampler.passDry(&outputs[ch], &inputs[ch], oversamplingOn);
    }
}

void TapeMachineSim::saturate(Channel& c, BlockBuffer& y)
{
    if (!oversamplingOn)
    {
        tapeCurve.processInPlace(y.data, blockSize);
        return;
    }
    c.oversampler.around(y.data, y.data, oversampled,
                         [this](float* x, int count) { tapeCurve.processInPlace(x, count); });
}

void TapeMachineSim::makeHum()
{
    blockClear(humBlock.data);
    for (size_t k = 0; k < hum.size(); ++k)
    {
        HumOscillator& o = hum[k];
        bool restartDue = o.samples >= humRestartSamples;
        for (float& sample : humBlock.data)
        {
            if (restartDue && o.cosine > 0.96)
            {
                o.restart();
                restartDue = false;
            }
            sample += humAmplitudes[k] * static_cast<float>(o.cosine);
            const double c = o.cosine;
            o.cosine = c * o.stepCosine - o.sine * o.stepSine;
            o.sine = o.sine * o.stepCosine + c * o.stepSine;
        }
        o.samples += blockSize;
    }
}

void TapeMachineSim::addNoiseAndHum(BlockBuffer* outputs)
{
    makeHum();
    const float gain = noiseGain.step();
    // The second channel's hum is wired in opposite polarity; its noise is its own.
    if (channels >= 2)
        blockScale(negatedHum.data, humBlock.data, -1.0f);
    for (int ch = 0; ch < channels; ++ch)
    {
        Channel& c = channelState[static_cast<size_t>(ch)];
        const BlockBuffer& channelHum = ch == 0 ? humBlock : negatedHum;
        blockFill(&noiseBlock, BlockFill::noise);
        blockAddInPlace(noiseBlock.data, channelHum.data);
        c.noiseShaping.processInPlace(noiseBlock.data);
        blockMultiplyAdd(outputs[ch].data, noiseBlock.data, gain);
    }
}

void TapeMachineSim::wowAndFlutter(BlockBuffer* outputs)
{
    if (wowAmount <= 0.0f)
    {
        // The lines keep recording, so that turning wow up never plays back what they held from long ago.
        for (int ch = 0; ch < channels; ++ch)
            channelState[static_cast<size_t>(ch)].wowLine.writeBlock(outputs[ch].data);
        return;
    }

    // Wow: a sine near 0.8 Hz whose rate wanders; flutter: a sine near 11 Hz, likewise.
    setBlockRateLfoRate(wow, 0.8f + 0.2f * smoothOnce(wowSmoother, randomWow.tick()));
    const float p = wow.tick() + 1.02f;
    setBlockRateLfoRate(flutter, 11.0f + 1.6f * smoothOnce(flutterSmoother, randomFlutter.tick()));
    const float q = flutter.tick() + 1.05f;
    const float delay = std::clamp((0.007f * p + 0.0004f * q) * wowAmount * sampleRate, 1.0f, longestWowDelay);

    // Both channels glide from the same state, so they stay in step.
    int reached = wowDelayState;
    for (int ch = 0; ch < channels; ++ch)
    {
        BasicDelay& line = channelState[static_cast<size_t>(ch)].wowLine;
        line.writeBlock(outputs[ch].data);
        const int state = line.readCubic(outputs[ch].data, wowDelayState, delay, 1.0f);
        if (ch == 0)
            reached = state;
    }
    wowDelayState = reached;
}

float TapeMachineSim::getMeter(int index)
{
    if (index != channel1Meter && index != channel2Meter)
        return noMeterReading;
    const int ch = channels < 2 ? 0 : index;
    return levelDb(channelState[static_cast<size_t>(ch)].meter.output) - meterOffsetDb;
}

void TapeMachineSim::tickMeters(int elapsedMs)
{
    for (Channel& c : channelState)
        c.meter.decay(elapsedMs);
}
