#include "dsp/convolution/PackedImpulseResponses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{

constexpr std::array<int, builtInResponseCount> expectedLengths{
    8378, 5956, 8891,   8091,  6834,   9102,  9529,   9755,   7114,   7225,  7463,   8360,  6987,
    4677, 4377, 176401, 99831, 176401, 14314, 264600, 321087, 174597, 97020, 176400, 123480};

struct Decoded
{
    std::vector<float> left, right;
};

Decoded decode(int index)
{
    const std::uint32_t* stream = packedImpulseResponses + impulseResponseIndex[static_cast<size_t>(index)].offset;
    Decoded d;
    d.left.resize(stream[1]);
    d.right.resize(stream[1]);
    unpackSamples(d.left.data(), d.right.data(), stream);
    return d;
}

double rmsOver(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Level of the part above about 5 kHz against the part below about 1 kHz, by first differences against a running
// mean: a coarse tilt measure, enough to see the treble die sooner.
double trebleToBassDb(const std::vector<float>& x, size_t from, size_t to)
{
    double treble = 0.0, bass = 0.0;
    double smooth = 0.0;
    const double a = std::exp(-2.0 * std::numbers::pi * 1000.0 / 44100.0);
    for (size_t i = from; i < to; ++i)
    {
        smooth = (1.0 - a) * x[i] + a * smooth;
        bass += smooth * smooth;
        const double high = i > from ? x[i] - x[i - 1] : 0.0;
        treble += high * high;
    }
    return 10.0 * std::log10(treble / bass);
}

} // namespace

TEST(BuiltInResponses, IndexLaysTheStreamsBackToBack)
{
    int offset = 0;
    BitReader reader;
    std::vector<std::int32_t> samples(packedFrameSamples);
    for (int m = 0; m < builtInResponseCount; ++m)
    {
        const auto& entry = impulseResponseIndex[static_cast<size_t>(m)];
        EXPECT_EQ(entry.offset, offset) << m;
        const std::uint32_t* stream = packedImpulseResponses + entry.offset;
        EXPECT_EQ(stream[0], 2u) << m;
        ASSERT_EQ(static_cast<int>(stream[1]), expectedLengths[static_cast<size_t>(m)]) << m;

        // The stream's length is its header and its frames, two per block of 512.
        int words = 3;
        const int frames =
            2 * ((expectedLengths[static_cast<size_t>(m)] + packedFrameSamples - 1) / packedFrameSamples);
        for (int f = 0; f < frames; ++f)
            words += decodeFrame(reader, samples.data(), stream + words);
        EXPECT_EQ(entry.length, words) << m;
        offset += entry.length;
    }
    EXPECT_EQ(impulseResponseIndex[builtInResponseCount].offset, 0);
    EXPECT_EQ(impulseResponseIndex[builtInResponseCount].length, 0);
}

TEST(BuiltInResponses, SoundLikeSpaces)
{
    for (int m = 0; m < builtInResponseCount; ++m)
    {
        const auto d = decode(m);
        const size_t n = d.left.size();
        for (const auto* channel : {&d.left, &d.right})
        {
            double peak = 0.0, energy = 0.0;
            for (float v : *channel)
            {
                peak = std::max(peak, static_cast<double>(std::abs(v)));
                energy += static_cast<double>(v) * v;
            }
            // Full wet sits near the dry level, with headroom.
            EXPECT_GE(peak, 0.31) << m;
            EXPECT_LE(peak, 0.5) << m;
            EXPECT_GE(std::sqrt(energy), 3.0) << m;
            EXPECT_LE(std::sqrt(energy), 5.0) << m;
            // A faded end.
            EXPECT_LT(std::abs(channel->back()), 1e-5) << m;
        }

        // The loudest 10 ms against the stretch just before the fade: the tail has come down by about 60 dB.
        const size_t window = 441;
        double loudest = 0.0;
        for (size_t i = 0; i + window < n / 4; i += window / 2)
            loudest = std::max(loudest, rmsOver(d.left, i, i + window));
        const double late = rmsOver(d.left, n * 85 / 100, n * 90 / 100);
        EXPECT_LT(20.0 * std::log10(late / loudest), -40.0) << m;

        // The channels are decorrelated.
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            lr += static_cast<double>(d.left[i]) * d.right[i];
            ll += static_cast<double>(d.left[i]) * d.left[i];
            rr += static_cast<double>(d.right[i]) * d.right[i];
        }
        EXPECT_LT(std::abs(lr) / std::sqrt(ll * rr), 0.35) << m;

        // The treble dies sooner than the bass.
        EXPECT_LT(trebleToBassDb(d.left, n / 2, n * 3 / 4), trebleToBassDb(d.left, n / 20, n / 5) - 6.0) << m;
    }
}

TEST(BuiltInResponses, AreDifferentFromEachOther)
{
    // The first 4000 samples of any two responses of similar length are not alike.
    std::vector<Decoded> all;
    for (int m = 0; m < builtInResponseCount; ++m)
        all.push_back(decode(m));
    for (int a = 0; a < builtInResponseCount; ++a)
        for (int b = a + 1; b < builtInResponseCount; ++b)
        {
            double ab = 0.0, aa = 0.0, bb = 0.0;
            for (size_t i = 0; i < 4000; ++i)
            {
                ab += static_cast<double>(all[static_cast<size_t>(a)].left[i]) * all[static_cast<size_t>(b)].left[i];
                aa += static_cast<double>(all[static_cast<size_t>(a)].left[i]) * all[static_cast<size_t>(a)].left[i];
                bb += static_cast<double>(all[static_cast<size_t>(b)].left[i]) * all[static_cast<size_t>(b)].left[i];
            }
            EXPECT_LT(std::abs(ab) / std::sqrt(aa * bb), 0.5) << a << " and " << b;
        }
}
