/*
 * Follows the rectified level of one or two channels with a one-pole step whose coefficient
 * depends on whether the level rises or falls. The setters store times in seconds and derive
 * coefficients from them at the current rate, which lets prepare recompute them when the rate
 * changes. process carries the envelope from block to block until reset clears it.
 */
#include "dsp/dynamics/EnvelopeFollower.h"

#include "dsp/block/Angles.h"
#include "dsp/dynamics/TimeConstant.h"

#include <cmath>

namespace
{

// Bilinear first-order low-pass with w = 2π / (2.5 · seconds). b0 + b1 + a1 = 1, so a constant
// input passes at unity gain. section.sampleRate must be set beforehand.
void setSmoother(OnePoleSection& section, float seconds)
{
    if (seconds == 0.0f)
    {
        section.setIdentity();
        return;
    }
    const double w = twoPi / (2.5f * seconds);
    const double twiceRate = 2.0 * section.sampleRate;
    section.b0 = section.b1 = static_cast<float>(w / (twiceRate + w));
    section.a1 = static_cast<float>((twiceRate - w) / (twiceRate + w));
}

} // namespace

void EnvelopeFollower::init()
{
    channels = 1;
    holdTime = 0.0f;
    holdSamples = 0;
    sampleRate = 44100.0f;
    // The rates come before setAttack and setRelease, which compute from them.
    sampleSmoother.sampleRate = sampleRate;
    blockSmoother.sampleRate = sampleRate / 32.0f;
    setAttack(0.001f);
    setRelease(0.1f);
}

void EnvelopeFollower::prepare(int channelCount, float rate)
{
    channels = channelCount;
    sampleRate = rate;
    sampleSmoother.sampleRate = rate;
    blockSmoother.sampleRate = rate / 32.0f;
    setAttack(attackTime);
    setRelease(releaseTime);
    holdSamples = static_cast<int>(rate * holdTime);
}

void EnvelopeFollower::setAttack(float seconds)
{
    attackTime = seconds;
    if (seconds != 0.0f)
    {
        attackCoef = timeConstantCoefficient(seconds, sampleRate);
        attackCoefBlock = timeConstantCoefficient(seconds, sampleRate, 32.0f);
    }
    else
    {
        attackCoef = attackCoefBlock = 1.0f;
    }
    setSmoother(sampleSmoother, seconds);
    setSmoother(blockSmoother, seconds);
}

void EnvelopeFollower::setRelease(float seconds)
{
    releaseTime = seconds;
    releaseCoef = timeConstantCoefficient(seconds, sampleRate);
    releaseCoefBlock = timeConstantCoefficient(seconds, sampleRate, 32.0f);
}

void EnvelopeFollower::setHold(float seconds)
{
    holdTime = seconds;
    holdSamples = static_cast<int>(seconds * sampleRate);
}

void EnvelopeFollower::reset()
{
    envelope = 0.0f;
    holdCounter = 0;
    sampleSmoother.clear();
    blockSmoother.clear();
}

void EnvelopeFollower::process(BlockBuffer* out, const BlockBuffer* in)
{
    // Inputs are read before the same index is written, so out may be one of them.
    for (int i = 0; i < blockSize; ++i)
    {
        const float r =
            channels == 1 ? std::fabs(in[0].data[i]) : (std::fabs(in[0].data[i]) + std::fabs(in[1].data[i])) * 0.5f;
        envelope += (r - envelope) * (r > envelope ? attackCoef : releaseCoef);
        out->data[i] = envelope;
    }
    // Ends a long release at exact zero, before the envelope shrinks into denormals.
    if (envelope < 1e-8f)
        envelope = 0.0f;
}
