/*
 * Compares a high-passed copy of the signal with the whole and cuts a bell out of the dry input
 * accordingly. process first leaves the high band in outputs, where the second follower and the
 * listen mix read it, then replaces it sample by sample with the result. inputs is read again in
 * that last loop, so the two must not overlap. One control signal steers both channels, while each
 * keeps its own filter history.
 */
#include "models/vocal/DeEsserStage.h"

#include "dsp/block/BlockOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

DeEsserStage::DeEsserStage()
{
    for (EnvelopeFollower* follower : {&fullBand, &highBand})
    {
        follower->init();
        follower->setAttack(0.001f);
        follower->setRelease(0.1f);
        follower->setHold(0.0f);
    }
    prepare(1, 44100.0f);
}

void DeEsserStage::prepare(int channelCount, float rate)
{
    channels = channelCount;
    sampleRate = rate;
    fullBand.prepare(channelCount, rate);
    highBand.prepare(channelCount, rate);
    for (BiquadSection& section : highPass)
        section.sampleRate = rate;
    designHighPass();
    controlSmoother.sampleRate = rate;
    controlSmoother.setLowPass(700.0f);
    listenStep = 1.0f / (0.1f * rate);
}

void DeEsserStage::reset()
{
    fullBand.reset();
    highBand.reset();
    for (BiquadSection& section : highPass)
        section.clear();
    bell = {};
    controlSmoother.clear();
    listenMix = 0.0f;
}

void DeEsserStage::setFrequency(float hz)
{
    // Only the high-pass is redesigned here; process works out the bell's centre from the
    // frequency at each block.
    frequency = hz;
    designHighPass();
}

void DeEsserStage::setFollowerTimes(float attackSeconds, float releaseSeconds)
{
    for (EnvelopeFollower* follower : {&fullBand, &highBand})
    {
        follower->setAttack(attackSeconds);
        follower->setRelease(releaseSeconds);
    }
}

void DeEsserStage::designHighPass()
{
    highPass[0].setHighPass(frequency, 1.42f);
    highPass[1].copyCoefficientsFrom(highPass[0]);
}

void DeEsserStage::process(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    for (int c = 0; c < channels; ++c)
        highPass[static_cast<size_t>(c)].process(outputs[c].data, inputs[c].data);
    BlockBuffer full, high;
    fullBand.process(&full, inputs);
    highBand.process(&high, outputs);

    // The high band's share of the level, faded out below a full-band envelope of 1/40.
    BlockBuffer control;
    for (int i = 0; i < blockSize; ++i)
    {
        const float f = full.data[i];
        const float presence = std::min(1.0f, 40.0f * f);
        // With f = 0.1 and a high band of 0.05 the control is about 0.5 - 0.1 = 0.4. At f = 0.0125
        // presence is 0.5, and its square cuts the share to a quarter. The 1e-5 keeps silence from
        // dividing by zero.
        control.data[i] = std::max(0.0f, presence * presence * high.data[i] / (f + 1e-5f) - 0.1f);
    }
    controlSmoother.processInPlace(control.data);

    float step = 0.0f;
    if (std::fabs(listenMix - listenTarget) > 0.001f)
        step = listenMix < listenTarget ? listenStep : -listenStep;
    else
        listenMix = listenTarget;

    // (s² + bandwidth·s + w²) / (s² + (1 + depth·control)·bandwidth·s + w²): a bell cut of 1 / (1 + depth·control) at
    // 1.8 times the frequency, Q 0.7, redesigned every sample by the bilinear transform.
    const double w = 2.0 * std::numbers::pi * 1.8 * frequency;
    const double bandwidth = w / 0.7;
    const double centreSquared = w * w;
    const double k = 2.0 * sampleRate;
    const double kk = k * k;
    const double b0Numerator = kk + bandwidth * k + centreSquared;
    const double b1Numerator = 2.0 * (centreSquared - kk);
    const double b2Numerator = kk - bandwidth * k + centreSquared;
    float mix = listenMix;
    for (int i = 0; i < blockSize; ++i)
    {
        // At zero control the denominator equals the numerator and the bell passes the input
        // unchanged. Depth 2 with control 0.5 doubles the bandwidth term, for a centre gain of 1 /
        // 2.
        const double e = (1.0 + depth * control.data[i]) * bandwidth;
        const double denominator = kk + e * k + centreSquared;
        const auto b0 = static_cast<float>(b0Numerator / denominator);
        const auto b1 = static_cast<float>(b1Numerator / denominator);
        const auto b2 = static_cast<float>(b2Numerator / denominator);
        // Both feedback terms are stored negated, so the sum below only adds.
        const auto a1 = static_cast<float>(-2.0 * (centreSquared - kk) / denominator);
        const auto a2 = static_cast<float>(-(kk - e * k + centreSquared) / denominator);
        for (int c = 0; c < channels; ++c)
        {
            BellState& s = bell[static_cast<size_t>(c)];
            const float x = inputs[c].data[i];
            const float y = b0 * x + b1 * s.x1 + b2 * s.x2 + a2 * s.y2 + a1 * s.y1;
            s.x2 = s.x1;
            s.x1 = x;
            s.y2 = s.y1;
            s.y1 = y;
            float& out = outputs[c].data[i];
            out = y * (1.0f - mix) + out * mix;
        }
        mix += step;
    }
    // The ramp can step past the target within a block, so the stored mix stops at it.
    listenMix = (step > 0.0f && mix > listenTarget) || (step < 0.0f && mix < listenTarget) ? listenTarget : mix;
    meter.gain = 1.0f + depth * control.data[0];
}
