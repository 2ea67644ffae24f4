/*
 * Feeds test signals block by block through the stereo convolver and compares the output with
 * references worked out separately: double-precision direct convolution, fade weights by formula,
 * and a half-rate filter chain rebuilt here. A test calls init(), in all but one case prepare(),
 * then load(), and passes audio through process(). Whether a block has already been processed
 * decides what a load does: before the first one the response switches at once, afterwards it
 * fades in. Tests of the sound itself therefore load first, while the fade tests process a block
 * between their loads.
 */
#include "dsp/convolution/IrConvolver.h"

#include "dsp/convolution/DirectConvolution.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <tuple>
#include <vector>

namespace
{

using Slots = IrConvolver::Slots;

struct Stereo
{
    // The channels need not be equally long, since run() pads each one with zeros on its own.
    std::vector<float> left, right;
};

// Runs both channels through the convolver, block by block.
Stereo run(IrConvolver& convolver, const Stereo& input, int blocks, long* allocations = nullptr)
{
    Stereo out{std::vector<float>(static_cast<size_t>(blocks) * blockSize),
               std::vector<float>(static_cast<size_t>(blocks) * blockSize)};
    BlockBuffer in[2], result[2];
    // The guard starts after the output vectors are allocated, so the count read behind the loop
    // covers the block processing and not the set-up.
    qor::test::AllocationGuard guard;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // Past its end the input reads as silence, which lets a short input ask for a long
            // tail: 32 samples run for 120 blocks give one block of signal and 119 of zeros.
            const auto at = static_cast<size_t>(b * blockSize + i);
            in[0].data[i] = at < input.left.size() ? input.left[at] : 0.0f;
            in[1].data[i] = at < input.right.size() ? input.right[at] : 0.0f;
        }
        convolver.process(result, in);
        std::copy(result[0].data, result[0].data + blockSize, out.left.begin() + b * blockSize);
        std::copy(result[1].data, result[1].data + blockSize, out.right.begin() + b * blockSize);
    }
    if (allocations != nullptr)
        *allocations = guard.count();
    return out;
}

// Constant input makes a response readable: with value 1 a one-sample response outputs its gain,
// and a longer one settles at the sum of its samples once its whole length has been fed.
Stereo constant(float value, int blocks)
{
    return {std::vector<float>(static_cast<size_t>(blocks) * blockSize, value),
            std::vector<float>(static_cast<size_t>(blocks) * blockSize, value)};
}

// A response that is one sample of the given gain: the output is the input times the gain.
void loadGain(IrConvolver& convolver, float gain, bool quickFade = false, int length = 64)
{
    // These samples are gone when the function returns, so the tests rely on load() having
    // finished with the pointers by then.
    std::vector<float> ir(static_cast<size_t>(length), 0.0f);
    ir[0] = gain;
    const float* channels[2] = {ir.data(), ir.data()};
    convolver.load(channels, length, quickFade, 44100.0f);
}

// Calls init() before prepare() and hands the same object back, so that a load can be chained to
// it.
IrConvolver& prepared(IrConvolver& convolver, int channels = 2, float rate = 44100.0f)
{
    convolver.init();
    convolver.prepare(channels, rate);
    return convolver;
}

} // namespace

TEST(IrConvolver, MatchesDirectConvolutionWithNoiseResponses)
{
    // The lengths of the built-in responses and the layouts round them, up to four stages.
    for (int length : {32, 256, 257, 4377, 14314, 99831, 321087, 400000})
    {
        // The two seeds give the channels different responses, so swapped or mixed channels would
        // miss the reference.
        const auto left = qor::test::noise(length, 0.5, static_cast<unsigned>(length));
        const auto right = qor::test::noise(length, 0.5, static_cast<unsigned>(length) + 1);
        const float* ir[2] = {left.data(), right.data()};
        IrConvolver convolver;
        prepared(convolver).load(ir, length, false, 44100.0f);

        // Input that crosses several periods of the largest stage, then silence while the tail rings out.
        const int inputLength = std::min(length + 4096, 40000);
        const Stereo input{qor::test::noise(inputLength, 1.0, 99), qor::test::noise(inputLength, 1.0, 98)};
        // The full convolution has inputLength + length - 1 samples, and the spare blocks check
        // that silence follows. For length 32 that is (4128 + 32) / 32 + 2 = 132 blocks, or 4224
        // samples.
        const int blocks = (inputLength + length) / blockSize + 2;
        long allocations = -1;
        const auto out = run(convolver, input, blocks, &allocations);
        EXPECT_EQ(allocations, 0) << length;

        // Every sample of short responses; a spread of samples plus the seams between stages of long ones.
        std::vector<long> checked;
        const long total = static_cast<long>(blocks) * blockSize;
        // The division gives 0 for short runs and max() lifts it to a stride of 1, so all 4224
        // samples of length 32 are checked. Length 400000 gives 440064 samples and a stride of 88.
        for (long i = 0; i < total; i += std::max(1L, total / 5000))
            checked.push_back(i);
        // Each seam is checked without gaps for 40 samples either side, where a late or misplaced
        // stage would show. The bound on i drops seams beyond the output, such as 8192 in a run of
        // 4224 samples.
        for (long seam : {256L, 512L, 1024L, 8192L, 16384L})
            for (long i = seam - 40; i < seam + 40 && i < total; ++i)
                checked.push_back(i);

        // The tuples hold pointers, so the long vectors are not copied.
        for (const auto& [channel, response, signal] :
             {std::tuple{&out.left, &left, &input.left}, {&out.right, &right, &input.right}})
        {
            double peak = 0.0, worst = 0.0;
            for (long i : checked)
            {
                const double expected = qor::test::directConvolutionSample(*signal, *response, i);
                peak = std::max(peak, std::abs(expected));
                worst = std::max(worst, std::abs((*channel)[static_cast<size_t>(i)] - expected));
            }
            // The limit scales with the loudest checked reference sample. A silent reference fails
            // too, because 0 is not less than 0.
            EXPECT_LT(worst, 1e-4 * peak) << length << " samples";
        }
    }
}

TEST(IrConvolver, PassesThroughUntilAResponseIsLoaded)
{
    IrConvolver convolver;
    prepared(convolver);
    // 640 samples are exactly 20 blocks, so no padding is added and the output can be compared
    // with the input for exact equality.
    const Stereo input{qor::test::noise(640, 1.0, 1), qor::test::noise(640, 1.0, 2)};
    const auto out = run(convolver, input, 20);
    EXPECT_EQ(out.left, input.left);
    EXPECT_EQ(out.right, input.right);
}

TEST(IrConvolver, LoadsBeforeTheFirstBlockSwitchAtOnce)
{
    IrConvolver convolver;
    prepared(convolver);
    loadGain(convolver, 0.5f);
    loadGain(convolver, -2.0f); // still before the first block: replaces without a fade
    // The state is read before any block has run: a fade started by the second load would already
    // show here, and later as output between 0.5 and -2.
    EXPECT_EQ(convolver.slots().currentState(), Slots::State::steady);
    const auto out = run(convolver, constant(1.0f, 4), 4);
    for (float v : out.left)
        ASSERT_FLOAT_EQ(v, -2.0f);
}

TEST(IrConvolver, CrossfadesWithoutAClick)
{
    // A polarity flip: switched at once it would jump by twice the signal.
    IrConvolver convolver;
    prepared(convolver);
    loadGain(convolver, 1.0f);
    const int blocks = 400;
    const Stereo tone{qor::test::sine(100.0, 44100.0, blocks * blockSize),
                      qor::test::sine(100.0, 44100.0, blocks * blockSize)};
    BlockBuffer in[2], out[2];
    in[0] = in[1] = BlockBuffer{};
    // One block has to pass before the next load. Without it the new response would switch in at
    // once and there would be no fade to measure.
    convolver.process(out, in);
    loadGain(convolver, -1.0f);
    ASSERT_EQ(convolver.slots().currentState(), Slots::State::crossfading);

    long allocations = -1;
    const auto result = run(convolver, tone, blocks, &allocations);
    EXPECT_EQ(allocations, 0);
    // The replaced pair waits for the next load or clear: the audio thread frees nothing.
    EXPECT_EQ(convolver.slots().retiredUnits(), 2);
    // 0.2 s at 44.1 kHz: the weight moves by 32 / 8820 per block.
    const float step = 32.0f / (44100.0f * 0.2f);
    double largestStep = 0.0;
    for (size_t i = 1; i < result.left.size(); ++i)
        largestStep = std::max(largestStep, static_cast<double>(std::abs(result.left[i] - result.left[i - 1])));
    // Two movements add up: the tone's steepest slope, 2π · 100 / 44100 or about 0.0142, and the
    // gain's change from 1 to -1, which is 2 · step or about 0.0073 per block. An abrupt flip near
    // a crest would jump by almost 2.
    EXPECT_LT(largestStep, 2.0 * std::numbers::pi * 100.0 / 44100.0 + 2.0 * step);

    // Sample by sample, the mix of the two responses with the weight of the block (away from the fade's end, where
    // the accumulated weight decides).
    for (int b = 0; b < blocks; ++b)
    {
        // The weight is held for a whole block and starts at 0. With 1 / step = 275.6, blocks 0 to
        // 273 count as fading, blocks 274 to 276 are skipped, and from block 277 on the new
        // response must play alone.
        const float weight = static_cast<float>(b) * step;
        const bool fading = weight < 1.0f - 2.0f * step;
        if (!fading && weight < 1.0f + step)
            continue;
        for (int i = 0; i < blockSize; ++i)
        {
            const auto at = static_cast<size_t>(b * blockSize + i);
            // The mix (1 - w) · tone + w · (-tone) reduces to tone · (1 - 2w). In block 100 the
            // weight is 0.363 and the factor 0.274.
            const float expected = fading ? tone.left[at] * (1.0f - 2.0f * weight) : -tone.left[at];
            ASSERT_NEAR(result.left[at], expected, 1e-4) << b;
        }
    }
    EXPECT_EQ(convolver.slots().currentState(), Slots::State::steady);
    EXPECT_NEAR(result.left.back(), -tone.left.back(), 1e-5);
}

TEST(IrConvolver, QuickFadeLeavesOnlyTheLastHundredth)
{
    IrConvolver convolver;
    prepared(convolver);
    loadGain(convolver, 1.0f);
    run(convolver, constant(1.0f, 1), 1);
    loadGain(convolver, 0.0f, true);
    const float step = 32.0f / (44100.0f * 0.2f);
    // One hundredth of the weight at 0.00363 per block is 2.76 blocks, rounded up to 3.
    const int expectedBlocks = static_cast<int>(std::ceil(0.01f / step));
    int blocks = 0;
    // The cap of 1000 blocks ends the loop even if the fade never does, and the upper limit below
    // then fails.
    while (convolver.slots().currentState() == Slots::State::crossfading && blocks < 1000)
    {
        run(convolver, constant(1.0f, 1), 1);
        ++blocks;
    }
    EXPECT_LE(blocks, expectedBlocks);
    // A quick fade must still be a fade: had the load switched at once, the loop would not have
    // run.
    EXPECT_GE(blocks, 1);
}

TEST(IrConvolver, ThirdLoadDuringAFadeReplacesTheQueuedOneUnheard)
{
    IrConvolver convolver;
    prepared(convolver);
    // Ten blocks of 32 samples make the weight move by 0.1 per block, which keeps the expected
    // values below easy to follow.
    convolver.setFadeTime(32.0f * 10.0f / 44100.0f); // ten blocks
    loadGain(convolver, 1.0f);
    run(convolver, constant(1.0f, 1), 1);
    loadGain(convolver, 2.0f);                      // fades in
    loadGain(convolver, 5.0f);                      // queued
    loadGain(convolver, -3.0f);                     // replaces the queued one
    EXPECT_EQ(convolver.slots().retiredUnits(), 0); // freed by the load itself

    // A constant input of 1 shows the weights: 1 to 2 over ten blocks, then 2 to -3 over ten more.
    const auto out = run(convolver, constant(1.0f, 40), 40);
    for (int b = 0; b < 40; ++b)
    {
        // One sample per block is enough, as the weight holds for the block and a one-sample
        // response has no tail. Block 5 gives 1.5, block 10 gives 2, block 15 gives -0.5 and block
        // 20 gives -3. The second fade follows the first without a gap, and the gain of 5 must
        // never be heard.
        const float v = out.left[static_cast<size_t>(b * blockSize)];
        if (b < 10)
            ASSERT_NEAR(v, 1.0f + 0.1f * static_cast<float>(b), 1e-4) << b;
        else if (b < 20)
            ASSERT_NEAR(v, 2.0f - 0.5f * static_cast<float>(b - 10), 1e-4) << b;
        else
            ASSERT_NEAR(v, -3.0f, 1e-4) << b;
    }
    EXPECT_EQ(convolver.slots().currentState(), Slots::State::steady);
}

TEST(IrConvolver, ShortResponsesAreSilence)
{
    IrConvolver convolver;
    prepared(convolver);
    // At 31 samples the response is one shorter than the 32 that the noise test convolves
    // normally. Loading it must give silence, not the pass-through of a convolver that has no
    // response yet.
    loadGain(convolver, 1.0f, false, 31);
    const auto out = run(convolver, constant(1.0f, 4), 4);
    for (float v : out.left)
        ASSERT_EQ(v, 0.0f);
}

TEST(IrConvolver, RunsAtHalfRateAboveFortyEightKilohertz)
{
    IrConvolver convolver;
    prepared(convolver, 2, 96000.0f);
    std::vector<float> ir(1000, 0.0f);
    ir[0] = 1.0f;
    const float* channels[2] = {ir.data(), ir.data()};
    convolver.load(channels, 1000, false, 44100.0f);

    const auto& slots = convolver.slots();
    // This pointer is used only up to the second load, which puts another response in the slot.
    const IrSlot* unit = slots.playing(0);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->rateDivider(), 2);
    EXPECT_EQ(unit->responseLength(), 1088); // 1000 · 48000 / 44100, truncated
    ASSERT_EQ(unit->engine().stageCount(), 2);
    // At half the rate a block of 32 samples reaches the engine as 16, so the first partition
    // shrinks with it.
    EXPECT_EQ(unit->engine().partitionSize(0), 16);
    EXPECT_EQ(unit->engine().partitionSize(1), 64);

    // A unit response recorded at the half rate keeps a 1 kHz tone at its level through decimation, convolution
    // and interpolation. (Resampled from 44.1 kHz, a lone impulse would lose about 0.4 dB: interpolating it is
    // not band-limited.)
    convolver.load(channels, 1000, true, 48000.0f);
    // Clearing ends any fade and drops old signal, so the run starts with the new response alone.
    convolver.clear();
    const int blocks = 300;
    const auto tone = qor::test::sine(1000.0, 96000.0, blocks * blockSize, 0.5);
    const auto out = run(convolver, Stereo{tone, tone}, blocks);
    // The first 2048 of the 9600 samples are left out so that the onset of the tone does not
    // affect the level. The span only points into out, which has to outlive it.
    const std::span<const float> settled(out.left.data() + 2048, out.left.size() - 2048);
    EXPECT_NEAR(qor::test::levelDbAt(settled, 1000.0, 96000.0), qor::test::gainToDb(0.5), 0.2);
}

TEST(IrConvolver, HalfRateUnitDecimatesConvolvesAndInterpolates)
{
    // The half-rate path by its formulas: two allpass branches halve the rate, the response convolves the result
    // directly, and the kernel (-1/16, 9/16, 9/16, -1/16) doubles it again.
    const int length = 3000;
    const auto ir = qor::test::noise(length, 0.5, 6);
    IrConvolver convolver;
    // With one channel prepared, only the left output is compared further down.
    prepared(convolver, 1, 96000.0f);
    const float* channels[2] = {ir.data(), ir.data()};
    convolver.load(channels, length, false, 48000.0f); // already at the unit's rate: no resampling
    const int blocks = 300;
    const auto input = qor::test::noise(blocks * blockSize, 1.0, 7);
    const auto out = run(convolver, Stereo{input, input}, blocks);

    // First-order allpass with one state, passed by reference so that it carries over to the next
    // sample. With a = 0.5 an impulse of 1 gives y = 0.5 and s = 0.75, and the following zero
    // gives y = 0.75.
    const auto allpass = [](double x, double a, double& s)
    {
        const double y = a * x + s;
        s = x - a * y;
        return y;
    };
    std::array<double, 3> evenStates{};
    std::array<double, 2> oddStates{};
    constexpr std::array<double, 3> even{0.07472298, 0.48801798, 0.89916646};
    constexpr std::array<double, 2> odd{0.26194635, 0.702383};
    std::vector<float> halfRate(input.size() / 2);
    double previousOdd = 0.0;
    for (size_t i = 0; i < halfRate.size(); ++i)
    {
        double a = input[2 * i];
        for (size_t k = 0; k < even.size(); ++k)
            a = allpass(a, even[k], evenStates[k]);
        double b = input[2 * i + 1];
        for (size_t k = 0; k < odd.size(); ++k)
            b = allpass(b, odd[k], oddStates[k]);
        // The odd branch enters one half-rate sample late: the even result of pair i is averaged
        // with the odd result of pair i - 1, and with 0 for the first pair. Updating previousOdd
        // before this line would remove that delay.
        halfRate[i] = static_cast<float>(0.5 * (a + previousOdd));
        previousOdd = b;
    }
    // Samples before the start count as zero, since the kernel reaches back to m - 3.
    const auto y = [&](long m) { return m < 0 ? 0.0 : qor::test::directConvolutionSample(halfRate, ir, m); };

    double peak = 0.0, worst = 0.0;
    for (long m = 0; m < static_cast<long>(halfRate.size()); ++m)
    {
        // Output 2m lies halfway between its neighbours y(m - 2) and y(m - 1), which take 9/16
        // each, while the outer two take -1/16 each. The odd output 2m + 1 is y(m - 1) unchanged.
        // At m = 0 only y(0) is left, giving -y(0) / 16.
        const double evenSample = 0.5625 * (y(m - 2) + y(m - 1)) - 0.0625 * (y(m - 3) + y(m));
        peak = std::max(peak, std::abs(evenSample));
        worst = std::max(worst, std::abs(out.left[static_cast<size_t>(2 * m)] - evenSample));
        worst = std::max(worst, std::abs(out.left[static_cast<size_t>(2 * m + 1)] - y(m - 1)));
    }
    EXPECT_LT(worst, 1e-4 * peak);
}

TEST(IrConvolver, ResamplesToTheRunningRateAndKeepsTheGain)
{
    // A smooth pulse resamples cleanly, so its DC gain (the sum of its samples) must survive the conversion.
    const int length = 400;
    std::vector<float> pulse(static_cast<size_t>(length));
    double dcGain = 0.0;
    for (int i = 0; i < length; ++i)
    {
        // The half-sample offset makes the pulse symmetric, from 0.00125 to 0.99875, and both ends
        // come close to zero. The sum is 0.01 · 400 / 2 = 2.
        const double x = (i + 0.5) / length;
        pulse[static_cast<size_t>(i)] = static_cast<float>(0.01 * std::pow(std::sin(std::numbers::pi * x), 2.0));
        dcGain += pulse[static_cast<size_t>(i)];
    }
    const float* channels[2] = {pulse.data(), pulse.data()};
    // Lengths follow the rate the unit runs at: 400 · 48000 / 44100 = 435.4 and 400 · 32000 /
    // 44100 = 290.2. At 96 kHz the unit runs at 48 kHz, hence 435 again.
    for (const auto& [rate, expectedLength] : {std::pair{48000.0f, 435}, {32000.0f, 290}, {96000.0f, 435}})
    {
        IrConvolver convolver;
        prepared(convolver, 2, rate).load(channels, length, false, 44100.0f);
        EXPECT_EQ(convolver.slots().playing(0)->responseLength(), expectedLength) << rate; // truncated
        const auto out = run(convolver, constant(1.0f, 60), 60);
        // After 1920 samples the whole response has been fed, so the output rests at its sum.
        // Without a correction for the new sample count, 48 kHz would give about 2.18 instead of
        // 2.
        EXPECT_NEAR(out.left.back(), dcGain, 1e-3 * dcGain) << rate;
    }
}

TEST(IrConvolver, LoadBeforePrepareKeepsTheResponse)
{
    IrConvolver convolver;
    convolver.init();
    std::vector<float> ir(500, 0.0f);
    ir[3] = 1.0f;
    const float* channels[2] = {ir.data(), ir.data()};
    // No prepare() has run here, so the response must be playing at its given length of 500.
    convolver.load(channels, 500, false, 44100.0f);
    const auto& slots = convolver.slots();
    ASSERT_NE(slots.playing(0), nullptr);
    EXPECT_EQ(slots.playing(0)->responseLength(), 500);
}

TEST(IrConvolver, OneChannelProcessesOnlyTheFirst)
{
    IrConvolver convolver;
    prepared(convolver, 1);
    std::vector<float> first(64, 0.0f), second(64, 0.0f);
    first[0] = 0.5f;
    second[0] = 3.0f;
    const float* channels[2] = {first.data(), second.data()};
    convolver.load(channels, 64, false, 44100.0f);

    BlockBuffer in[2], out[2];
    for (int i = 0; i < blockSize; ++i)
    {
        in[0].data[i] = in[1].data[i] = 1.0f;
        // The marker value shows whether process() touches the second output. Its input is 1, so a
        // processed channel would hold something other than 7.
        out[1].data[i] = 7.0f;
    }
    convolver.process(out, in);
    for (int i = 0; i < blockSize; ++i)
    {
        ASSERT_FLOAT_EQ(out[0].data[i], 0.5f) << i;
        ASSERT_EQ(out[1].data[i], 7.0f) << i;
    }
    const auto& slots = convolver.slots();
    ASSERT_NE(slots.playing(1), nullptr); // the second unit is built from the first response
}

TEST(IrConvolver, ClearEndsTheFadeAndSilencesTheTail)
{
    IrConvolver convolver;
    prepared(convolver);
    const auto response = qor::test::noise(3000, 0.5, 3);
    const float* channels[2] = {response.data(), response.data()};
    loadGain(convolver, 1.0f);
    run(convolver, constant(1.0f, 2), 2);
    convolver.load(channels, 3000, false, 44100.0f);
    // Twenty blocks are far less than the 276 of a full fade, so clear() is called in mid-fade
    // with both responses holding signal.
    run(convolver, Stereo{qor::test::noise(640, 1.0, 4), qor::test::noise(640, 1.0, 5)}, 20);
    convolver.clear();
    EXPECT_EQ(convolver.slots().currentState(), Slots::State::steady);
    EXPECT_EQ(convolver.slots().retiredUnits(), 0);

    std::vector<float> impulse(32, 0.0f);
    impulse[0] = 1.0f;
    const auto out = run(convolver, Stereo{impulse, impulse}, 120);
    // An impulse plays back the response itself. Leftover noise, or a share of the old gain of 1,
    // would show against it, and the 3840 samples run past its end to check the silence there.
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_NEAR(out.left[i], i < response.size() ? response[i] : 0.0f, 1e-5) << i;
}
