/*
 * Lowers one band by adding a negative share of it to the dry signal. One detector hears the sum
 * of the channels and sets a gain per sample; each channel's own band-pass is scaled by that gain
 * minus one and added to its input. Both channels share the gain. outputs must not overlap inputs,
 * because the dry signal is read again after outputs has been written.
 */
#include "models/vocal/DeBoxStage.h"

#include "dsp/block/BlockOps.h"

#include <algorithm>
#include <cmath>

DeBoxStage::DeBoxStage()
{
    prepare(1, 44100.0f);
}

void DeBoxStage::prepare(int channelCount, float rate)
{
    channels = channelCount;
    // The rate goes in before setTimes, which derives its coefficients from it.
    detector.prepare(rate);
    for (BiquadSection& section : band)
        section.sampleRate = rate;
    designBands();
    detector.setTimes(attackTime, releaseTime);
    listenStep = 32.0f / (0.1f * rate);
}

void DeBoxStage::reset()
{
    detector.reset();
    for (BiquadSection& section : band)
        section.clear();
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
    // Ratio 4 gives -0.75: an envelope at twice the threshold then aims for 2^-0.75, about 0.6 of
    // the band.
    exponent = 1.0f / ratio - 1.0f;
    attackTime = attackSeconds;
    releaseTime = releaseSeconds;
    bandDivisor = divisor;
    detector.setTimes(attackTime, releaseTime);
    designBands();
}

void DeBoxStage::designBands()
{
    detector.band.setBandPass(frequency, 1.0f);
    band[0].setBandPass(frequency, 1.0f / bandDivisor);
    band[1].copyCoefficientsFrom(band[0]);
}

void DeBoxStage::process(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    BlockBuffer listen;
    detector.listen(listen, inputs, channels);

    // The cut below unity: 0 at rest, negative while the band is above the threshold.
    BlockBuffer cut;
    for (int i = 0; i < blockSize; ++i)
    {
        const float envelope = detector.follow(std::fabs(listen.data[i]));
        cut.data[i] = detector.glide(envelope > threshold ? std::pow(envelope / threshold, exponent) : 1.0f) - 1.0f;
    }
    meter.gain = detector.gain;

    for (int c = 0; c < channels; ++c)
    {
        float* y = outputs[c].data;
        band[static_cast<size_t>(c)].process(y, inputs[c].data);
        blockMultiplyInPlace(y, cut.data);
        blockAddInPlace(y, inputs[c].data);
        blockLerpTowards(y, listen.data, listenMix);
    }

    // The mix holds for a whole block and moves after it: at 44.1 kHz by 32 / 4410 = 0.0073, some
    // 138 blocks from end to end.
    if (std::fabs(listenMix - listenTarget) > 0.001f)
        listenMix = listenMix < listenTarget ? std::min(listenMix + listenStep, listenTarget)
                                             : std::max(listenMix - listenStep, listenTarget);
    else
        listenMix = listenTarget;
}
