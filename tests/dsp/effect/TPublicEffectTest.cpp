/*
 * Runs a small recording model inside `TPublicEffect` and checks how host calls of any length
 * become blocks of 32 samples. Calls that are multiples of 32 go straight through; the first other
 * length switches to a buffered path that adds 32 samples of delay and stays in use until
 * `reset()`. Most cases make a reference with one run and compare a second run with it, shifted by
 * the expected delay. The model's counters and recorded inputs show what reached it.
 */
#include "dsp/effect/TPublicEffect.h"
#include "dsp/block/SharedNoise.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{

// A small model with memory across blocks (a leaky integrator per channel), which records what it was given.
class LeakyModel : public TEffect
{
public:
    // Reported through describe(); the wrapper adds its own 32 samples to it once it buffers, so 4
    // becomes 36.
    int latency = 0;
    int blocksRun = 0;
    int lastSideChainCount = -1;
    int channels = 2;
    // Records lie in block order, main channels before side chains. In a stereo run seen[2] is
    // therefore the left channel of the second block.
    std::vector<BlockBuffer> seen; // every input record of every block
    bool sawFlushToZero = false;

    // Only the integrators are cleared; the counters and the recorded inputs go on across a reset.
    void reset() override { state[0] = state[1] = 0.0f; }
    // `state` has two entries, so a case may not prepare more than two inputs.
    void prepare(int inputs, int, float) override { channels = inputs; }
    void describe(EffectInfo& info) override { info.latency = latency; }
    float setParameterNormalised(int, bool, float x) override { return x; }

    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override
    {
        ++blocksRun;
        lastSideChainCount = sideChainCount;
        for (int k = 0; k < channels + sideChainCount; ++k)
            seen.push_back(inputs[k]);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                // Each input sample lingers at 0.9 per step, so a block that is lost, repeated or
                // out of order changes all that follows.
                state[c] = state[c] * 0.9f + inputs[c].data[i];
                // The channel number is added as an offset: a model fed with zeros gives 0 on the
                // left and 1 on the right, which tells its output apart from silence written by
                // the wrapper.
                outputs[c].data[i] = state[c] + static_cast<float>(c);
            }
        // The product, 1e-40, is below the smallest normal float of about 1.2e-38, so it is zero
        // only if denormals are flushed. `volatile` keeps the compiler from working it out
        // beforehand.
        volatile float tiny = 1e-30f;
        sawFlushToZero = tiny * 1e-10f == 0.0f;
    }

private:
    float state[2]{};
};

struct Wrapped
{
    // Not owned: the wrapper owns the model, so this pointer is valid only as long as the wrapper
    // lives.
    LeakyModel* model;
    std::unique_ptr<TPublicEffect> wrapper;
};

Wrapped makeWrapped(int inputs = 2, int outputs = 2)
{
    auto model = std::make_unique<LeakyModel>();
    // Must be fetched before the move below, which leaves `model` empty.
    LeakyModel* raw = model.get();
    auto wrapper = std::make_unique<TPublicEffect>(std::move(model));
    wrapper->prepare(inputs, outputs, 48000.0f);
    return {raw, std::move(wrapper)};
}

using Stereo = std::vector<std::vector<float>>;

Stereo testSignal(int length)
{
    return {qor::test::sine(440, 48000, length, 0.5), qor::test::noise(length, 0.3, 9)};
}

// Runs the whole signal through in host blocks of the given sizes (cycled).
Stereo run(TPublicEffect& wrapper, const Stereo& in, const std::vector<int>& blockSizes)
{
    const int length = static_cast<int>(in[0].size());
    Stereo out(2, std::vector<float>(in[0].size()));
    size_t which = 0;
    for (int pos = 0; pos < length;)
    {
        // The last call is cut to what remains, so a size of 30000 on 69632 samples gives 30000,
        // 30000 and 9632.
        const int n = std::min(blockSizes[which++ % blockSizes.size()], length - pos);
        const float* inputs[2] = {in[0].data() + pos, in[1].data() + pos};
        float* outputs[2] = {out[0].data() + pos, out[1].data() + pos};
        wrapper.process(outputs, inputs, n);
        pos += n;
    }
    return out;
}

void expectDelayed(const Stereo& out, const Stereo& reference, int delay, const char* what)
{
    for (size_t c = 0; c < 2; ++c)
    {
        // The first samples come from the model run on zeros, hence the channel number and not 0
        // is expected there.
        for (int i = 0; i < delay; ++i)
            ASSERT_NEAR(out[c][static_cast<size_t>(i)], static_cast<float>(c), 1e-6) << what << ": silence first";
        for (size_t i = static_cast<size_t>(delay); i < out[c].size(); ++i)
            ASSERT_NEAR(out[c][i], reference[c][i - static_cast<size_t>(delay)], 1e-5)
                << what << ": channel " << c << " sample " << i;
    }
}

TEST(TPublicEffect, WholeBlocksPassStraightThrough)
{
    const Stereo in = testSignal(4096);
    auto [model, wrapper] = makeWrapped();
    model->latency = 4;
    const Stereo out = run(*wrapper, in, {512});
    // On the direct path only the model's own latency counts.
    EXPECT_EQ(wrapper->getLatency(512), 4);
    EXPECT_EQ(model->blocksRun, 4096 / 32);

    // The model saw the input plus the guard block, unshifted.
    for (int i = 0; i < blockSize; ++i)
        EXPECT_FLOAT_EQ(model->seen[0].data[i], in[0][static_cast<size_t>(i)] + denormalGuardBlock().data[i]);
    // Repeats the integrator over the first 101 samples without the guard block, whose small
    // contribution the tolerance absorbs.
    EXPECT_NEAR(
        out[0][100],
        [&]
        {
            float y = 0.0f;
            for (int i = 0; i <= 100; ++i)
                y = y * 0.9f + in[0][static_cast<size_t>(i)];
            return y;
        }(),
        1e-5);
}

TEST(TPublicEffect, OtherBlockSizesAreDelayedBy32)
{
    // 69632 samples, so that even the call of 50001 is followed by another.
    const Stereo in = testSignal(136 * 512);
    auto [directModel, direct] = makeWrapped();
    directModel->latency = 4;
    const Stereo reference = run(*direct, in, {512});

    std::mt19937 random(3);
    std::vector<int> randomSizes;
    for (int i = 0; i < 500; ++i)
        randomSizes.push_back(std::uniform_int_distribution<int>(1, 700)(random));

    const std::pair<const char*, std::vector<int>> runs[] = {
        {"blocks of 1", {1}},         {"blocks of 100", {100}},    {"random blocks", randomSizes},
        {"blocks of 30000", {30000}}, {"calls of 50001", {50001}}, {"512 after a stray block", {7, 512}},
    };
    for (const auto& [what, sizes] : runs)
    {
        auto [model, wrapper] = makeWrapped();
        model->latency = 4;
        const Stereo out = run(*wrapper, in, sizes);
        expectDelayed(out, reference, 32, what);
        // The latency stays at 32 + 4 even when asked for a block size of 512, because the
        // buffered path has already been taken.
        EXPECT_EQ(wrapper->getLatency(512), 36) << what;
        EXPECT_EQ(wrapper->getLatency(-1), 36) << what;
    }
}

TEST(TPublicEffect, BufferedPathBookkeeping)
{
    auto [model, wrapper] = makeWrapped();
    std::vector<float> in(100, 0.25f), out(100);
    const float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out.data(), out.data()};

    // 32 primed zeros and 100 samples make 132, enough for four blocks of 32. They yield 128
    // outputs, of which 100 are handed out.
    wrapper->process(outputs, inputs, 100);
    EXPECT_EQ(model->blocksRun, 4) << "the first block holds the primed zeros";
    EXPECT_NEAR(model->seen[0].data[5], 0.0f, 1e-9);
    EXPECT_EQ(model->seen[2].data[5], 0.25f + denormalGuardBlock().data[5]);
    EXPECT_EQ(wrapper->getLatency(100), 32);

    // 28 samples are pending now; smaller calls are served from the last block without running the model.
    wrapper->process(outputs, inputs, 10);
    wrapper->process(outputs, inputs, 10);
    EXPECT_EQ(model->blocksRun, 4);
    // Two calls of 10 left 8 outputs of the 28, too few for this one, so a fifth block has to run.
    wrapper->process(outputs, inputs, 10);
    EXPECT_EQ(model->blocksRun, 5);
}

TEST(TPublicEffect, ResetRestoresTheStateOfConstruction)
{
    const Stereo in = testSignal(2048);
    auto [freshModel, fresh] = makeWrapped();
    const Stereo reference = run(*fresh, in, {512});

    auto [model, wrapper] = makeWrapped();
    (void)run(*wrapper, testSignal(1000), {100}); // leaves samples pending in the FIFO
    wrapper->reset();
    // A reset also ends the buffering, so whole blocks go straight through again without delay.
    EXPECT_EQ(wrapper->getLatency(512), 0);
    const Stereo out = run(*wrapper, in, {512});
    expectDelayed(out, reference, 0, "after reset");

    wrapper->reset();
    const Stereo buffered = run(*wrapper, in, {100});
    expectDelayed(buffered, reference, 32, "buffered after reset");
}

TEST(TPublicEffect, WorksInPlace)
{
    const Stereo in = testSignal(5000);
    auto [m1, separate] = makeWrapped();
    const Stereo reference = run(*separate, in, {100});

    auto [m2, inPlace] = makeWrapped();
    Stereo io = in;
    for (int pos = 0; pos < 5000; pos += 100)
    {
        float* channels[2] = {io[0].data() + pos, io[1].data() + pos};
        // Inputs and outputs are the same memory, so the wrapper must read samples before it
        // writes over them.
        inPlace->process(channels, channels, 100);
    }
    EXPECT_EQ(io, reference);

    // 40000 is 1250 blocks of 32, so this is the direct path in one long call.
    Stereo long_ = testSignal(40000);
    // Must run before the in-place call, which overwrites the signal. The temporary wrapper lives
    // until the end of this statement.
    const Stereo longReference = run(*makeWrapped().wrapper, long_, {40000});
    auto [m3, longInPlace] = makeWrapped();
    float* channels[2] = {long_[0].data(), long_[1].data()};
    longInPlace->process(channels, channels, 40000);
    EXPECT_EQ(long_, longReference);
}

TEST(TPublicEffect, NonFiniteAndAbsurdInputIsReadAsSilence)
{
    auto [model, wrapper] = makeWrapped();
    Stereo in = testSignal(1024);
    // One infinity or NaN would stay in the integrator for good, as 0.9 times either is the same
    // again.
    in[0][40] = std::numeric_limits<float>::infinity();
    in[1][41] = std::numeric_limits<float>::quiet_NaN();
    // Finite, but beyond any signal: the largest float overflows the integrator for good.
    in[0][300] = std::numeric_limits<float>::max();
    in[1][301] = -1e20f;
    Stereo clean = in;
    clean[0][40] = 0.0f;
    clean[1][41] = 0.0f;
    clean[0][300] = 0.0f;
    clean[1][301] = 0.0f;
    for (const std::vector<int>& sizes : {std::vector<int>{512}, std::vector<int>{100}})
    {
        auto [m1, dirty] = makeWrapped();
        auto [m2, reference] = makeWrapped();
        // Equality is exact, so only the bad samples may be replaced, not their neighbours or the
        // other channel. The two sizes cover the direct and the buffered path.
        EXPECT_EQ(run(*dirty, in, sizes), run(*reference, clean, sizes));
    }
}

TEST(TPublicEffect, ChannelsAndSideChains)
{
    // No inputs: silent outputs.
    {
        auto [model, wrapper] = makeWrapped(0, 2);
        // Filled with 5 so that the zeros must have been written. Both channels share the vector,
        // 32 samples each.
        std::vector<float> out(64, 5.0f);
        float* outputs[2] = {out.data(), out.data() + 32};
        wrapper->process(outputs, nullptr, 32);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
        EXPECT_EQ(model->blocksRun, 0);
    }
    // One main input and two side-chain inputs; the side chains get no guard block.
    {
        auto [model, wrapper] = makeWrapped(1, 1);
        // The request is limited to two side chains.
        wrapper->setSideChainInputs(5);
        EXPECT_EQ(wrapper->getSideChainInputs(), 2);
        std::vector<float> main(32, 0.5f), key1(32, 0.25f), key2(32, -0.25f), out(32);
        const float* inputs[3] = {main.data(), key1.data(), key2.data()};
        float* outputs[1] = {out.data()};
        wrapper->process(outputs, inputs, 32);
        EXPECT_EQ(model->lastSideChainCount, 2);
        // Stops here on a wrong count, since the lines below index the records.
        ASSERT_EQ(model->seen.size(), 3u);
        EXPECT_EQ(model->seen[0].data[3], 0.5f + denormalGuardBlock().data[3]);
        EXPECT_EQ(model->seen[1].data[3], 0.25f);
        EXPECT_EQ(model->seen[2].data[3], -0.25f);
    }
}

// A model with fewer inputs than outputs leaves the extra outputs alone; after a change from stereo to mono they
// must fall silent, not repeat the last stereo block.
TEST(TPublicEffect, OutputsTheModelNoLongerWritesFallSilent)
{
    auto [model, wrapper] = makeWrapped(2, 2);
    const Stereo in = testSignal(1024);
    (void)run(*wrapper, in, {512});
    // The model now writes only the first output, so the second must be cleared by the wrapper.
    wrapper->prepare(1, 2, 48000.0f);
    const Stereo out = run(*wrapper, in, {512});
    EXPECT_TRUE(std::all_of(out[1].begin(), out[1].end(), [](float s) { return s == 0.0f; }));
}

TEST(TPublicEffect, ModelRunsWithDenormalsFlushed)
{
    auto [model, wrapper] = makeWrapped();
    (void)run(*wrapper, testSignal(64), {32});
    EXPECT_TRUE(model->sawFlushToZero);
    volatile float tiny = 1e-30f;
    EXPECT_NE(tiny * 1e-10f, 0.0f) << "the caller's mode is restored";
}

TEST(TPublicEffect, ProcessDoesNotAllocate)
{
    auto [model, wrapper] = makeWrapped();
    // The model's own recording would otherwise allocate inside the guarded calls.
    model->seen.reserve(100000);
    const Stereo in = testSignal(30000);
    Stereo out = in;
    const float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    // Created after all buffers, so only the three calls below are counted: direct, the switch to
    // buffering, and a long buffered one. run() is not used because it allocates its output.
    qor::test::AllocationGuard guard;
    wrapper->process(outputs, inputs, 512);
    wrapper->process(outputs, inputs, 100);
    wrapper->process(outputs, inputs, 30000);
    EXPECT_EQ(guard.count(), 0);
}

} // namespace
