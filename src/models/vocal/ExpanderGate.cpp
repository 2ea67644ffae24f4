#include "models/vocal/ExpanderGate.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/SharedNoise.h"
#include "models/vocal/DetectorTiming.h"

#include <cmath>

namespace
{

constexpr float attackSeconds = 0.002f;
constexpr float releaseSeconds = 0.3f;
constexpr float exponent = 3.0f;

} // namespace

ExpanderGate::ExpanderGate()
{
    prepare(1, 44100.0f);
}

void ExpanderGate::prepare(int channelCount, float rate)
{
    channels = channelCount;
    sampleRate = rate;
    detectorBand.sampleRate = rate;
    detectorBand.setBandPass(500.0f, 1.0f);
    attackCoefficient = reachCoefficient(1.05f * attackSeconds, rate);
    releaseCoefficient = reachCoefficient(releaseSeconds, rate);
}

void ExpanderGate::reset()
{
    detectorBand.clear();
    envelope = 0.0f;
    gain = 1.0f;
}

void ExpanderGate::setThresholdDb(float db)
{
    on = db > -59.0f;
    threshold = std::pow(10.0f, db / 20.0f);
}

void ExpanderGate::process(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    BlockBuffer detector;
    if (channels == 1)
        blockScale(detector.data, inputs[0].data, 2.0f);
    else
        blockAdd(detector.data, inputs[0].data, inputs[1].data);
    detectorBand.processInPlace(detector.data);
    blockAbsInPlace(detector.data);

    BlockBuffer gains;
    for (int i = 0; i < blockSize; ++i)
    {
        const float level = detector.data[i];
        envelope += (level - envelope) * (level > envelope ? attackCoefficient : releaseCoefficient);
        const float target = envelope < threshold ? std::pow(envelope / threshold, exponent) : 1.0f;
        // Falls with the 2 ms coefficient, recovers with the 300 ms one.
        gain += (target - gain) * (gain > target ? attackCoefficient : releaseCoefficient);
        gains.data[i] = gain;
    }

    for (int c = 0; c < channels; ++c)
    {
        blockMultiply(outputs[c].data, inputs[c].data, gains.data);
        blockAddInPlace(outputs[c].data, denormalGuardBlock().data);
    }
}
