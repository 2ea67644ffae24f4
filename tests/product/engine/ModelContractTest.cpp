/*
 * Builds each model listed by effectModelIds() through the factory and compares its description,
 * conversions, audio, meters and allocation count with what is expected. Host owns the buffers and
 * the noise and drives a model one block at a time, while randomise moves its rows between runs.
 * Tests that compare two models of one id rely on equal seeds and equal call order, so that any
 * difference comes from the one call under test. Where a test prepares a model, it does so before
 * the first block, with the channel counts its buffers are sized for.
 */
#include "dsp/effect/ParameterDescriptor.h"
#include "product/engine/EffectFactory.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

// Every model that the factory makes keeps the same contract with its host: the registry's description, a
// convert-only call that changes nothing, finite audio and meters in every state a host can put it in, and block
// steps that never allocate. A model joins these tests by being registered.

namespace
{

struct Registered
{
    int id;
    int rows;
    int kind;
    bool flag;
    // The latency at each position of the "Oversampling" row; one value when it does not depend on it.
    std::vector<int> latency;
};

// An id that the factory lists needs an entry here, or the first test stops at it. For 406 the
// latencies {0, 3, 4} mean that Oversampling at 0, 1 and 2 must report 0, 3 and 4.
const Registered registry[] = {
    {329, 11, 6, false, {4}},       {404, 21, 6, false, {0, 3}},    {405, 12, 6, false, {0, 3}},
    {406, 23, 6, false, {0, 3, 4}}, {407, 20, 1, false, {0, 4}},    {408, 24, 6, false, {0, 6}},
    {409, 6, 6, false, {0}},        {410, 19, 6, false, {0, 3}},    {411, 20, 6, false, {0}},
    {412, 39, 6, true, {0}},        {413, 19, 6, false, {0, 3, 4}}, {414, 44, 1, true, {0}},
    {415, 73, 6, false, {0, 3, 4}}, {418, 78, 1, true, {0}},        {419, 26, 6, false, {0, 3}},
    {420, 45, 6, false, {4}},       {421, 20, 6, false, {0, 3, 4}},
};

// Null for an id without an entry, so callers check before they dereference. The pointer leads
// into the static table and stays valid.
const Registered* expectationFor(int id)
{
    for (const Registered& r : registry)
        if (r.id == id)
            return &r;
    return nullptr;
}

// Finds the row by its text, so that no test holds a row number; -1 when the model has no such
// row.
int oversamplingRow(TEffect& model)
{
    EffectInfo info;
    model.describe(info);
    for (int i = 0; i < info.parameterCount; ++i)
        if (std::string_view(info.parameters[i].name) == "Oversampling")
            return i;
    return -1;
}

int rowCount(TEffect& model)
{
    EffectInfo info;
    model.describe(info);
    return info.parameterCount;
}

// A host's view of one model: its inputs (main then side chains) filled with noise, its outputs checked.
class Host
{
public:
    // Keeps a reference, so the effect must outlive the host. It does not call prepare: the caller
    // prepares the model for the same channel count, or leaves it as constructed. Hosts made with
    // the same seed and channel counts produce the same noise.
    Host(TEffect& effect, int mainChannels, int sideChainCount, unsigned seed = 7)
        : model(effect)
        , channels(mainChannels)
        , sideChains(sideChainCount)
        , inputs(static_cast<size_t>(mainChannels + sideChainCount))
        , outputs(static_cast<size_t>(mainChannels))
        , random(seed)
    {
    }

    // Runs blocks of loud noise; false at the first output sample or meter that is not finite.
    bool runFinite(int blocks)
    {
        // Outputs are checked after every block, so a value that goes non-finite and recovers
        // later is still caught. The meters are read once, after the last block.
        for (int b = 0; b < blocks; ++b)
        {
            step();
            for (const BlockBuffer& out : outputs)
                for (float s : out.data)
                    if (!std::isfinite(s))
                        return false;
        }
        return metersFinite();
    }

    bool metersFinite()
    {
        for (int index = 0; index < 12; ++index)
            if (!std::isfinite(model.getMeter(index)) || !std::isfinite(model.getMeterByKind(3, 0, index)))
                return false;
        // Gain reduction and meter 0 are read after the tick, so that the readings are also
        // checked once tickMeters has run.
        model.tickMeters(250);
        return std::isfinite(model.getGainReduction()) && std::isfinite(model.getMeter(0));
    }

    void step()
    {
        std::uniform_real_distribution<float> noise(-0.9f, 0.9f);
        // All inputs draw from one generator, main channels first. The number of side chains
        // therefore changes the noise that the main channels get from the second block on.
        for (BlockBuffer& in : inputs)
            for (float& s : in.data)
                s = noise(random);
        model.process(outputs.data(), inputs.data(), sideChains);
    }

    // The next step writes into these same buffers, so compare them before stepping again.
    const std::vector<BlockBuffer>& lastOutputs() const { return outputs; }

private:
    TEffect& model;
    int channels;
    int sideChains;
    std::vector<BlockBuffer> inputs;
    std::vector<BlockBuffer> outputs;
    // Runs on from block to block and across calls of runFinite, so a second run does not repeat
    // the noise of the first.
    std::mt19937 random;
};

// Draws one position per row in row order and applies it. Equal generators give two models of one
// id the same settings; a further call with the same generator gives new ones.
void randomise(TEffect& model, std::mt19937& random)
{
    std::uniform_real_distribution<float> position(0.0f, 1.0f);
    const int count = rowCount(model);
    // The Oversampling row is moved too, so the latency can change between two runs of one model.
    for (int i = 0; i < count; ++i)
        model.setParameterNormalised(i, false, position(random));
}

TEST(ModelContract, EveryRegisteredIdIsDescribedAsTheRegistrySays)
{
    const std::vector<int> ids = effectModelIds();
    // Without this an empty list would pass, since the loop would check nothing.
    ASSERT_FALSE(ids.empty());
    for (int id : ids)
    {
        SCOPED_TRACE(id);
        const Registered* expected = expectationFor(id);
        ASSERT_NE(expected, nullptr) << "an id outside the registry has a model";
        auto model = createEffectModel(id);
        ASSERT_NE(model, nullptr);
        EffectInfo info;
        model->describe(info);
        EXPECT_EQ(info.parameterCount, expected->rows);
        EXPECT_EQ(info.kind, expected->kind);
        EXPECT_EQ(info.flag, expected->flag);
        // Compares addresses, not contents: describe must hand out the very table that
        // effectParameterTable returns, and an equal copy fails.
        EXPECT_EQ(info.parameters, effectParameterTable(id).data());
        EXPECT_EQ(effectParameterTable(id).size(), static_cast<size_t>(expected->rows));

        const int oversampling = oversamplingRow(*model);
        // A single latency is checked on the model as constructed, and no Oversampling row is
        // required of it.
        if (expected->latency.size() == 1)
        {
            EXPECT_EQ(info.latency, expected->latency[0]);
            continue;
        }
        ASSERT_GE(oversampling, 0) << "the latency follows an \"Oversampling\" row";
        for (size_t position = 0; position < expected->latency.size(); ++position)
        {
            // setParameter takes the plain value, here the position itself: 0, 1, 2. The model is
            // then described again, because info still holds the latency from before the change.
            model->setParameter(oversampling, false, static_cast<float>(position));
            EffectInfo at;
            model->describe(at);
            EXPECT_EQ(at.latency, expected->latency[position]) << "oversampling " << position;
        }
    }
}

TEST(ModelContract, IdsOutsideTheRegistryHaveNoModel)
{
    // Besides plainly foreign ids, these are neighbours of registered ones: 328 before 329, 403
    // before 404, 416 and 417 in the gap between 415 and 418, and 422 after 421.
    for (int id : {0, -1, 328, 403, 416, 417, 422, 1000})
    {
        EXPECT_EQ(createEffectModel(id), nullptr) << id;
        EXPECT_TRUE(effectParameterTable(id).empty()) << id;
    }
}

TEST(ModelContract, ConvertOnlyReturnsTheConversionAndChangesNothing)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> position(0.0f, 1.0f);
    for (int id : effectModelIds())
    {
        SCOPED_TRACE(id);
        // Only the first model receives the convert-only calls. If one of them altered any state
        // that matters, its latency, audio or meters would part from those of its twin.
        auto touched = createEffectModel(id);
        auto untouched = createEffectModel(id);
        const std::span<const ParameterDescriptor> rows = effectParameterTable(id);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        {
            const ParameterDescriptor& row = rows[static_cast<size_t>(i)];
            const float x = position(random);
            // The flag true asks for the conversion alone: a position goes in and the plain value
            // comes back. The loop below goes the other way, with one value under the range, one
            // over it and this same one inside.
            EXPECT_FLOAT_EQ(touched->setParameterNormalised(i, true, x), normalisedToValue(row, x)) << "row " << i;
            // Beyond the range: the answer is the clamped value's position.
            for (float plain : {row.min - 1000.0f, row.max + 1000.0f, normalisedToValue(row, x)})
            {
                float clamped = plain;
                const float expected = valueToNormalised(row, clamped);
                EXPECT_FLOAT_EQ(touched->setParameter(i, true, plain), expected) << "row " << i;
            }
        }

        EffectInfo a, b;
        touched->describe(a);
        untouched->describe(b);
        EXPECT_EQ(a.latency, b.latency);

        // Both hosts use the default seed, so the two models hear identical input.
        Host first(*touched, 2, 0), second(*untouched, 2, 0);
        for (int block = 0; block < 64; ++block)
        {
            first.step();
            second.step();
            // Compares bits, so even 0.0 against -0.0 counts as a difference. The length covers
            // both channels, which lie side by side in the vector, and must follow the channel
            // count given to the hosts.
            ASSERT_EQ(std::memcmp(first.lastOutputs().data(), second.lastOutputs().data(), 2 * sizeof(BlockBuffer)), 0)
                << "block " << block;
        }
        for (int index = 0; index < 12; ++index)
            EXPECT_EQ(touched->getMeter(index), untouched->getMeter(index)) << "meter " << index;
    }
}

TEST(ModelContract, AudioAndMetersStayFiniteInEveryState)
{
    const float rates[] = {11025.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
    for (int id : effectModelIds())
    {
        SCOPED_TRACE(id);
        {
            // This model is never prepared, and its meters are read before it has processed any
            // block.
            auto fresh = createEffectModel(id);
            Host host(*fresh, 2, 0);
            EXPECT_TRUE(host.metersFinite()) << "straight from the constructor";
            EXPECT_TRUE(host.runFinite(16)) << "straight from the constructor";
        }
        // Six rates, two channel counts and three side-chain counts make 36 combinations for each
        // model.
        for (float rate : rates)
            for (int channels : {1, 2})
                for (int sideChains : {0, 1, 2})
                {
                    SCOPED_TRACE(testing::Message()
                                 << rate << " Hz, " << channels << " channels, " << sideChains << " side chains");
                    auto model = createEffectModel(id);
                    model->prepare(channels, channels, rate);
                    Host host(*model, channels, sideChains);
                    EXPECT_TRUE(host.runFinite(8));
                    model->reset();
                    EXPECT_TRUE(host.runFinite(8)) << "after a reset";

                    const int count = rowCount(*model);
                    for (int i = 0; i < count; ++i)
                        for (float end : {0.0f, 1.0f})
                        {
                            // A new model for each end of each row leaves the other rows at their
                            // defaults, so a failure points to one row. A model with 39 rows is
                            // built 78 times here per combination.
                            auto single = createEffectModel(id);
                            single->prepare(channels, channels, rate);
                            single->setParameterNormalised(i, false, end);
                            Host at(*single, channels, sideChains);
                            EXPECT_TRUE(at.runFinite(8)) << "row " << i << " at " << end;
                        }

                    std::mt19937 random(11);
                    // The trials share one model without a reset between them, so new settings
                    // meet the state left by the previous ones.
                    for (int trial = 0; trial < 3; ++trial)
                    {
                        randomise(*model, random);
                        EXPECT_TRUE(host.runFinite(24)) << "random settings " << trial;
                    }
                }
    }
}

// The models that keep the output count apart from the input count.
constexpr int modelsWithOutputCount[] = {329, 409, 412, 414, 415, 418};

TEST(ModelContract, MonoToStereoAndStereoToMonoTouchOnlyTheirChannels)
{
    constexpr float untouched = 12345.0f;
    for (int id : effectModelIds())
    {
        // Other models are skipped, as this test prepares different input and output counts.
        if (std::find(std::begin(modelsWithOutputCount), std::end(modelsWithOutputCount), id) ==
            std::end(modelsWithOutputCount))
            continue;
        SCOPED_TRACE(id);
        for (const auto& [ins, outs] : {std::pair{1, 2}, std::pair{2, 1}})
        {
            SCOPED_TRACE(testing::Message() << ins << " in, " << outs << " out");
            auto model = createEffectModel(id);
            model->prepare(ins, outs, 44100.0f);
            std::mt19937 random(13);
            randomise(*model, random);
            std::uniform_real_distribution<float> noise(-0.9f, 0.9f);
            // One spare record after each array: a model that reaches past its channels writes or reads it.
            std::vector<BlockBuffer> inputs(static_cast<size_t>(ins) + 1), outputs(static_cast<size_t>(outs) + 1);
            // With 1 in and 2 out, inputs[1] holds NaN and outputs[2] the marker. A NaN mixed into
            // the sound spreads to the outputs, where the isfinite check finds it.
            for (float& s : inputs.back().data)
                s = std::numeric_limits<float>::quiet_NaN();
            for (int block = 0; block < 64; ++block)
            {
                for (int c = 0; c < ins; ++c)
                    for (float& s : inputs[static_cast<size_t>(c)].data)
                        s = noise(random);
                // Set again before each block, so the failing block is the one that wrote here.
                // The marker is a whole number that a float holds exactly, so the comparison can
                // be exact.
                std::fill(std::begin(outputs.back().data), std::end(outputs.back().data), untouched);
                model->process(outputs.data(), inputs.data(), 0);
                for (float s : outputs.back().data)
                    ASSERT_EQ(s, untouched) << "block " << block;
                for (int c = 0; c < outs; ++c)
                    for (float s : outputs[static_cast<size_t>(c)].data)
                        ASSERT_TRUE(std::isfinite(s)) << "block " << block << ", output " << c;
            }
        }
    }
}

TEST(ModelContract, TempiOutsideTheRangeAreIgnoredAndExtremeOnesStayFinite)
{
    for (int id : effectModelIds())
    {
        SCOPED_TRACE(id);
        for (float bpm :
             {0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        {
            auto told = createEffectModel(id);
            auto untold = createEffectModel(id);
            std::mt19937 a(17), b(17);
            // Equal seeds give both models the same settings, which leaves the setTempo call as
            // their only difference.
            randomise(*told, a);
            randomise(*untold, b);
            told->setTempo(bpm);
            Host first(*told, 2, 0), second(*untold, 2, 0);
            for (int block = 0; block < 64; ++block)
            {
                first.step();
                second.step();
                ASSERT_EQ(std::memcmp(first.lastOutputs().data(), second.lastOutputs().data(), 2 * sizeof(BlockBuffer)),
                          0)
                    << bpm << " bpm, block " << block;
            }
        }
        for (float bpm : {20.0f, 999.0f})
            for (float rate : {11025.0f, 192000.0f})
            {
                // One model goes through all four trials and keeps its state, while each trial's
                // new host starts the same noise again.
                auto model = createEffectModel(id);
                model->prepare(2, 2, rate);
                std::mt19937 random(19);
                for (int trial = 0; trial < 4; ++trial)
                {
                    randomise(*model, random);
                    model->setTempo(bpm);
                    Host host(*model, 2, 0);
                    EXPECT_TRUE(host.runFinite(48)) << bpm << " bpm at " << rate << " Hz";
                }
            }
    }
}

TEST(ModelContract, BlockStepsAllocateNothingAlsoWhileGliding)
{
    for (int id : effectModelIds())
    {
        SCOPED_TRACE(id);
        for (int sideChains : {0, 2})
        {
            auto model = createEffectModel(id);
            model->prepare(2, 2, 48000.0f);
            Host host(*model, 2, sideChains);
            host.step(); // starts every glide, so that the changes below glide
            std::mt19937 random(5);
            for (int trial = 0; trial < 4; ++trial)
            {
                randomise(*model, random);
                // Trial 2 runs inactive and trial 3 active again, so the steps after both switches
                // are counted.
                model->setActive(trial == 2 ? 0 : 1);
                // Armed only after the settings are applied, so allocations made by applying them
                // do not count. Host sizes its buffers in its constructor, so its own step adds
                // nothing to the count.
                qor::test::AllocationGuard guard;
                for (int block = 0; block < 32; ++block)
                    host.step();
                EXPECT_EQ(guard.count(), 0) << "settings " << trial;
            }
        }
    }
}

} // namespace
