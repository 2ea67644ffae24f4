/*
 * Works out one compression gain from a single detector in natural-log units and applies it to one
 * or two channels. process() fills the detector buffer with a log envelope, overwrites it in place
 * with gains, then multiplies the untouched inputs by it. Control changes run down a chain from
 * mode to slope to knee, because the knee is built from the slope and the threshold. The envelope,
 * the gain state and the held peak carry over between blocks, and the meters read values kept from
 * the last one.
 */
#include "models/dynamics/TQdbx160.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "dsp/dynamics/TimeConstant.h"
#include "models/common/Gains.h"
#include "models/common/MidSide.h"

#include <algorithm>

namespace
{

// Added before the logarithm, so silence gives about -8.5 nepers instead of minus infinity;
// reset() starts the envelope at that same value.
constexpr float detectorFloor = 0.0002f;
constexpr float nepersPerDb = 0.11513f; // ln(10) / 20, rounded as the unit's tables have it
// The threshold light switches with 0.4 nepers of hysteresis.
constexpr float indicatorHysteresis = 0.4f;

struct ModeTimes
{
    float detectorAttack, detectorRelease, gainAttack, gainRelease; // seconds for 40 dB; 0 is instant
};

constexpr ModeTimes modeTimes[4] = {
    {0.018f, 0.75f, 0.009f, 0.375f},
    {0.00018f, 0.075f, 0.0252f, 0.3f},
    {0.00036f, 0.12f, 0.0324f, 0.375f},
    {0.0f, 0.06f, 0.0216f, 0.255f},
};

} // namespace

TQdbx160::TQdbx160() : TableEffect(rows)
{
    setRevision(linearGain);
    TQdbx160::prepare(2, -1, 44100.0f);
}

void TQdbx160::reset()
{
    // The state is a plain gain in mode 0 and a natural log in the other modes, so unity is 1 in
    // the one and 0 in the others.
    gainState = mode == linearGain ? 1.0f : 0.0f;
    envelope = std::log(detectorFloor);
    reductionGain = 1.0f;
    lfShelf.clear();
}

void TQdbx160::prepare(int inputs, int, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    lfShelf.sampleRate = rate;
    updateAttack();
    updateLfShelf();
}

void TQdbx160::setRevision(int newMode)
{
    // updateSlope() has to come after the mode and kneeOn are set, since it picks its law by mode
    // and ends by rebuilding the knee with the new width.
    mode = std::clamp(newMode, 0, 3);
    updateAttack();
    // The first two modes have no soft knee.
    kneeOn = overeasyOn && mode >= logGain2;
    updateSlope();
}

void TQdbx160::updateAttack()
{
    const ModeTimes& t = modeTimes[mode];
    detectorAttack = fortyDecibelCoefficient(t.detectorAttack, sampleRate);
    detectorRelease = fortyDecibelCoefficient(t.detectorRelease, sampleRate);
    gainAttack = fortyDecibelCoefficient(t.gainAttack, sampleRate);
    gainRelease = fortyDecibelCoefficient(t.gainRelease, sampleRate);
}

void TQdbx160::setLfSensitivity(float db)
{
    lfSensitivityDb = db;
    updateLfShelf();
}

void TQdbx160::updateLfShelf()
{
    // The shelf filters the detector signal alone, and its gain is the setting negated: 6 dB asks
    // for a gain of about 0.5, so bass causes less compression.
    if (lfSensitivityDb == 0.0f)
        lfShelf.setIdentity();
    else
        lfShelf.setLowShelf(90.0f, decibelsToGain(-lfSensitivityDb));
}

// Slope is the output change per input change above the threshold, in log units: 0 holds the
// output level and a negative slope lowers it as the input rises. Mode 0 uses the ratio, so 4
// gives 0.25 and 20 gives 0. The other modes use the knob position: 0.36 gives 20^-0.5, about
// 0.22. From 0.72 on, modes 2 and 3 run from -0.05 to -0.5 at full travel.
void TQdbx160::updateSlope()
{
    constexpr float infinityPosition = 0.72f;
    if (mode == linearGain)
        slope = compressionRatio < 20.0f ? 1.0f / compressionRatio : (compressionRatio - 20.0f) * -0.02f;
    else if (compressionPosition < infinityPosition)
        slope = std::pow(20.0f, -compressionPosition / infinityPosition);
    else if (mode == logGain1)
        slope = 0.0f;
    else
        slope = -1.0f / (2.0f * std::pow(10.0f, (1.0f - compressionPosition) / 0.28f));
    updateKnee();
}

void TQdbx160::updateKnee()
{
    // The knee is a parabola that starts at kneeLow with slope 1 and ends at kneeHigh with the
    // ratio's slope, so neither level nor slope jumps. With width 2, threshold 0 and slope 0, A, B
    // and C are -0.25, 0.5 and -0.25, giving -1 at h = -1 and 0 at h = 1.
    const float width = kneeOn ? 2.0f : 0.25f;
    kneeLow = thresholdLog - width / 2.0f;
    kneeHigh = thresholdLog + width / 2.0f;
    kneeA = (slope - 1.0f) / (2.0f * width);
    kneeB = 1.0f - kneeLow * (slope - 1.0f) / width;
    kneeC = (kneeHigh - thresholdLog) * slope + thresholdLog - kneeA * kneeHigh * kneeHigh - kneeB * kneeHigh;
}

float TQdbx160::staticCurve(float h) const
{
    if (h < kneeLow)
        return h;
    if (h <= kneeHigh)
        return (kneeA * h + kneeB) * h + kneeC;
    return (h - thresholdLog) * slope + thresholdLog;
}

void TQdbx160::applyParameter(int index, float value, float n)
{
    switch (index)
    {
    case threshold:
        // 1 volt becomes -7 dB, about -0.81 in the natural-log units of the envelope it is
        // compared with.
        thresholdDb = gainToDecibels(value) - 7.0f;
        thresholdLog = std::log(decibelsToGain(thresholdDb));
        updateKnee();
        break;
    case compression:
        compressionRatio = value;
        compressionPosition = n;
        updateSlope();
        break;
    case makeup:
        makeupLevel.setTargetDb(value);
        break;
    case overeasy:
        overeasyOn = value > 0.5f;
        setRevision(mode);
        break;
    default:
        break;
    }
}

void TQdbx160::process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    if (channels == 2)
    {
        // A signed sum: opposite channels cancel in the detector.
        blockAdd(detector.data, inputs[detectorInput(2, sideChainCount, 0)].data,
                 inputs[detectorInput(2, sideChainCount, 1)].data);
        blockScaleInPlace(detector.data, 0.5f);
    }
    else
        detector = inputs[detectorInput(1, sideChainCount, 0)];
    lfShelf.processInPlace(detector.data);
    blockAbsInPlace(detector.data);

    float peak = peakHold;
    float env = envelope;
    for (float& sample : detector.data)
    {
        const float x = sample;
        // Rises at once and falls at the release rate. After a meter read has left -1 here, the
        // first sample restarts the peak, since x is an absolute value.
        peak = x > peak ? x : peak + (x - peak) * detectorRelease;
        const float c = std::log(x + detectorFloor);
        env += (c - env) * (c > env ? detectorAttack : detectorRelease);
        sample = env;
    }
    envelope = env;
    peakHold = peak;

    const float makeupNow = makeupLevel.step();

    const float first = detector.data[0];
    if (first > thresholdLog + indicatorHysteresis)
        aboveThreshold = true;
    else if (first < thresholdLog - indicatorHysteresis)
        aboveThreshold = false;

    float state = gainState;
    float lastGain = 1.0f;
    for (float& sample : detector.data)
    {
        const float h = sample;
        const float l = staticCurve(h);
        if (mode == linearGain)
        {
            const float target = std::exp(l - h);
            state += (target - state) * (target < state ? gainAttack : gainRelease);
            lastGain = state;
        }
        else
        {
            const float target = l - h;
            // Positive when more reduction is needed. The speed-up starts from 1 at a distance of
            // 0.8, so the rate does not jump there; a distance of 2 gives 2.5, and the cap of 7 is
            // reached at 5.6.
            const float distance = state - target;
            // A deep overshoot is pulled in faster.
            const float factor = distance > 0.8f ? std::min(7.0f, 1.25f * distance) : 1.0f;
            const float rate = state > target ? factor * gainAttack : gainRelease;
            state += (target - state) * rate;
            lastGain = std::exp(state);
        }
        sample = lastGain * makeupNow;
    }
    gainState = state;

    // Stepped once per block from the last sample's gain, without makeup, and about twelve times
    // faster into reduction than out of it.
    reductionGain += (lastGain - reductionGain) * (reductionGain > lastGain ? 0.06f : 0.005f);
    if (peakHold < 1e-5f && peakHold >= 0.0f)
        peakHold = 0.0f;

    for (int c = 0; c < channels; ++c)
        blockMultiply(outputs[c].data, inputs[c].data, detector.data);
}

float TQdbx160::getMeter(int index)
{
    switch (index)
    {
    case gainReductionMeter:
        return gainToDecibels(reductionGain);
    case peakLevelMeter:
        if (peakHold > 0.0f)
        {
            const float reading = gainToDecibels(peakHold);
            peakHold = -1.0f; // the next read waits for new audio
            return reading;
        }
        // No new peak: the log envelope, in dB.
        return envelope / nepersPerDb;
    case overThresholdMeter:
        return aboveThreshold ? 1.0f : -1.0f;
    default:
        return noMeterReading;
    }
}

float TQdbx160::getTransferCurve(int, int selector, float* out)
{
    // A makeup gated to silence still gives a finite curve.
    const float makeupLog = std::log10(std::max(makeupLevel.target, 1e-6f));
    if (selector != 0 || out == nullptr)
        return makeupLog;
    const float makeupDb = 20.0f * makeupLog;
    // Inputs run from -96 to 23 dB as x, y pairs, so out must hold 240 floats. Averaging three
    // points 1 dB apart rounds the corners of the drawn curve.
    for (int p = 0; p < 120; ++p)
    {
        const float x = static_cast<float>(p - 96);
        float sum = 0.0f;
        for (float offset : {-1.0f, 0.0f, 1.0f})
            sum += staticCurve((x + offset) * nepersPerDb) / nepersPerDb;
        out[2 * p] = x;
        out[2 * p + 1] = sum / 3.0f + makeupDb;
    }
    return makeupLog;
}
