/*
 * Turns audio blocks into meter readings. In the ballistics meter, follow scales each rectified
 * sample, moves the envelope, then has smootherStep filter the block's last envelope into output;
 * releaseBlock and decay bring the same state down without audio. The peak meter keeps one value
 * that jumps to a higher block peak and otherwise falls by a fixed factor.
 */
#include "dsp/dynamics/MeterBallistics.h"

#include "dsp/block/Angles.h"
#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "dsp/dynamics/TimeConstant.h"

#include <algorithm>
#include <cmath>

namespace
{

// The attack times of the two modes, and their smoothers' 2π / (2.5 · attack time).
constexpr float slowAttackSeconds = 0.023f;
constexpr float fastAttackSeconds = 0.0014f;
constexpr float slowSmootherRadians = twoPi / (2.5f * slowAttackSeconds);
constexpr float fastSmootherRadians = twoPi / (2.5f * fastAttackSeconds);

} // namespace

void MeterBallistics::init()
{
    sampleRate = 44100.0f;
    blockRate = 1378.125f;
    mode = slow;
    attackTime = slowAttackSeconds;
    releaseTime = 0.67f;
    x1 = y1 = 0.0f;
    output = 1e-6f;
    calibration[0] = 4.05f;
    calibration[1] = 5.2f;
    fullScale = 2.0f;
    gain = 1.0f;
    updateCoefficients(slowSmootherRadians);
}

// The smoother runs once per block, hence blockRate here where attack and release use sampleRate.
// b0 + b1 + a1 = 1, so a steady envelope comes through unchanged. Set the times and both rates
// before calling.
void MeterBallistics::updateCoefficients(float smootherRadians)
{
    attackCoef = timeConstantCoefficient(attackTime, sampleRate);
    releaseCoef = timeConstantCoefficient(releaseTime, sampleRate);
    const double w = smootherRadians;
    const double twiceRate = 2.0 * blockRate;
    b0 = b1 = static_cast<float>(w / (twiceRate + w));
    a1 = static_cast<float>((twiceRate - w) / (twiceRate + w));
}

void MeterBallistics::setSampleRate(float rate)
{
    if (std::fabs(rate - sampleRate) <= 1.0f)
        return;
    sampleRate = rate;
    blockRate = 0.03125f * rate;
    updateCoefficients(twoPi / (2.5f * attackTime));
}

// Any value but slow selects the fast attack. The release time returns to 0.67 s, while the
// envelope carries on across the switch.
void MeterBallistics::setMode(int newMode)
{
    mode = newMode;
    attackTime = newMode != slow ? fastAttackSeconds : slowAttackSeconds;
    releaseTime = 0.67f;
    updateCoefficients(newMode != slow ? fastSmootherRadians : slowSmootherRadians);
}

void MeterBallistics::reset()
{
    envelope = 0.0f;
    x1 = y1 = 0.0f;
    output = 1e-6f;
}

void MeterBallistics::setCalibrationDb(float db)
{
    // Moves the slow mode's scale alone: -14 gives the default 4.05, a lower db a larger scale.
    calibration[0] = 4.05f * decibelsToGain(-14.0f - db);
}

void MeterBallistics::setFullScaleDb(float db)
{
    fullScale = decibelsToGain(db);
}

void MeterBallistics::smootherStep()
{
    const float y = y1 * a1 + (b0 * envelope + x1 * b1);
    x1 = envelope;
    y1 = y;
    output = y;
}

template <typename Rectify>
void MeterBallistics::follow(Rectify rectified)
{
    const float k = calibration[mode != slow ? 1 : 0] * gain;
    for (int i = 0; i < blockSize; ++i)
    {
        const float d = k * rectified(i);
        // In slow mode with the default scales, a sample of 0.5 gives d = 2.025, and the rise
        // stops at the default ceiling of 2.
        if (envelope < d)
        {
            envelope += (d - envelope) * attackCoef;
            if (envelope > fullScale)
                envelope = fullScale;
        }
        else
        {
            // Release heads for zero, not for d, so under a steady level the envelope can dip
            // below d and rise again on the next sample.
            envelope *= 1.0f - releaseCoef;
        }
    }
    envelope = std::max(envelope, 1e-6f);
    smootherStep();
}

void MeterBallistics::processMono(const float* block)
{
    follow([block](int i) { return std::fabs(block[i]); });
}

void MeterBallistics::processStereo(const BlockBuffer* pair)
{
    const float* left = pair[0].data;
    const float* right = pair[1].data;
    follow([left, right](int i) { return (std::fabs(left[i]) + std::fabs(right[i])) * 0.5f; });
}

void MeterBallistics::releaseBlock()
{
    envelope = std::max(envelope * std::pow(1.0f - releaseCoef, 32.0f), 1e-6f);
    smootherStep();
}

void MeterBallistics::decay(int elapsedMs)
{
    const float e = std::max(std::exp(static_cast<float>(elapsedMs) * -0.001f / releaseTime) * envelope, 1e-6f);
    // Setting the history and output to the same value leaves the smoother settled, so the next
    // block starts without a jump.
    envelope = x1 = y1 = output = e;
}

void PeakHoldMeter::process(const BlockBuffer* block, float gainFactor)
{
    const float p = blockPeak(block->data) * gainFactor;
    // A peak equal to or below value is ignored, so the meter falls during this block even if the
    // level holds. With p = 2 the value stays pinned at 1.4.
    if (value < p)
        value = std::max(std::min(p, 1.4f), 1e-6f);
    else
        fall();
}

void PeakHoldMeter::fall()
{
    value = std::max(value * fallFactor, 1e-6f);
}

float PeakHoldMeter::getDb() const
{
    return levelDb(value);
}
