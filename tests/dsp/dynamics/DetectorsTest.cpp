/*
 * Checks the level detectors against closed formulas: time constants first, then the meters and
 * the envelope follower built on such coefficients, and last the compressor. Many cases write
 * public fields directly to put a detector into a known state, then run one or more blocks of 32
 * samples. State carries over from block to block, so the order of the calls within a case
 * matters.
 */
#include "dsp/dynamics/EnvelopeFollower.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/dynamics/SideChainCompressor.h"
#include "dsp/dynamics/TimeConstant.h"
#include "support/Signals.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

TEST(TimeConstant, EachLawFallsByItsOwnMeasureInItsTime)
{
    // 10 ms at 48 kHz is 480 samples: the 40 dB law ends at 10^-2 of the start, the one-pole law at 2.7185^-1.
    const int samples = 480;
    // The decay is a factor per sample, while the coefficients below are the step towards the
    // target, so those are raised to the power as 1 minus the coefficient.
    EXPECT_NEAR(std::pow(double(fortyDecibelDecay(0.01f, 48000.0f)), samples), 0.01, 1e-5);
    EXPECT_NEAR(std::pow(1.0 - timeConstantCoefficient(0.01f, 48000.0f), samples), 1.0 / 2.7185, 1e-5);
    // Per block, 32 samples take one step.
    EXPECT_NEAR(std::pow(1.0 - timeConstantCoefficient(0.01f, 48000.0f, 32.0f), samples / 32), 1.0 / 2.7185, 1e-5);
    // A one-pole of the 40 dB coefficient leaves 10^-2 of a step's distance after the time, in float and in double;
    // no time moves at once.
    EXPECT_NEAR(std::pow(1.0 - fortyDecibelCoefficient(0.01f, 48000.0f), samples), 0.01, 1e-5);
    // The double overload has to be computed in double throughout: a float step inside it would
    // miss the tolerance of 1e-12.
    EXPECT_NEAR(std::pow(1.0 - fortyDecibelCoefficient(0.01, 48000.0), samples), 0.01, 1e-12);
    EXPECT_EQ(fortyDecibelCoefficient(0.0f, 48000.0f), 1.0f);
}

TEST(MeterBallistics, DefaultsAndRates)
{
    MeterBallistics meter;
    EXPECT_NEAR(meter.attackCoef, 0.0009855032f, 1e-9f);
    // The value is 568 · 2^-24: near 1 a float moves in steps of 2^-24, so 1 - pow() can only give
    // a multiple of that. The tolerance is tighter than one step and therefore pins the float
    // arithmetic.
    EXPECT_NEAR(meter.releaseCoef, 3.3855438e-05f, 1e-10f);
    EXPECT_NEAR(meter.b0, 0.038133632f, 1e-7f);
    // The smoother has unity gain for a constant input, which ties its coefficients together: 1 -
    // 2 · 0.038133632 = 0.92373274.
    EXPECT_NEAR(meter.a1, 0.92373276f, 1e-7f);
    EXPECT_EQ(meter.output, 1e-6f);

    const float attack = meter.attackCoef;
    meter.setSampleRate(44100.5f);
    // Moving the rate by half a hertz must leave the coefficient identical to the bit.
    EXPECT_EQ(meter.attackCoef, attack);
    meter.setSampleRate(48000.0f);
    // One block is 32 samples, so 48000 / 32 = 1500 blocks per second.
    EXPECT_EQ(meter.blockRate, 1500.0f);
    EXPECT_NEAR(meter.attackCoef, 1.0f - std::pow(2.7185f, -1.0f / (0.023f * 48000.0f)), 1e-9f);

    meter.setMode(MeterBallistics::fast);
    EXPECT_NEAR(meter.attackCoef, 1.0f - std::pow(2.7185f, -1.0f / (0.0014f * 48000.0f)), 1e-8f);
    // The 3000 is twice the block rate, so this coefficient also depends on the setSampleRate()
    // call above.
    EXPECT_NEAR(meter.b0, 1795.1959 / (3000.0 + 1795.1959), 1e-6);

    meter.setCalibrationDb(-14.0f);
    EXPECT_EQ(meter.calibration[0], 4.05f);
    meter.setFullScaleDb(6.0f);
    EXPECT_NEAR(meter.fullScale, 1.9953f, 1e-4f);
}

TEST(MeterBallistics, FollowsAndFalls)
{
    MeterBallistics meter;
    meter.reset();
    // 200 blocks are 6400 samples or 145 ms, about six of the 23 ms attack times, enough for the
    // envelope to settle.
    const std::vector<float> tone = qor::test::sine(1000, 44100, 32 * 200, 1.0);
    for (int b = 0; b < 200; ++b)
    {
        meter.processMono(tone.data() + b * 32);
        ASSERT_LE(meter.envelope, meter.fullScale);
    }
    EXPECT_NEAR(meter.envelope, 2.0f, 0.05f);

    const float before = meter.envelope;
    const float silence[32] = {};
    meter.processMono(silence);
    // The release is applied once per sample even in a silent block, hence the power of 32.
    EXPECT_NEAR(meter.envelope, before * std::pow(1.0f - meter.releaseCoef, 32.0f), 1e-6f);

    meter.envelope = 0.5f;
    // The argument is in milliseconds: one second at a release time of 0.67 s leaves exp(-1 /
    // 0.67), about 0.225, of the level. The output is set to the envelope without smoothing.
    meter.decay(1000);
    EXPECT_NEAR(meter.envelope, 0.5f * std::exp(-1.0f / 0.67f), 1e-6f);
    EXPECT_EQ(meter.output, meter.envelope);

    meter.envelope = 1e-6f;
    meter.releaseBlock();
    EXPECT_EQ(meter.envelope, 1e-6f) << "floor";
}

TEST(PeakHoldMeter, HoldsAndFalls)
{
    PeakHoldMeter meter;
    EXPECT_EQ(meter.getDb(), -10000.0f);
    EXPECT_NEAR(meter.fallFactor, std::pow(2.7185f, -32.0f / (0.15f * 44100.0f)), 1e-7f);
    BlockBuffer block;
    block.data[3] = -2.0f;
    meter.process(&block, 1.0f);
    // The peak is taken by magnitude and scaled by 0.7, so -2 reads 1.4.
    EXPECT_FLOAT_EQ(meter.value, 1.4f);
    block.data[3] = 0.5f;
    meter.process(&block, 1.0f);
    // The new peak would read only 0.35, below the held value, so the held value falls by one
    // block's factor.
    EXPECT_FLOAT_EQ(meter.value, 1.4f * meter.fallFactor);
    meter.value = 0.5f;
    EXPECT_NEAR(meter.getDb(), -6.0206f, 1e-4f);
}

TEST(EnvelopeFollower, DefaultsAndInstantAttack)
{
    EnvelopeFollower follower;
    EXPECT_NEAR(follower.attackCoef, 0.022422373f, 1e-8f);
    // The block coefficient covers 32 sample steps at once: 1 - (1 - 0.022422373)^32 = 0.516.
    EXPECT_NEAR(follower.attackCoefBlock, 0.51600552f, 1e-6f);
    EXPECT_NEAR(follower.releaseCoef, 0.00022673607f, 1e-9f);
    EXPECT_NEAR(follower.releaseCoefBlock, 0.00723058f, 1e-7f);
    EXPECT_NEAR(follower.sampleSmoother.b0, 0.027705692f, 1e-7f);
    EXPECT_NEAR(follower.sampleSmoother.a1, 0.9445886f, 1e-6f);
    EXPECT_NEAR(follower.blockSmoother.b0, 0.47694516f, 1e-6f);
    EXPECT_NEAR(follower.blockSmoother.a1, 0.046109684f, 1e-6f);

    // With no attack time the envelope jumps to 0.8 on the first sample and releases from the
    // second on.
    follower.setAttack(0.0f);
    follower.reset();
    BlockBuffer in, out;
    in.data[0] = 0.8f;
    follower.process(&out, &in);
    EXPECT_EQ(out.data[0], 0.8f);
    EXPECT_NEAR(out.data[1], 0.8f * (1.0f - follower.releaseCoef), 1e-7f);

    EnvelopeFollower stereo;
    stereo.prepare(2, 48000.0f);
    stereo.setAttack(0.0f);
    BlockBuffer pair[2];
    pair[0].data[0] = 0.5f;
    pair[1].data[0] = -0.3f;
    stereo.process(&out, pair);
    // The channels are averaged by magnitude, (0.5 + 0.3) / 2 = 0.4; a signed mean would give 0.1.
    EXPECT_FLOAT_EQ(out.data[0], 0.4f);
}

// Builds a compressor whose `gain` is an exponent: 0 stands for unity and the signal is multiplied
// by e^-gain. The fields are set by hand, so `updateFilter()` and `reset()` come after them.
SideChainCompressor exponentialCompressor()
{
    SideChainCompressor comp;
    comp.attack = 0.8f;
    comp.release = 0.999f;
    comp.threshold = 0.25f;
    comp.setLinearGain(0);
    comp.cornerHz = -1.0f;
    comp.updateFilter();
    comp.reset();
    return comp;
}

TEST(SideChainCompressor, ExponentialDomain)
{
    SideChainCompressor comp = exponentialCompressor();
    EXPECT_EQ(comp.getGainReductionDb(), 0.0f);

    // A level of threshold + 1 with slope -3: the attenuation rises by 3·(1 - attack) on the first sample.
    BlockBuffer in[2], out[2];
    in[0].data[0] = in[1].data[0] = 1.25f;
    comp.process(out, in, 0);
    EXPECT_FLOAT_EQ(out[0].data[0], 1.25f) << "the first sample passes at the gain before it";
    EXPECT_NEAR(out[0].data[1], 0.0f, 1e-9f);
    // The first sample brings the gain to 0.6 and the 31 silent ones release it to about 0.582,
    // which is -5.05 dB.
    EXPECT_NEAR(comp.gain, 3.0f * 0.2f * std::pow(0.999f, 31.0f), 1e-5f);
    EXPECT_LT(comp.getGainReductionDb(), -4.0f);

    // e^-200 is below the smallest float, yet the reduction is 20·log10(e^-200) = -1737.18 dB, not -inf.
    comp.gain = 200.0f;
    EXPECT_NEAR(comp.getGainReductionDb(), -1737.18f, 0.01f);
}

TEST(SideChainCompressor, LinearDomainRecoversToUnity)
{
    SideChainCompressor comp;
    comp.setLinearGain(1);
    // The level stays far below this threshold, so the gain can only recover.
    comp.threshold = 10.0f;
    comp.release = 0.99f;
    comp.gainSmoother.b0 = 0.5f;
    comp.gainSmoother.b1 = 0.0f;
    comp.gainSmoother.a1 = 0.5f;
    comp.reset();
    // In the linear domain 1 is unity, so the run starts about 6 dB down. It is written after
    // reset() so that this start value stands.
    comp.gain = 0.5f;
    comp.inputGain.setTargetLinear(2.0f);
    comp.makeupGain.setTargetLinear(0.5f);
    BlockBuffer in[2], out[2];
    for (int b = 0; b < 200; ++b)
    {
        for (int i = 0; i < 32; ++i)
            in[0].data[i] = in[1].data[i] = 0.1f;
        comp.process(out, in, 0);
    }
    EXPECT_NEAR(comp.gain, 1.0f, 1e-4f);
    EXPECT_NEAR(out[0].data[31], 0.1f, 1e-5f) << "input gain times make-up";
    EXPECT_NEAR(comp.getGainReductionDb(), 0.0f, 1e-3f);
}

TEST(SideChainCompressor, OneChannelFiltersOnlyTheFirst)
{
    SideChainCompressor comp = exponentialCompressor();
    comp.prepare(1, 0, 48000.0f);
    comp.outputFilterL.b0 = 0.5f;
    comp.outputFilterR.b0 = 0.5f;
    BlockBuffer in[2], out[2];
    // 0.01 is below the threshold of 0.25, so no attenuation mixes with the filter's factor of
    // 0.5.
    for (int i = 0; i < 32; ++i)
        in[0].data[i] = in[1].data[i] = 0.01f;
    // A marker value: any write to the second record would replace it.
    out[1].data[0] = 7.0f;
    comp.process(out, in, 0);
    EXPECT_FLOAT_EQ(out[0].data[5], 0.005f);
    EXPECT_EQ(out[1].data[0], 7.0f) << "the second record is left alone";
}

} // namespace
