#include "dsp/resample/HalfBand.h"
#include "dsp/resample/Interpolators.h"
#include "dsp/resample/Oversampler.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

TEST(HalfBand, ImpulseRunsThroughEachBranch)
{
    HalfBandUpsampler stage;
    float in[4] = {1, 0, 0, 0};
    float out[8];
    upsampleHalfBand(stage, out, in, 4);
    EXPECT_FLOAT_EQ(out[0], 0.07472298f * 0.48801798f * 0.89916646f);
    EXPECT_FLOAT_EQ(out[1], 0.26194635f * 0.702383f);

    HalfBandUpsampler light;
    upsampleHalfBandLight(light, out, in, 4);
    EXPECT_FLOAT_EQ(out[0], 0.07076595f * 0.51316756f);
    EXPECT_FLOAT_EQ(out[1], 0.2578531f * 0.81731737f);
}

// A tone up to 4x and back down keeps its level; images and aliases stay far below it.
TEST(Oversampler, FourTimesAndBackIsTransparentInTheBand)
{
    for (double hz : {100.0, 1000.0, 10000.0, 18000.0})
    {
        Oversampler os;
        os.factor = 4;
        const int blocks = 400;
        const std::vector<float> in = qor::test::sine(hz, 48000, blocks * 32, 0.5);
        std::vector<float> up(static_cast<size_t>(blocks) * 128), out(in.size());
        for (int b = 0; b < blocks; ++b)
        {
            os.upsample(up.data() + b * 128, in.data() + b * 32);
            os.downsample(out.data() + b * 32, up.data() + b * 128);
        }
        const std::span<const float> settled(out.data() + out.size() / 2, out.size() / 2);
        EXPECT_NEAR(qor::test::levelDbAt(settled, hz, 48000), qor::test::gainToDb(0.5), 0.05) << hz;
        const std::span<const float> upSettled(up.data() + up.size() / 2, up.size() / 2);
        EXPECT_LT(qor::test::levelDbAt(upSettled, 48000 - hz, 192000) - qor::test::gainToDb(0.5), -40.0)
            << "image of " << hz;
    }
}

TEST(Oversampler, AlignmentDelays)
{
    for (int factor : {2, 4})
    {
        Oversampler aligner, dry;
        aligner.factor = dry.factor = factor;
        const int delay = factor == 4 ? 4 : 3;
        for (int b = 0; b < 3; ++b)
        {
            BlockBuffer ramp, delayed;
            for (int i = 0; i < 32; ++i)
                ramp.data[i] = static_cast<float>(b * 32 + i + 1);
            BlockBuffer aligned = ramp;
            aligner.alignBlock(&aligned);
            dry.delayDry(&delayed, &ramp);
            for (int i = 0; i < 32; ++i)
            {
                const float expected = std::max(0.0f, static_cast<float>(b * 32 + i + 1 - delay));
                ASSERT_EQ(aligned.data[i], expected) << factor << "x, block " << b << ", sample " << i;
                ASSERT_EQ(delayed.data[i], expected) << factor << "x, block " << b << ", sample " << i;
            }
        }
    }

    // The bypass clears the oversampled path so that it restarts from silence.
    Oversampler os;
    BlockBuffer block;
    block.data[0] = 1.0f;
    float up[128];
    os.upsample(up, block.data);
    os.delayDry(&block, &block);
    for (float s : os.up1.state)
        EXPECT_EQ(s, 0.0f);
}

// A processed block carried into the dry delay: the bypass that follows continues the ramp at the path's latency,
// or, for a path behind another dry delay of lag samples, at both delays.
TEST(Oversampler, CarriedBlockLeadsIntoTheDryDelay)
{
    for (int factor : {2, 4})
        for (int lag : {0, 3})
        {
            Oversampler os;
            os.factor = factor;
            BlockBuffer processed, bypassed, out;
            for (int i = 0; i < 32; ++i)
            {
                processed.data[i] = static_cast<float>(i + 1);
                bypassed.data[i] = static_cast<float>(32 + i + 1 - lag);
            }
            os.carryDry(&processed, lag);
            os.delayDry(&out, &bypassed);
            const int delay = os.latency() + lag;
            for (int i = 0; i < 32; ++i)
                ASSERT_EQ(out.data[i], static_cast<float>(32 + i + 1 - delay))
                    << factor << "x, lag " << lag << ", sample " << i;
        }
}

TEST(Interpolators, RampsComeOutLinear)
{
    float history2[3] = {}, history4[3] = {};
    std::vector<float> ramp(64), twice(128), fourTimes(256);
    for (int i = 0; i < 64; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<float>(i);
    upsample2xFir(history2, twice.data(), ramp.data(), 64);
    upsample4xCubic(history4, fourTimes.data(), ramp.data());
    upsample4xCubic(history4, fourTimes.data() + 128, ramp.data() + 32);
    // One input sample late at 2x, two at 4x.
    for (int n = 8; n < 128; ++n)
        EXPECT_FLOAT_EQ(twice[static_cast<size_t>(n)], static_cast<float>(n) / 2.0f - 1.5f) << n;
    for (int n = 12; n < 256; ++n)
        EXPECT_FLOAT_EQ(fourTimes[static_cast<size_t>(n)], static_cast<float>(n) / 4.0f - 2.0f) << n;
}

TEST(Interpolators, ResamplerKernels)
{
    std::vector<float> ones(200, 1.0f);
    std::vector<float> out(32);

    // Kernel A's weights sum to 2·0.24649934 + 0.507.
    StreamResampler down{0.0f, 2.5f, {1, 1, 1, 1}, 80};
    down.process(out.data(), ones.data(), 32);
    EXPECT_FLOAT_EQ(out[10], 0.99999868f);

    // Offline at 1.25 the cubic kernel reproduces a ramp; it reads from in[0] and consumes count·ratio samples.
    std::vector<float> ramp(100);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i);
    StreamResampler offline{0.0f, 1.25f, {}, 0};
    resample(offline, out.data(), ramp.data(), 32);
    EXPECT_EQ(offline.inputAdvance, 40);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], 1.0f + 1.25f * static_cast<float>(i), 1e-4) << i;

    // Streaming at 1.25 is the linear kernel: also exact on a ramp, with the history in the four front slots.
    StreamResampler stream{0.0f, 1.25f, {-4, -3, -2, -1}, 40};
    std::vector<float> buffer(4 + 44);
    for (int i = 0; i < 44; ++i)
        buffer[static_cast<size_t>(4 + i)] = static_cast<float>(i);
    stream.process(out.data(), buffer.data(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], -3.0f + 1.25f * static_cast<float>(i), 1e-4) << i;
    EXPECT_EQ(stream.history[0], 36.0f);
}

} // namespace
