/*
 * Applies one gain to all channels, sample by sample, from a simulated capacitor network, then
 * scales and clips the block. The gain comes from the node voltage left by the previous sample,
 * which closes the feedback loop without solving an equation.
 */
#include "models/vocal/VocalLimiter.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"

#include <algorithm>
#include <cmath>

VocalLimiter::VocalLimiter()
{
    clipper.setup(ClipCurve::quadraticKnee, 0.995f, -0.995f, 0.85f, -0.85f);
    prepare(1, 44100.0f);
}

void VocalLimiter::prepare(int channelCount, float rate)
{
    channels = std::clamp(channelCount, 1, 2);
    detectorStep = 1e6f / rate;
    firstStoreStep = 1.0f / (8e-6f * rate);
    secondStoreStep = 1.0f / (2e-5f * rate);
}

void VocalLimiter::reset()
{
    detector = firstStore = secondStore = 0.0f;
}

void VocalLimiter::setThreshold(float db, float position)
{
    outputGain = 0.8f + 0.15f * position;
    // Dividing by the output gain cancels it for signals below limiting and clipping: -20 dB gives
    // them a net gain of 10 at any position.
    inputGain = decibelsToGain(-db) / outputGain;
}

void VocalLimiter::process(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    for (int i = 0; i < blockSize; ++i)
    {
        const float g = std::exp(-5.0f * detector) * inputGain;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float x = inputs[c].data[i];
            outputs[c].data[i] = x * g;
            // The louder channel drives the shared detector, so the balance between sides holds.
            peak = std::max(peak, std::fabs(x));
        }
        const float excess = peak * g - threshold - detector;
        // The max acts as a diode: the node charges only while the excess is positive.
        detector += detectorStep * (charge * std::max(0.0f, excess) + branch * firstStore + branch * secondStore -
                                    nodeTotal * detector);
        firstStore += firstStoreStep * branch * (detector - firstStore);
        secondStore += secondStoreStep * branch * (detector - secondStore);
    }
    for (int c = 0; c < channels; ++c)
    {
        blockScaleInPlace(outputs[c].data, outputGain);
        clipper.processInPlace(outputs[c].data, blockSize);
    }
}

float VocalLimiter::gainDb() const
{
    // Leaves out input and output gain; a detector at 0.1 reads about -4.3 dB.
    return gainToDecibels(std::exp(-5.0f * detector));
}
