/*
 * Turns the sum of the channels, heard through a band-pass, into one gain per sample and
 * multiplies each channel by it. process does not look at the on flag; the caller can ask isOn
 * whether to run it.
 */
#include "models/vocal/ExpanderGate.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "dsp/block/SharedNoise.h"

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
    detector.prepare(rate);
    detector.band.setBandPass(500.0f, 1.0f);
    detector.setTimes(attackSeconds, releaseSeconds);
}

void ExpanderGate::reset()
{
    detector.reset();
}

void ExpanderGate::setThresholdDb(float db)
{
    on = db > -59.0f;
    threshold = decibelsToGain(db);
}

void ExpanderGate::process(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    BlockBuffer gains;
    detector.listen(gains, inputs, channels);
    // The buffer holds the detector's band on the way in and the gain on the way out.
    for (float& sample : gains.data)
    {
        // At half the threshold the target is 0.5 cubed = 0.125, about 18 dB down.
        const float envelope = detector.follow(std::fabs(sample));
        // Falls with the 2 ms coefficient, recovers with the 300 ms one.
        sample = detector.glide(envelope < threshold ? std::pow(envelope / threshold, exponent) : 1.0f);
    }

    for (int c = 0; c < channels; ++c)
    {
        blockMultiply(outputs[c].data, inputs[c].data, gains.data);
        blockAddInPlace(outputs[c].data, denormalGuardBlock().data);
    }
}
