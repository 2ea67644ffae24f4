#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/BlockOps.h"
#include "dsp/dynamics/TimeConstant.h"
#include "dsp/filters/BiquadSection.h"

#include <cmath>

// What the de-box and the expander listen with: the channels' sum through a band-pass, an envelope of it, and a
// gain that follows the stage's target. Both step with the same pair of coefficients, each reaching 99 % of a
// step in its time: 1 - 10^(-2 / (seconds · rate)), the attack's time taken 5 % longer.
struct BandDetector
{
    BiquadSection band;
    float attack = 0.0f;
    float release = 0.0f;
    float envelope = 0.0f;
    float gain = 1.0f;

    void prepare(float rate) { band.sampleRate = rate; }

    // At the prepared rate.
    void setTimes(float attackSeconds, float releaseSeconds)
    {
        attack = 1.0f - fortyDecibelDecay(1.05f * attackSeconds, band.sampleRate);
        release = 1.0f - fortyDecibelDecay(releaseSeconds, band.sampleRate);
    }

    void reset()
    {
        band.clear();
        envelope = 0.0f;
        gain = 1.0f;
    }

    // The band of both channels, or of twice a lone one, so that mono and stereo read alike.
    void listen(BlockBuffer& out, const BlockBuffer* inputs, int channels)
    {
        if (channels == 1)
            blockScale(out.data, inputs[0].data, 2.0f);
        else
            blockAdd(out.data, inputs[0].data, inputs[1].data);
        band.processInPlace(out.data);
    }

    // One sample of the band's magnitude; returns the envelope.
    float follow(float level)
    {
        envelope += (level - envelope) * (level > envelope ? attack : release);
        return envelope;
    }

    // Falls with the attack and recovers with the release; returns the gain.
    float glide(float target)
    {
        gain += (target - gain) * (gain > target ? attack : release);
        return gain;
    }
};
