#include "dsp/dynamics/SideChainCompressor.h"

#include <cmath>
#include <initializer_list>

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
        const double k = 2.0 * sideChainFilterL.sampleRate;
        const double w = 6.2831855f * cornerHz;
        filter->b0 = static_cast<float>(k / (k + w));
        filter->b1 = -filter->b0;
        filter->a1 = static_cast<float>((k - w) / (k + w));
    }
}

void SideChainCompressor::setLinearGain(int linearDomain)
{
    linear = linearDomain;
    gain = linear ? 1.0f : 1e-6f;
}

void SideChainCompressor::reset()
{
    gain = linear ? 1.0f : 0.0f;
    sideChainFilterL.clear();
    sideChainFilterR.clear();
    outputFilterL.clear();
    outputFilterR.clear();
    gainSmoother.x1 = gainSmoother.y1 = gain;
}

void SideChainCompressor::process(BlockBuffer* out, const BlockBuffer* in, int sideChainIndex)
{
    const float a = inputGain.step();

    BlockBuffer keyL, keyR;
    if (channels == 1)
    {
        sideChainFilterL.process(keyL.data, in[sideChainIndex ? 1 : 0].data);
    }
    else
    {
        sideChainFilterL.process(keyL.data, in[sideChainIndex ? 2 : 0].data);
        sideChainFilterR.process(keyR.data, in[sideChainIndex + 1].data);
    }

    // The gain recursion alone first; the channels are then scaled in whole-block loops.
    float multiplier[blockSize];
    float g = gain;
    for (int i = 0; i < blockSize; ++i)
    {
        const float m = (linear ? g : std::exp(-g)) * a;
        multiplier[i] = m;
        const float level = channels == 1 ? m * std::fabs(keyL.data[i])
                                          : m * (std::fabs(keyL.data[i]) + std::fabs(keyR.data[i])) * 0.5f;
        if (linear)
        {
            const float target = level > threshold ? attack * g : release * g + (1.0f - release);
            const float y =
                gainSmoother.y1 * gainSmoother.a1 + gainSmoother.b0 * target + gainSmoother.b1 * gainSmoother.x1;
            gainSmoother.x1 = target;
            gainSmoother.y1 = y;
            g = y;
        }
        else
        {
            const float t = (level - threshold) * -slope - g;
            g = t <= 0.0f ? g * release : g + t * (1.0f - attack);
        }
    }
    if (!linear && g < 1e-6f)
        g = 1e-6f;
    gain = g;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            out[c].data[i] = multiplier[i] * in[c].data[i];

    const float makeup = makeupGain.step();
    outputFilterL.processInPlace(out[0].data);
    for (float& s : out[0].data)
        s *= makeup;
    if (channels >= 2)
    {
        outputFilterR.processInPlace(out[1].data);
        for (float& s : out[1].data)
            s *= makeup;
    }
}

float SideChainCompressor::getGainReductionDb() const
{
    return linear ? 20.0f * std::log10(gain) : 20.0f * std::log10(std::exp(-gain));
}
