#include "dsp/block/SharedNoise.h"
#include "dsp/effect/TPublicEffect.h"
#include "product/engine/EffectFactory.h"
#include "product/engine/QorPlixDSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Pins the sound bit for bit. Every model of the factory, and the mastering processor behind its host wrapper, plays
// a seeded programme with its rows moved at random between blocks; a digest of every output sample and of every
// meter reading must equal the one recorded. The build keeps -ffp-contract=off, so a change that keeps the
// arithmetic keeps the bits, and any other change, however small, shows here.
//
// A change that is meant to change the sound records the digests again, in a commit of its own that changes
// nothing else:
//
//     QOR_RECORD_SOUND_DIGESTS=tests/product/engine/SoundDigests.inc build/release/bin/qor_engine_tests
//         --gtest_filter='SoundDigest.Records*'    (one command line, from the top of the tree)
//
// then rebuild and run the test as usual.
namespace
{

struct DigestCase
{
    int id;
    int channels;
    int sideChains;
    int rate;
    int oversampling; // position of the "Oversampling" row; 0 for a model without one
    int hostBlock;    // 0: the model's own 32-sample blocks; else a host wrapper cutting blocks of this length
    std::uint64_t audio;
    std::uint64_t meters;
};

const DigestCase recorded[] = {
#include "product/engine/SoundDigests.inc"
};

constexpr int modelBlocks = 160;
constexpr int randomiseEvery = 8;
constexpr int tickEvery = 16;
// Blocks in which the model is inactive, so that the bypass path plays too.
constexpr int inactiveFrom = 96;
constexpr int inactiveTo = 112;
// Meter indices read after each block: past every model's last read-out, and one below the first.
constexpr int firstMeter = -1;
constexpr int lastMeter = 99;
// The host wrapper's block, not a whole number of model blocks, so that its buffering plays.
constexpr int wrapperBlock = 100;

// 64-bit FNV-1a over the bit patterns of the values.
class Digest
{
public:
    void add(float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            state ^= (bits >> (8 * b)) & 0xffu;
            state *= 0x100000001b3ull;
        }
    }

    [[nodiscard]] std::uint64_t value() const { return state; }

private:
    std::uint64_t state = 0xcbf29ce484222325ull;
};

// Noise and a gliding tone whose level steps between -50 and 0 dBFS, so that every detector rises and falls.
class Programme
{
public:
    explicit Programme(int channelCount) : channels(channelCount) {}

    float next(int channel, int sample)
    {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        if (sample % 1024 == 0 && channel == 0)
            level = std::pow(10.0f, -2.5f * static_cast<float>((sample / 1024 * 7) % 11) / 10.0f);
        if (channel == 0)
            phase = std::fmod(phase + 0.0021f + 0.00003f * static_cast<float>(sample % 4096) / 4096.0f, 1.0f);
        const float tone = std::sin(6.2831853f * phase + 0.7f * static_cast<float>(channel));
        // The second channel runs quieter, so that mid and side differ.
        return level * (0.6f * tone + 0.4f * noise) * (channel == 1 && channels == 2 ? 0.8f : 1.0f);
    }

private:
    int channels;
    std::uint32_t state = 11;
    float level = 1.0f;
    float phase = 0.0f;
};

int oversamplingPositions(int id, int& row)
{
    const auto table = effectParameterTable(id);
    for (size_t i = 0; i < table.size(); ++i)
        if (std::string_view(table[i].name) == "Oversampling")
        {
            row = static_cast<int>(i);
            return static_cast<int>(table[i].max - table[i].min) + 1;
        }
    row = -1;
    return 1;
}

// Normalised positions from a portable generator: std::mt19937 gives the same sequence everywhere.
float position(std::mt19937& random)
{
    return static_cast<float>(random() >> 8) / 16777216.0f;
}

// The first change sets every row; each later one a third of them in turn, since a few rows (a space's impulse
// response) take milliseconds to apply.
void randomiseRows(TEffect& model, int rows, int oversamplingRow, int change, std::mt19937& random)
{
    for (int i = 0; i < rows; ++i)
    {
        const float x = position(random);
        if (i != oversamplingRow && (change == 0 || (i + change) % 3 == 0))
            model.setParameterNormalised(i, false, x);
    }
}

void readMeters(TEffect& model, Digest& digest)
{
    for (int index = firstMeter; index <= lastMeter; ++index)
        digest.add(model.getMeter(index));
    for (int index = 0; index < 12; ++index)
        digest.add(model.getMeterByKind(3, 0, index));
    digest.add(model.getGainReduction());
}

DigestCase playModel(DigestCase c)
{
    sharedNoise::reseed();
    auto model = createEffectModel(c.id);
    const int rows = static_cast<int>(effectParameterTable(c.id).size());
    int oversamplingRow = -1;
    oversamplingPositions(c.id, oversamplingRow);
    model->prepare(c.channels, c.channels, static_cast<float>(c.rate));
    if (oversamplingRow >= 0)
        model->setParameter(oversamplingRow, false, static_cast<float>(c.oversampling));

    std::mt19937 random(static_cast<unsigned>(c.id * 1000 + c.channels * 100 + c.sideChains * 10 + c.oversampling));
    Programme programme(c.channels);
    std::vector<BlockBuffer> inputs(static_cast<size_t>(c.channels + c.sideChains));
    std::vector<BlockBuffer> outputs(static_cast<size_t>(c.channels));
    Digest audio, meters;
    for (int block = 0; block < modelBlocks; ++block)
    {
        if (block % randomiseEvery == 0)
            randomiseRows(*model, rows, oversamplingRow, block / randomiseEvery, random);
        if (block == inactiveFrom || block == inactiveTo)
            model->setActive(block == inactiveFrom ? 0 : 1);
        if (block % tickEvery == tickEvery - 1)
            model->tickMeters(20);
        for (int i = 0; i < blockSize; ++i)
            for (size_t ch = 0; ch < inputs.size(); ++ch)
                inputs[ch].data[i] = programme.next(static_cast<int>(ch), block * blockSize + i);
        model->process(outputs.data(), inputs.data(), c.sideChains);
        for (const BlockBuffer& out : outputs)
            for (float s : out.data)
                audio.add(s);
        readMeters(*model, meters);
    }
    c.audio = audio.value();
    c.meters = meters.value();
    return c;
}

DigestCase playWrapped(DigestCase c)
{
    sharedNoise::reseed();
    TPublicEffect processor(createEffectModel(c.id));
    TEffect& model = processor.getEffect();
    const int rows = static_cast<int>(effectParameterTable(c.id).size());
    processor.prepare(c.channels, c.channels, static_cast<float>(c.rate));
    processor.setSideChainInputs(c.sideChains);

    std::mt19937 random(static_cast<unsigned>(c.id + c.channels * 10 + c.sideChains));
    Programme programme(c.channels);
    const int total = c.channels + c.sideChains;
    std::vector<std::vector<float>> in(static_cast<size_t>(total),
                                       std::vector<float>(static_cast<size_t>(c.hostBlock)));
    std::vector<std::vector<float>> out(static_cast<size_t>(c.channels),
                                        std::vector<float>(static_cast<size_t>(c.hostBlock)));
    std::vector<const float*> inPointers;
    std::vector<float*> outPointers;
    for (auto& channel : in)
        inPointers.push_back(channel.data());
    for (auto& channel : out)
        outPointers.push_back(channel.data());

    const int hostBlocks = modelBlocks * blockSize / c.hostBlock;
    Digest audio, meters;
    for (int block = 0; block < hostBlocks; ++block)
    {
        if (block % randomiseEvery == 0)
            randomiseRows(model, rows, -1, block / randomiseEvery, random);
        for (int i = 0; i < c.hostBlock; ++i)
            for (int ch = 0; ch < total; ++ch)
                in[static_cast<size_t>(ch)][static_cast<size_t>(i)] = programme.next(ch, block * c.hostBlock + i);
        processor.process(outPointers.data(), inPointers.data(), c.hostBlock);
        for (const auto& channel : out)
            for (float s : channel)
                audio.add(s);
        for (int index = firstMeter; index <= lastMeter; ++index)
            meters.add(processor.getMeter(index));
    }
    c.audio = audio.value();
    c.meters = meters.value();
    return c;
}

std::vector<DigestCase> everyCase()
{
    std::vector<DigestCase> cases;
    for (int id : effectModelIds())
    {
        int row = -1;
        const int positions = oversamplingPositions(id, row);
        for (int rate : {44100, 96000})
            for (int channels : {1, 2})
                for (int sideChains : {0, channels})
                    for (int os = 0; os < positions; ++os)
                        cases.push_back({id, channels, sideChains, rate, os, 0, 0, 0});
    }
    for (int rate : {44100, 96000})
        for (int channels : {1, 2})
            cases.push_back({QorPlixDSP::effectId, channels, 0, rate, 0, wrapperBlock, 0, 0});
    return cases;
}

DigestCase play(const DigestCase& c)
{
    return c.hostBlock == 0 ? playModel(c) : playWrapped(c);
}

bool sameCase(const DigestCase& a, const DigestCase& b)
{
    return a.id == b.id && a.channels == b.channels && a.sideChains == b.sideChains && a.rate == b.rate &&
           a.oversampling == b.oversampling && a.hostBlock == b.hostBlock;
}

std::vector<DigestCase> recordedFor(int id)
{
    std::vector<DigestCase> cases;
    std::copy_if(std::begin(recorded), std::end(recorded), std::back_inserter(cases),
                 [id](const DigestCase& c) { return c.id == id; });
    return cases;
}

TEST(SoundDigest, TheRecordedTableHoldsEveryCase)
{
    const std::vector<DigestCase> cases = everyCase();
    ASSERT_EQ(cases.size(), std::size(recorded)) << "the cases changed: record the digests again";
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_TRUE(sameCase(cases[k], recorded[k])) << "case " << k << ": record the digests again";
}

class SoundDigestOfModel : public testing::TestWithParam<int>
{
};

TEST_P(SoundDigestOfModel, PlaysTheRecordedProgrammeBitForBit)
{
    const std::vector<DigestCase> expected = recordedFor(GetParam());
    ASSERT_FALSE(expected.empty()) << "no digests recorded for this model";
    for (const DigestCase& c : expected)
    {
        const DigestCase played = play(c);
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.sideChains << " side chains, " << c.rate
                                        << " Hz, oversampling " << c.oversampling << ", host block " << c.hostBlock);
        EXPECT_EQ(played.audio, c.audio) << "audio";
        EXPECT_EQ(played.meters, c.meters) << "meters";
    }
}

// One test per model, so that they run side by side and a failure names its model.
INSTANTIATE_TEST_SUITE_P(EveryModel, SoundDigestOfModel, testing::ValuesIn(effectModelIds()),
                         [](const testing::TestParamInfo<int>& model) { return std::to_string(model.param); });

// Writes the table when QOR_RECORD_SOUND_DIGESTS names a file; does nothing otherwise.
TEST(SoundDigest, RecordsTheTableOnRequest)
{
    const char* path = std::getenv("QOR_RECORD_SOUND_DIGESTS");
    if (path == nullptr)
        GTEST_SKIP() << "set QOR_RECORD_SOUND_DIGESTS to a file to record the digests";
    std::ofstream file(path);
    file << "// Generated by SoundDigestTest (QOR_RECORD_SOUND_DIGESTS); record again, never edit.\n"
            "// id, channels, side chains, rate, oversampling, host block, audio, meters\n";
    const std::vector<DigestCase> cases = everyCase();
    for (const DigestCase& c : cases)
    {
        const DigestCase played = play(c);
        file << "{" << played.id << ", " << played.channels << ", " << played.sideChains << ", " << played.rate << ", "
             << played.oversampling << ", " << played.hostBlock << ", 0x" << std::hex << played.audio << "ull, 0x"
             << played.meters << "ull}," << std::dec << "\n";
    }
    ASSERT_TRUE(file.good()) << path;
    std::cout << "recorded " << cases.size() << " digests in " << path << "\n";
}

} // namespace
