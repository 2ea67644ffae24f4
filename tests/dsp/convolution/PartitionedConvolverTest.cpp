/*
 * Tests the convolution engine without slots, fades or rate conversion, and below it the schedule
 * of a single stage. An engine is built from a partition scheme, given its response by
 * loadSpectra() and then fed calls of the fixed size it was built for; tests of the layout stop
 * after building. The sound is compared with direct convolution or with a response that is known
 * exactly. The stage tests call plan() and read the steps of one period, checking that the work is
 * complete, in order and spread as intended.
 */
#include "dsp/convolution/PartitionedConvolver.h"
#include "dsp/convolution/PartitionScheme.h"

#include "dsp/convolution/DirectConvolution.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// The input is padded with zeros, or cut, to outputLength. Only whole calls are made, so
// outputLength should be a multiple of callSize; a remainder would stay zero in the output.
// callSize must match the size given to build().
std::vector<float> run(PartitionedConvolver& convolver, const std::vector<float>& input, int outputLength, int callSize)
{
    std::vector<float> padded(input);
    padded.resize(static_cast<size_t>(outputLength), 0.0f);
    std::vector<float> output(static_cast<size_t>(outputLength));
    for (int i = 0; i + callSize <= outputLength; i += callSize)
        convolver.process(output.data() + i, padded.data() + i);
    return output;
}

} // namespace

TEST(PartitionedConvolver, HalfRateCallsOfSixteenSamples)
{
    // Half-rate units call with 16 samples; from 100000 samples on a stage of 2048 runs its transforms in passes.
    constexpr int callSize = 16;
    for (int length : {30000, 100000})
    {
        const auto ir = qor::test::noise(length, 0.5, 4);
        const auto input = qor::test::noise(34000, 1.0, 5);
        const auto scheme = partitionSchemeFor(length);
        PartitionedConvolver convolver;
        convolver.build(scheme.stageCount, scheme.factors, length, callSize);
        convolver.loadSpectra(ir.data());
        // Rounds down to whole calls and adds one, which leaves room for the full tail: for 30000
        // samples this is 64000 + 16 = 64016.
        const int outputLength = (34000 + length) / callSize * callSize + callSize;
        const auto output = run(convolver, input, outputLength, callSize);

        double peak = 0.0, worst = 0.0;
        // A stride of 13 shares no factor with 16, so the checks come round to each position
        // within a call while costing a thirteenth of the full comparison.
        for (long i = 0; i < outputLength; i += 13)
        {
            const double expected = qor::test::directConvolutionSample(input, ir, i);
            peak = std::max(peak, std::abs(expected));
            worst = std::max(worst, std::abs(output[static_cast<size_t>(i)] - expected));
        }
        EXPECT_LT(worst, 1e-4 * peak) << length;
    }
}

TEST(PartitionedConvolver, StageLayouts)
{
    struct Case
    {
        int length;
        std::vector<int> sizes;
        std::vector<int> starts;
    };
    // A later stage starts at twice its partition size, and the stage before it covers the
    // response up to there. A second stage of 128 thus starts at 256, so 257 samples are the
    // shortest response that needs it.
    const std::vector<Case> cases{
        {255, {32}, {0}},
        {256, {32}, {0}}, // ends exactly where the second stage would start: no empty stage
        {257, {32, 128}, {0, 256}},
        {4377, {32, 256}, {0, 512}},
        {14314, {32, 512}, {0, 1024}},
        {99831, {32, 256, 4096}, {0, 512, 8192}},
        {321087, {32, 512, 8192}, {0, 1024, 16384}},
        {400000, {32, 256, 4096, 32768}, {0, 512, 8192, 65536}},
        {8192, {32, 256, 4096}, {0, 512, 8192}}, // the 3-stage plan, run as 2 stages
    };
    for (const auto& c : cases)
    {
        auto scheme = partitionSchemeFor(c.length);
        // The factors multiply the partition size from stage to stage: 32 · 8 = 256 and 256 · 16 =
        // 4096. The third stage would start at 2 · 4096 = 8192, where this response has already
        // ended, so it must be dropped.
        if (c.length == 8192)
            scheme = {3, {8, 16, 8}};
        PartitionedConvolver convolver;
        convolver.build(scheme.stageCount, scheme.factors, c.length, 32);
        std::vector<int> sizes, starts;
        for (int k = 0; k < convolver.stageCount(); ++k)
        {
            sizes.push_back(convolver.partitionSize(k));
            starts.push_back(convolver.stageStart(k));
            EXPECT_GT(convolver.stage(k).partitionCount(), 0) << c.length << " stage " << k;
        }
        if (c.length == 8192)
        {
            // The response ends exactly at the end of the middle stage.
            EXPECT_EQ(sizes, (std::vector<int>{32, 256})) << c.length;
            continue;
        }
        EXPECT_EQ(sizes, c.sizes) << c.length;
        EXPECT_EQ(starts, c.starts) << c.length;
    }
}

TEST(PartitionedConvolver, ImpulseAtAStageStartDelaysByThatMuch)
{
    const int length = 5000;
    const auto scheme = partitionSchemeFor(length);
    // The probe is built just to learn where the second stage starts, and needs no spectra for
    // that.
    PartitionedConvolver probe;
    probe.build(scheme.stageCount, scheme.factors, length, 32);
    const int delay = probe.stageStart(1);
    ASSERT_EQ(delay, 2 * probe.partitionSize(1));

    std::vector<float> ir(static_cast<size_t>(length), 0.0f);
    // With the one nonzero sample here, the first stage contributes nothing and the second alone
    // has to produce the delayed signal. Being off by one sample at the seam would shift the whole
    // output.
    ir[static_cast<size_t>(delay)] = 1.0f;
    PartitionedConvolver convolver;
    convolver.build(scheme.stageCount, scheme.factors, length, 32);
    convolver.loadSpectra(ir.data());
    const auto input = qor::test::noise(3000, 1.0, 8);
    const auto output = run(convolver, input, 4096, 32);
    for (int i = 0; i < 4096; ++i)
    {
        const float expected = i >= delay && i - delay < 3000 ? input[static_cast<size_t>(i - delay)] : 0.0f;
        ASSERT_NEAR(output[static_cast<size_t>(i)], expected, 1e-5) << i;
    }
}

TEST(PartitionedConvolver, ClearForgetsTheSignalAndKeepsTheResponse)
{
    const int length = 3000;
    const auto ir = qor::test::noise(length, 0.5, 2);
    const auto scheme = partitionSchemeFor(length);
    PartitionedConvolver convolver;
    convolver.build(scheme.stageCount, scheme.factors, length, 32);
    convolver.loadSpectra(ir.data());
    // After 2048 samples the tail of the 3000-sample response is still due when clear() is called.
    run(convolver, qor::test::noise(2000, 1.0, 3), 2048, 32);
    convolver.clear();

    std::vector<float> impulse(32, 0.0f);
    impulse[0] = 1.0f;
    // The spectra are not loaded again, so getting the response back shows that clear() kept them.
    // Anything left of the noise would be added to it.
    const auto output = run(convolver, impulse, 4096, 32);
    for (int i = 0; i < 4096; ++i)
        ASSERT_NEAR(output[static_cast<size_t>(i)], i < length ? ir[static_cast<size_t>(i)] : 0.0f, 1e-5) << i;
}

TEST(ConvolutionStage, SmallPartitionsShareTheRemainderEvenly)
{
    // Ten partitions over eight calls: one each, and one more at calls 1 and 5.
    ConvolutionStage stage;
    // 2560 / 256 gives 10 partitions and 256 / 32 gives 8 calls per period. In a small stage
    // stepCount() is the number of partitions handled in that call, and the eight counts add up to
    // 10.
    stage.plan(256, 2560, 32);
    ASSERT_EQ(stage.stepsPerPeriod(), 8);
    std::vector<int> counts;
    for (int i = 0; i < 8; ++i)
        counts.push_back(stage.stepCount(i));
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 1, 1, 2, 1, 1}));

    // No remainder at all.
    stage.plan(256, 4096, 32);
    // Planning the same stage again replaces the earlier layout: 16 partitions over 8 calls make 2
    // each.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(stage.stepCount(i), 2) << i;
}

TEST(ConvolutionStage, LargePartitionsSpreadTransformsAndProducts)
{
    for (const auto& [size, length] : {std::pair{8192, 335872}, {4096, 57344}, {32768, 262144}, {2048, 2048}})
    {
        ConvolutionStage stage;
        stage.plan(size, length, 32);
        const int steps = stage.stepsPerPeriod();
        // stepCount() has two meanings here: for a transform step it is the index of the pass, for
        // a product step the number of bins. The counters add these up over one period.
        int forward = 0, inverse = 0, bins = 0, newPartitions = 0;
        for (int i = 0; i < steps; ++i)
        {
            switch (stage.stepKind(i))
            {
            case ConvolutionStage::StepKind::forwardPass:
                EXPECT_EQ(stage.stepCount(i), forward++) << size << " step " << i;
                break;
            case ConvolutionStage::StepKind::inversePass:
                EXPECT_EQ(stage.stepCount(i), inverse++) << size << " step " << i;
                // The inverse transform may use only the last steps of the period, after the
                // products it depends on. For size 8192 that means the last 7 of 256 steps.
                EXPECT_GE(i, steps - RealFft(2 * size).passCount());
                break;
            case ConvolutionStage::StepKind::newPartition:
                ++newPartitions;
                // The step that opens a partition also multiplies its first slice, so it goes
                // through the same bin checks.
                [[fallthrough]];
            case ConvolutionStage::StepKind::continuePartition:
                // Slices must join without gaps or overlap: the offset equals the bins done so far
                // in this partition and returns to 0 when the next one begins. The check below it
                // keeps a slice from crossing the partition's end.
                EXPECT_EQ(stage.stepOffset(i), bins % size) << size << " step " << i;
                EXPECT_LE(stage.stepOffset(i) + stage.stepCount(i), size) << size << " step " << i;
                bins += stage.stepCount(i);
                break;
            case ConvolutionStage::StepKind::idle:
                break;
            }
        }
        const int passes = RealFft(2 * size).passCount();
        EXPECT_EQ(forward, passes) << size;
        EXPECT_EQ(inverse, passes) << size;
        // Each partition is multiplied over its full width once per period: 335872 / 8192 = 41
        // partitions of 8192 bins.
        EXPECT_EQ(bins, stage.partitionCount() * size) << size;
        EXPECT_EQ(newPartitions, stage.partitionCount()) << size;
    }
}

TEST(ConvolutionStage, LargePartitionSlicesFollowTheSegmentLength)
{
    // With M middle steps: m = length / M, o = the largest power of two not above m, t = N·((M - length / 2o) /
    // (N / 2o)); first ceil(t / o) slices of o bins when t > 0, then slices of 2o, then idle steps.
    struct Case
    {
        int size, length, callSize;
        int smallSlices, o, largeSlices;
    };
    // In the first case 78 / 4 is cut to 19, so t covers 19 whole partitions: 19 · 8 = 152 slices
    // of 1024 bins. The other 22 partitions take 4 slices of 2048 each, which makes 88. As t is a
    // multiple of N, the slice size changes only between partitions.
    for (const auto& c : {
             Case{8192, 335872, 32, 152, 1024, 88}, // M = 242, m = 1387, t = 8192·(78 / 4)
             Case{4096, 344064, 16, 152, 1024, 92}, // M = 244, m = 1410, t = 4096·(76 / 2)
             Case{2048, 94208, 32, 12, 1024, 40},   // M = 52, m = 1811, t = 2048·6
             Case{4096, 57344, 32, 0, 256, 112},    // M = 116, m = 494, t = 0
         })
    {
        ConvolutionStage stage;
        stage.plan(c.size, c.length, c.callSize);
        const int passes = RealFft(2 * c.size).passCount();
        const int steps = stage.stepsPerPeriod();
        // The forward passes fill the first steps and the inverse passes the last, so the slices
        // are counted from the first step between them.
        for (int i = passes; i < steps - passes; ++i)
        {
            const int slice = i - passes;
            if (slice < c.smallSlices + c.largeSlices)
            {
                EXPECT_NE(stage.stepKind(i), ConvolutionStage::StepKind::idle) << c.size << " step " << i;
                EXPECT_EQ(stage.stepCount(i), slice < c.smallSlices ? c.o : 2 * c.o) << c.size << " step " << i;
            }
            else
            {
                // Steps left over stay idle just before the inverse passes: 242 - 240 = 2 in the
                // first case, none in the second and third, and 116 - 112 = 4 in the last.
                EXPECT_EQ(stage.stepKind(i), ConvolutionStage::StepKind::idle) << c.size << " step " << i;
            }
        }
    }
}
