#include "models/saturation/TQCultureVulture.h"

#include "dsp/block/Angles.h"
#include "dsp/block/BlockOps.h"
#include "dsp/filters/Series.h"
#include "dsp/resample/Interpolators.h"
#include "models/common/Gains.h"
#include "models/common/MeterBank.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int biasPoints = 11;
using Characteristic = std::array<std::array<float, biasPoints>, TQCultureVulture::typeCount>;

// Measured gain of each type against the bias pot's eleven marks (types 1 and 3 to 8 share a valve setting).
constexpr std::array<float, biasPoints> gainShared{72.8f, 31.0f, 17.8f, 14.4f, 11.4f, 9.5f,
                                                   7.8f,  3.3f,  1.8f,  1.0f,  0.64f};
constexpr Characteristic gainTable{{
    {22.3f, 16.9f, 13.0f, 11.2f, 9.7f, 8.4f, 7.5f, 4.6f, 2.65f, 1.57f, 0.9f},
    gainShared,
    {3.612f, 1.302f, 0.875f, 0.6125f, 0.4375f, 0.35f, 0.21f, 0.1575f, 0.0875f, 0.0455f, 0.0175f},
    gainShared,
    gainShared,
    gainShared,
    gainShared,
    gainShared,
    gainShared,
    {51.6f, 18.6f, 12.5f, 8.75f, 6.25f, 5.0f, 3.0f, 2.25f, 1.25f, 0.65f, 0.25f},
}};

// Measured headroom of each type against the same marks.
constexpr std::array<float, biasPoints> headroomShared{94, 92, 89, 88, 86, 85, 84, 77, 69, 62, 58};
constexpr Characteristic headroomTable{{
    {65, 64.5f, 63.5f, 63, 62, 61.5f, 61, 57, 52, 46.5f, 44.5f},
    headroomShared,
    {9.1f, 6.16f, 4.48f, 3.92f, 3.36f, 2.8f, 2.38f, 1.722f, 1.358f, 0.98f, 0.77f},
    headroomShared,
    headroomShared,
    headroomShared,
    headroomShared,
    headroomShared,
    headroomShared,
    {65, 44, 32, 28, 24, 20, 17, 7.3f, 2.7f, 1, 0.5f},
}};

// How each type voices the valve. Bias level and the two factors are offset + slope · bias.
struct Voicing
{
    float biasOffset, biasSlope;
    float blockingScale; // k1 = scale · (1 - bias)
    float rectificationOffset, rectificationSlope;
    float emphasisDb, emphasisHz, emphasisQ; // 0 dB: no pre-emphasis
    float outputFactor;
    float upperKnee, lowerKnee; // knee starts as fractions of the limits
};

constexpr std::array<Voicing, TQCultureVulture::typeCount> voicings{{
    {0.15f, 0.5f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.2f, 0.45f, 0.25f},
    {0.3f, 0.5f, 0.35f, 0.0f, 0.01f, 0.0f, 0.0f, 1.0f, 1.0f, 0.45f, 0.5f},
    {0.15f, 0.6f, 0.1f, 0.01f, 1.1f, 0.0f, 0.0f, 1.0f, 5.841f, 0.6f, 0.6f},
    {0.2f, 0.6f, 0.35f, 0.0f, 0.01f, 3.0f, 250.0f, 1.5f, 0.9f, 0.45f, 0.4f},
    {0.2f, 0.6f, 0.35f, 0.0f, 0.01f, 3.0f, 450.0f, 1.2f, 0.9f, 0.45f, 0.4f},
    {0.2f, 0.6f, 0.4f, 0.0f, 0.01f, 3.0f, 800.0f, 1.0f, 0.9f, 0.45f, 0.4f},
    {0.2f, 0.6f, 0.4f, 0.0f, 0.01f, 4.0f, 2000.0f, 0.8f, 0.9f, 0.45f, 0.7f},
    {0.2f, 0.6f, 0.4f, 0.0f, 0.01f, 4.0f, 4000.0f, 0.65f, 0.9f, 0.45f, 0.7f},
    {0.15f, 0.5f, 0.6f, 0.0f, 0.0f, 10.0f, 632.0f, 0.075f, 0.4f, 0.35f, 0.25f},
    {0.15f, 0.6f, 0.1f, 0.01f, 1.1f, 0.0f, 0.0f, 1.0f, 1.0f, 0.45f, 0.55f},
}};

// The knees only ever ask for sin on 0..pi/2, where this series is within 6e-8 of it and far cheaper per
// oversampled sample.
inline float quarterSine(float x)
{
    const float x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 +
                                                                  x2 * (1.0f / 362880 + x2 * (-1.0f / 39916800.0f))))));
}
constexpr float fadeOutSeconds = 0.02f;
constexpr float fadeInSeconds = 0.3f;
constexpr float biasDecay = 0.9994f;
constexpr float biasFloor = 1e-6f;

} // namespace

TQCultureVulture::TQCultureVulture() : TableEffect(rows)
{
    setAtOnce(headroom, 10.0f);
    setAtOnce(levelGain, 0.0f); // silent until "Level" is set
    setAtOnce(biasLevel, 0.2f);
    meter.setMode(MeterBallistics::slow);
    prepare(2, 2, 44100.0f);
    reset();
}

void TQCultureVulture::prepare(int inputs, int outputs, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    outputCount = outputs < 0 ? channels : outputs;
    sampleRate = rate;
    const float oversampledRate = 4.0f * rate;
    for (Channel& c : channel)
    {
        c.dcBlock.sampleRate = rate;
        c.preEmphasis.sampleRate = oversampledRate;
        c.shaperHighPass.sampleRate = oversampledRate;
        c.outputFilter.sampleRate = oversampledRate;
    }
    channel[0].dcBlock.setHighPass(15.0f);
    channel[1].dcBlock.copyCoefficientsFrom(channel[0].dcBlock);
    updateFilters();
    updateType();
    meter.setSampleRate(rate);
}

void TQCultureVulture::reset()
{
    for (Channel& c : channel)
    {
        std::fill(std::begin(c.upHistory), std::end(c.upHistory), 0.0f);
        c.down.reset();
        c.dcBlock.clear();
        c.preEmphasis.clear();
        c.shaperHighPass.clear();
        c.outputFilter.clear();
        c.biasShift = biasFloor;
    }
    meter.reset();
    // Cut short during its fade-out, a type change still has to reach the new type's curve.
    if (fade == Fade::out)
        updateType();
    fade = Fade::idle;
    fadePosition = 1.0f;
    priming = true;
}

void TQCultureVulture::applyParameter(int index, float value, float normalised)
{
    switch (index)
    {
    case drive:
        driveDb = value;
        updateType();
        break;
    case overdrive:
        overdriveOn = value >= 0.5f;
        updateType();
        break;
    case distType:
        type = std::clamp(static_cast<int>(value), 0, typeCount - 1);
        fade = Fade::out;
        break;
    case bias:
        biasPosition = normalised;
        updateType();
        break;
    case filter:
        filterMode = static_cast<int>(value);
        updateFilters();
        break;
    case level:
        levelGain.setTargetDb(value);
        break;
    case outputDamping:
        damping.setTargetLinear(value > 0.5f ? 0.1f : 1.0f);
        break;
    case parallel:
        wetShare.setTargetLinear(normalised);
        break;
    case meterCalibration:
        meter.setCalibrationDb(value);
        break;
    case meterFullScale:
        meter.setFullScaleDb(value);
        break;
    case filterHighPass:
        highPassMode = static_cast<int>(value);
        updateFilters();
        break;
    default:
        break;
    }
}

void TQCultureVulture::updateType()
{
    const float f = 9.9f * biasPosition;
    const int i = std::clamp(static_cast<int>(f), 0, biasPoints - 2);
    const float phi = f - static_cast<float>(i);
    const auto& gains = gainTable[static_cast<size_t>(type)];
    const auto& rooms = headroomTable[static_cast<size_t>(type)];
    const auto at = [i, phi](const std::array<float, biasPoints>& table)
    { return table[static_cast<size_t>(i)] * (1.0f - phi) + table[static_cast<size_t>(i + 1)] * phi; };

    // The drive follows the bias relative to the pot's first mark, with a softened exponent.
    const float g = std::pow(at(gains) / gains[0], 0.7f);
    headroom.setTargetLinear(at(rooms));
    driveGain.setTargetLinear(g * gains[0] * decibelsToGain(driveDb) * (overdriveOn ? 160.0f : 8.8f) *
                              decibelsToGain(-13.0f) * 0.4f);

    const Voicing& v = voicings[static_cast<size_t>(type)];
    const float b = biasPosition;
    biasLevel.setTargetLinear(v.biasOffset + v.biasSlope * b);
    blocking = v.blockingScale * (1.0f - b);
    rectification = v.rectificationOffset + v.rectificationSlope * b;
    outputFactor = v.outputFactor;
    if (v.emphasisDb != 0.0f)
        channel[0].preEmphasis.setPeak(v.emphasisDb, v.emphasisHz, v.emphasisQ);
    else
        channel[0].preEmphasis.setIdentity();
    channel[1].preEmphasis.copyCoefficientsFrom(channel[0].preEmphasis);

    // The bias moves the whole window down: the upper limit shrinks, the lower one grows.
    const float w = -0.75f * biasLevel.target;
    curve.upper = std::max(0.02f, 0.5f + w);
    curve.lower = w - 0.5f;
    curve.upperKnee = v.upperKnee * curve.upper;
    curve.lowerKnee = v.lowerKnee * curve.lower;
    curve.upperSpan = curve.upper - curve.upperKnee;
    curve.lowerSpan = curve.lower - curve.lowerKnee;
}

void TQCultureVulture::updateFilters()
{
    Channel& first = channel[0];
    switch (filterMode)
    {
    case 1:
        first.outputFilter.setPeak(-9.0f, 9000.0f, 2.0f);
        break;
    case 2:
        first.outputFilter.setPeak(-15.0f, 6500.0f, 2.0f);
        break;
    default:
        first.outputFilter.setIdentity();
        break;
    }
    switch (highPassMode)
    {
    case 1:
        first.shaperHighPass.setHighPass(1000.0f, 1.8f);
        first.shaperHighPass.applyGainDb(6.0f);
        break;
    case 2:
        first.shaperHighPass.setHighPass(4000.0f, 2.0f);
        first.shaperHighPass.applyGainDb(9.0f);
        break;
    default:
    {
        OnePoleSection firstOrder;
        firstOrder.sampleRate = 4.0f * sampleRate;
        firstOrder.setHighPass(30.0f);
        first.shaperHighPass.b0 = firstOrder.b0;
        first.shaperHighPass.b1 = firstOrder.b1;
        first.shaperHighPass.b2 = 0.0f;
        first.shaperHighPass.a1 = firstOrder.a1;
        first.shaperHighPass.a2 = 0.0f;
        break;
    }
    }
    channel[1].outputFilter.copyCoefficientsFrom(first.outputFilter);
    channel[1].shaperHighPass.copyCoefficientsFrom(first.shaperHighPass);
}

void TQCultureVulture::runFade()
{
    if (fade == Fade::out)
    {
        fadePosition -= blockSize / (fadeOutSeconds * sampleRate);
        if (fadePosition <= 0.0f)
        {
            fade = Fade::in;
            fadePosition = 0.0f;
            updateType(); // the new curve comes in while the wet path is silent
        }
    }
    else if (fade == Fade::in)
    {
        fadePosition += blockSize / (fadeInSeconds * sampleRate);
        if (fadePosition >= 1.0f)
        {
            fade = Fade::idle;
            fadePosition = 1.0f;
        }
    }
}

int TQCultureVulture::processedChannels() const
{
    return outputCount > 0 ? std::min(channels, outputCount) : channels;
}

void TQCultureVulture::copySecondOutput(BlockBuffer* outputs) const
{
    if (outputCount >= 2 && outputCount > channels)
        blockCopy(&outputs[1], &outputs[0]);
}

void TQCultureVulture::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    const int count = processedChannels();
    if (active == 0)
    {
        meter.releaseBlock();
        // The dry path keeps the latency of the processed one.
        for (int c = 0; c < count; ++c)
        {
            upsample4xCubic(channel[static_cast<size_t>(c)].upHistory, upsampled[0], inputs[c].data);
            channel[static_cast<size_t>(c)].down.downsample4x(outputs[c].data, upsampled[0]);
        }
        copySecondOutput(outputs);
        return;
    }

    const float h = headroom.step();
    runFade();
    const float e = fadePosition * fadePosition;
    const float makeUp = std::pow(h, 0.7f);
    const float share = wetShare.step();
    const float out = levelGain.step();
    const float pad = damping.step();
    const float inputDrive = e * driveGain.step() / h;

    BlockBuffer metered;
    if (channels == 1)
        blockScale(metered.data, inputs[0].data, inputDrive);
    else
        for (int i = 0; i < blockSize; ++i)
            metered.data[i] = (std::fabs(inputs[0].data[i]) + std::fabs(inputs[1].data[i])) * 0.5f * inputDrive;
    meter.processMono(metered.data);

    const float wet = makeUp * outputFactor * e * pad * (overdriveOn ? 0.05f : 0.08f) * share;
    const float dry = 1.0f - share;
    const Curve k = curve;
    const float lowerEnd = k.lowerKnee + k.lowerSpan * halfPi;

    for (int c = 0; c < count; ++c)
    {
        Channel& ch = channel[static_cast<size_t>(c)];
        float* w = work[c];
        BlockBuffer d;
        ch.dcBlock.process(d.data, inputs[c].data);
        upsample4xCubic(ch.upHistory, upsampled[c], d.data);
        for (int j = 0; j < 4 * blockSize; ++j)
            w[j] = upsampled[c][j] * inputDrive;
        for (int part = 0; part < 4; ++part)
            ch.preEmphasis.processInPlace(w + part * blockSize);
    }

    const auto shape = [&k, lowerEnd, this](float& shift, float in)
    {
        const float x = shift + in;
        float y = x;
        float residue = 0.0f;
        if (x > k.upperKnee)
            y = x < k.upperKnee + k.upperSpan * halfPi
                    ? k.upperKnee + k.upperSpan * quarterSine((x - k.upperKnee) / k.upperSpan)
                    : k.upper;
        else if (x < k.lowerKnee)
        {
            if (x > lowerEnd)
                y = k.lowerKnee + k.lowerSpan * quarterSine((x - k.lowerKnee) / k.lowerSpan);
            else
            {
                y = k.lower;
                residue = lowerEnd - x;
            }
        }
        // Limiting the negative half charges the grid: the bias creeps up and blocks the valve.
        shift = biasDecay * shift + 0.02f * blocking * std::max(0.0f, y - x);
        return y + rectification * residue;
    };
    // The bias shift makes each channel's curve a chain from sample to sample; two chains run side by side.
    if (count == 2)
    {
        float shift0 = channel[0].biasShift, shift1 = channel[1].biasShift;
        for (int j = 0; j < 4 * blockSize; ++j)
        {
            work[0][j] = shape(shift0, work[0][j]);
            work[1][j] = shape(shift1, work[1][j]);
        }
        channel[0].biasShift = std::max(shift0, biasFloor);
        channel[1].biasShift = std::max(shift1, biasFloor);
    }
    else
    {
        float shift = channel[0].biasShift;
        for (float& x : work[0])
            x = shape(shift, x);
        channel[0].biasShift = std::max(shift, biasFloor);
    }

    if (priming)
        for (int c = 0; c < count; ++c)
            channel[static_cast<size_t>(c)].shaperHighPass.x1 = channel[static_cast<size_t>(c)].shaperHighPass.x2 =
                work[c][0];
    if (count == 2)
    {
        series::BiquadRunner highPass(series::pairOf(channel[0].shaperHighPass, channel[1].shaperHighPass));
        series::BiquadRunner voicing(series::pairOf(channel[0].outputFilter, channel[1].outputFilter));
        for (int j = 0; j < 4 * blockSize; ++j)
        {
            const Lanes y = voicing(highPass(lanes(work[0][j], work[1][j])));
            work[0][j] = y[0];
            work[1][j] = y[1];
        }
        highPass.store();
        voicing.store();
    }
    else
        for (int part = 0; part < 4; ++part)
        {
            float* p = work[0] + part * blockSize;
            channel[0].shaperHighPass.processInPlace(p);
            channel[0].outputFilter.processInPlace(p);
        }

    for (int c = 0; c < count; ++c)
    {
        Channel& ch = channel[static_cast<size_t>(c)];
        float* w = work[c];
        for (int j = 0; j < 4 * blockSize; ++j)
            w[j] = wet * w[j] + dry * upsampled[c][j];
        ch.down.downsample4x(outputs[c].data, w);
        blockScaleInPlace(outputs[c].data, out);
    }
    priming = false;
    copySecondOutput(outputs);
}

float TQCultureVulture::getMeter(int index)
{
    return index == levelMeter ? levelDb(meter.output) : noMeterReading;
}
