/*
 * Rides the gain of one or two channels by feedback. For each block, detect turns the chosen input
 * into key magnitudes, the sample loop alternates multiplierAt and nextGain, and finish stores the
 * resulting gain, scales the audio, then applies output filter and make-up gain. The gain state
 * carries over between blocks, and its meaning depends on linear, so reset and the dB readout both
 * branch on it. processPair interleaves two such recursions.
 */
#include "dsp/dynamics/SideChainCompressor.h"

#include "dsp/block/Angles.h"
#include "dsp/block/BlockOps.h"
#include "dsp/filters/Series.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

void SideChainCompressor::init()
{
    channels = 2;
    sampleRate = 44100.0f;
    inputGain = SmoothedGain();
    makeupGain = SmoothedGain();
    slope = -3.0f;
    cornerHz = 0.0f;
    for (OnePoleSection* filter : {&sideChainFilterL, &sideChainFilterR})
    {
        filter->sampleRate = sampleRate;
        // The coefficients updateFilter gives for a corner of 0 Hz. From a cleared state, y = y1 +
        // x - x1 returns the input itself.
        filter->b0 = 1.0f;
        filter->b1 = -1.0f;
        filter->a1 = 1.0f;
        filter->clear();
    }
    for (BiquadSection* filter : {&outputFilterL, &outputFilterR})
    {
        filter->setIdentity();
        filter->clear();
    }
    gainSmoother.sampleRate = sampleRate;
    gainSmoother.y1 = 0.0f;
}

void SideChainCompressor::prepare(int channelCount, int, float rate)
{
    channels = channelCount;
    // An unchanged rate skips updateFilter, so a new cornerHz needs its own call to it. Attack,
    // release and the gain smoother's coefficients are not rescaled here for a new rate.
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    sideChainFilterL.sampleRate = sideChainFilterR.sampleRate = rate;
    gainSmoother.sampleRate = rate;
    updateFilter();
}

void SideChainCompressor::updateFilter()
{
    for (OnePoleSection* filter : {&sideChainFilterL, &sideChainFilterR})
    {
        if (cornerHz < 0.0f)
        {
            filter->setIdentity();
            continue;
        }
        // Bilinear high-pass, zero at DC for a positive corner and unity at Nyquist. 100 Hz at
        // 44.1 kHz gives k = 88200 and w = 628.3, so b0 = 0.9929 and a1 = 0.9859.
        const double k = 2.0 * sideChainFilterL.sampleRate;
        const double w = twoPi * cornerHz;
        filter->b0 = static_cast<float>(k / (k + w));
        filter->b1 = -filter->b0;
        filter->a1 = static_cast<float>((k - w) / (k + w));
    }
}

void SideChainCompressor::setLinearGain(int linearDomain)
{
    linear = linearDomain;
    // Both values mean practically no reduction: a multiplier of 1, or an attenuation of 1e-6
    // nepers. Switching domain without this would reinterpret the old number.
    gain = linear ? 1.0f : 1e-6f;
}

void SideChainCompressor::reset()
{
    gain = linear ? 1.0f : 0.0f;
    sideChainFilterL.clear();
    sideChainFilterR.clear();
    outputFilterL.clear();
    outputFilterR.clear();
    // In the linear domain nextGain builds on the smoother's y1, not on g alone, so the history
    // must start at the same unity gain; a zero there would pull the first gains down.
    gainSmoother.x1 = gainSmoother.y1 = gain;
}

SideChainCompressor::Detection SideChainCompressor::detect(const BlockBuffer* in, int sideChainIndex)
{
    Detection detection;
    // Steps the glide once per block; process and processPair must reach this step exactly once
    // for each compressor.
    detection.inputGain = inputGain.step();
    BlockBuffer keyL, keyR;
    if (channels == 1)
    {
        sideChainFilterL.process(keyL.data, in[sideChainIndex ? 1 : 0].data);
        for (int i = 0; i < blockSize; ++i)
            detection.key[i] = std::fabs(keyL.data[i]);
    }
    else
    {
        processInSeries(keyL.data, in[sideChainIndex ? 2 : 0].data, keyR.data, in[sideChainIndex + 1].data, blockSize,
                        series::pairOf(sideChainFilterL, sideChainFilterR));
        // The sum is left unhalved; nextGain takes the mean.
        for (int i = 0; i < blockSize; ++i)
            detection.key[i] = std::fabs(keyL.data[i]) + std::fabs(keyR.data[i]);
    }
    return detection;
}

void SideChainCompressor::filterOutput(BiquadSection& filter, float* block)
{
    // Owners often leave the output filters at identity.
    if (filter.isIdentity())
        filter.passThrough(block);
    else
        filter.processInPlace(block);
}

void SideChainCompressor::finish(BlockBuffer* out, const BlockBuffer* in, const float* multiplier, float g)
{
    // In the exponential domain release multiplies g by a factor each sample; the floor keeps long
    // silence from driving it into denormals.
    if (!linear && g < 1e-6f)
        g = 1e-6f;
    gain = g;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            out[c].data[i] = multiplier[i] * in[c].data[i];

    // Stepped once and shared, so both channels get the same make-up gain.
    const float makeup = makeupGain.step();
    filterOutput(outputFilterL, out[0].data);
    blockScaleInPlace(out[0].data, makeup);
    if (channels >= 2)
    {
        filterOutput(outputFilterR, out[1].data);
        blockScaleInPlace(out[1].data, makeup);
    }
}

void SideChainCompressor::process(BlockBuffer* out, const BlockBuffer* in, int sideChainIndex)
{
    const Detection detection = detect(in, sideChainIndex);
    // The gain recursion alone first; the channels are then scaled in whole-block loops.
    float multiplier[blockSize];
    float g = gain;
    for (int i = 0; i < blockSize; ++i)
    {
        // The multiplier uses the gain from before this sample, and the scaled key then sets the
        // gain for the next one. Exponential example, mono: with g = 0, input gain 1, key 0.8,
        // threshold 0.5 and slope -3, t = 0.3 · 3 = 0.9, and g rises by 0.9 · (1 - attack).
        multiplier[i] = multiplierAt(g, detection);
        g = nextGain(g, multiplier[i], detection.key[i]);
    }
    finish(out, in, multiplier, g);
}

// Both keys are read before any output is written, so each compressor may work in place. outA must
// not overlap inB, though: a.finish writes before b.finish reads.
void SideChainCompressor::processPair(SideChainCompressor& a, BlockBuffer* outA, const BlockBuffer* inA,
                                      SideChainCompressor& b, BlockBuffer* outB, const BlockBuffer* inB)
{
    Detection detectionA, detectionB;
    if (a.channels == 1 && b.channels == 1)
    {
        // The two keys' filters side by side too.
        detectionA.inputGain = a.inputGain.step();
        detectionB.inputGain = b.inputGain.step();
        BlockBuffer keyA, keyB;
        processInSeries(keyA.data, inA[0].data, keyB.data, inB[0].data, blockSize,
                        series::pairOf(a.sideChainFilterL, b.sideChainFilterL));
        for (int i = 0; i < blockSize; ++i)
        {
            detectionA.key[i] = std::fabs(keyA.data[i]);
            detectionB.key[i] = std::fabs(keyB.data[i]);
        }
    }
    else
    {
        detectionA = a.detect(inA, 0);
        detectionB = b.detect(inB, 0);
    }
    // Two independent recursions in one loop, so that each waits less on its own.
    float multiplierA[blockSize], multiplierB[blockSize];
    float ga = a.gain, gb = b.gain;
    for (int i = 0; i < blockSize; ++i)
    {
        multiplierA[i] = a.multiplierAt(ga, detectionA);
        multiplierB[i] = b.multiplierAt(gb, detectionB);
        ga = a.nextGain(ga, multiplierA[i], detectionA.key[i]);
        gb = b.nextGain(gb, multiplierB[i], detectionB.key[i]);
    }
    a.finish(outA, inA, multiplierA, ga);
    b.finish(outB, inB, multiplierB, gb);
}

// Covers the detector's gain alone, without input or make-up gain. Reduction reads negative: a
// linear gain of 0.5 gives about -6.02 dB, an attenuation of 1 neper about -8.69 dB.
float SideChainCompressor::getGainReductionDb() const
{
    if (linear)
        return 20.0f * std::log10(gain);
    // 20·log10(e^-gain), without forming e^-gain: that underflows to 0 beyond about 87 nepers, and the -inf dB
    // would stick in any meter that holds the deepest reduction.
    return -gain * (20.0f / std::numbers::ln10_v<float>);
}
