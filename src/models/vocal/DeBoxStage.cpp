#include "models/vocal/DeBoxStage.h"

#include "dsp/block/BlockOps.h"
#include "models/vocal/DetectorTiming.h"

#include <algorithm>
#include <cmath>

DeBoxStage::DeBoxStage()
{
    prepare(1, 44100.0f);
}

void DeBoxStage::prepare(int channelCount, float rate)
{
    channels = channelCount;
    sampleRate = rate;
    detectorBand.sampleRate = rate;
    for (BiquadSection& section : band)
        section.sampleRate = rate;
    designBands();
    updateCoefficients();
    listenStep = 32.0f / (0.1f * rate);
}

void DeBoxStage::reset()
{
    detectorBand.clear();
    for (BiquadSection& section : band)
        section.clear();
    envelope = 0.0f;
    gain = 1.0f;
}

void DeBoxStage::setThreshold(float linear)
{
    threshold = linear;
}

void DeBoxStage::setFrequency(float hz)
{
    frequency = hz;
    designBands();
}

void DeBoxStage::setTiming(float ratio, float attackSeconds, float releaseSeconds, float divisor)
{
    exponent = 1.0f / ratio - 1.0f;
    attackTime = attackSeconds;
    releaseTime = releaseSeconds;
    bandDivisor = divisor;
    updateCoefficients();
    designBands();
}

void DeBoxStage::designBands()
{
    detectorBand.setBandPass(frequency, 1.0f);
    band[0].setBandPass(frequency, 1.0f / bandDivisor);
    band[1].copyCoefficientsFrom(band[0]);
}

void DeBoxStage::updateCoefficients()
{
    attackCoefficient = reachCoefficient(1.05f * attackTime, sampleRate);
    releaseCoefficient = reachCoefficient(releaseTime, sampleRate);
}

void DeBoxStage::process(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    BlockBuffer listen;
    if (channels == 1)
        blockScale(listen.data, inputs[0].data, 2.0f);
    else
        blockAdd(listen.data, inputs[0].data, inputs[1].data);
    detectorBand.processInPlace(listen.data);

    // The cut below unity: 0 at rest, negative while the band is above the threshold.
    BlockBuffer cut;
    for (int i = 0; i < blockSize; ++i)
    {
        const float level = std::fabs(listen.data[i]);
        envelope += (level - envelope) * (level > envelope ? attackCoefficient : releaseCoefficient);
        const float target = envelope > threshold ? std::pow(envelope / threshold, exponent) : 1.0f;
        gain += (target - gain) * (gain > target ? attackCoefficient : releaseCoefficient);
        cut.data[i] = gain - 1.0f;
    }
    meter.gain = gain;

    for (int c = 0; c < channels; ++c)
    {
        float* y = outputs[c].data;
        band[static_cast<size_t>(c)].process(y, inputs[c].data);
        blockMultiplyInPlace(y, cut.data);
        blockAddInPlace(y, inputs[c].data);
        blockLerpTowards(y, listen.data, listenMix);
    }

    if (std::fabs(listenMix - listenTarget) > 0.001f)
        listenMix = listenMix < listenTarget ? std::min(listenMix + listenStep, listenTarget)
                                             : std::max(listenMix - listenStep, listenTarget);
    else
        listenMix = listenTarget;
}
