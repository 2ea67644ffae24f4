#include "dsp/convolution/PackedImpulseResponses.h"
#include "dsp/convolution/PackedResponseEncoder.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// A frame written bit by bit in stream order, independent of the encoder.
struct HandFrame
{
    std::string bits;

    void field(std::uint32_t value, int n)
    {
        for (int i = 0; i < n; ++i)
            bits += ((value >> i) & 1u) != 0 ? '1' : '0';
    }
    void code(const char* prefix) { bits += prefix; }

    std::vector<std::uint32_t> words() const
    {
        std::vector<std::uint32_t> out((bits.size() + 31) / 32, 0u);
        for (size_t i = 0; i < bits.size(); ++i)
            if (bits[i] == '1')
                out[i / 32] |= 1u << (i % 32);
        out[0] |= static_cast<std::uint32_t>(out.size() - 1); // the length field comes first
        return out;
    }
};

// A frame of 512 equal samples: each sample is the previous one plus a zero residual.
std::vector<std::uint32_t> constantFrame(std::int32_t value)
{
    HandFrame frame;
    frame.field(0, 9);
    frame.field(48, 6);
    frame.field(63, 7);
    for (int k = 0; k < 3; ++k)
        frame.field(static_cast<std::uint32_t>(value) & 0xffffffu, 24);
    for (int group = 0; group < 16; ++group)
    {
        frame.field(0, 5);
        for (int i = 0; i < 32; ++i)
            frame.code("10");
    }
    return frame.words();
}

} // namespace

TEST(PackedImpulseResponses, DecodesHandAssembledSumAndDifferenceFrames)
{
    // Per block the sum frame A comes first, then the difference frame D: left = (A + 2D) >> 1, right = (A - 2D) >> 1.
    const int n = 520;
    std::vector<std::uint32_t> stream{2, n, 0};
    for (std::int32_t value : {100, -7, 40, 3})
    {
        const auto words = constantFrame(value);
        stream.insert(stream.end(), words.begin(), words.end());
    }
    stream.push_back(0);

    std::vector<float> left(n), right(n);
    unpackSamples(left.data(), right.data(), stream.data());
    for (int i = 0; i < n; ++i)
    {
        const bool first = i < 512;
        ASSERT_EQ(left[static_cast<size_t>(i)], static_cast<float>(first ? 43 : 23) / 2097152.0f) << i;
        ASSERT_EQ(right[static_cast<size_t>(i)], static_cast<float>(first ? 57 : 17) / 2097152.0f) << i;
    }
}

TEST(PackedImpulseResponses, DecodesAHandAssembledFrame)
{
    HandFrame frame;
    frame.field(0, 9);         // length, set by words()
    frame.field(48, 6);        // weight of s[k-1]: -16, so each sample is its residual plus the previous sample
    frame.field(63, 7);        // weight of s[k-2]: 0 (and of s[k-3]: 0)
    frame.field(0xfffffb, 24); // -5
    frame.field(3, 24);
    frame.field(1000, 24);

    // Group 0, width 3: three discarded residuals, then 13 (high 1, low 5) and -9 (high -2, low 7).
    frame.field(3, 5);
    for (int i = 0; i < 3; ++i)
    {
        frame.code("10");
        frame.field(0, 3);
    }
    frame.code("110");
    frame.field(5, 3);
    frame.code("001");
    frame.field(7, 3);
    for (int i = 5; i < 32; ++i)
    {
        frame.code("10");
        frame.field(0, 3);
    }
    // Groups 1 to 15, width 0: only prefixes; group 15 starts with 7 and -8.
    for (int group = 1; group < 16; ++group)
    {
        frame.field(0, 5);
        for (int i = 0; i < 32; ++i)
        {
            if (group == 15 && i == 0)
                frame.code("11111111");
            else if (group == 15 && i == 1)
                frame.code("00000000");
            else if (group == 7 && i == 9)
                frame.code("0000001"); // -6
            else
                frame.code("10");
        }
    }

    const int n = 500; // the frame is decoded whole, only 500 samples written
    std::vector<std::uint32_t> stream{1, n, 0};
    const auto words = frame.words();
    stream.insert(stream.end(), words.begin(), words.end());
    stream.push_back(0); // the reader looks one word ahead

    std::vector<float> left(n + 1, 99.0f), right(n + 1, 99.0f);
    unpackSamples(left.data(), right.data(), stream.data());

    std::vector<int> expected(512);
    expected[0] = -5;
    expected[1] = 3;
    expected[2] = 1000;
    expected[3] = 1013;
    for (int k = 4; k < 512; ++k)
        expected[static_cast<size_t>(k)] = 1004;
    for (int k = 7 * 32 + 9; k < 512; ++k)
        expected[static_cast<size_t>(k)] -= 6;
    for (int k = 15 * 32; k < 512; ++k)
        expected[static_cast<size_t>(k)] += 7;
    for (int k = 15 * 32 + 1; k < 512; ++k)
        expected[static_cast<size_t>(k)] -= 8;

    for (int k = 0; k < n; ++k)
    {
        ASSERT_EQ(left[static_cast<size_t>(k)], static_cast<float>(expected[static_cast<size_t>(k)]) / 2097152.0f) << k;
        ASSERT_EQ(right[static_cast<size_t>(k)], left[static_cast<size_t>(k)]) << k;
    }
    EXPECT_EQ(left[n], 99.0f);
    EXPECT_EQ(right[n], 99.0f);

    BitReader reader;
    std::vector<std::int32_t> samples(512);
    EXPECT_EQ(decodeFrame(reader, samples.data(), stream.data() + 3), static_cast<int>(words.size()));
}

TEST(PackedImpulseResponses, StereoRoundTripKeepsTheQuantisedSamples)
{
    // Decaying noise with a silent stretch (width 0 groups) and a loud spike (wide groups), not a whole number of
    // frames long.
    const int n = 1500;
    auto left = qor::test::noise(n, 0.5, 1);
    auto right = qor::test::noise(n, 0.5, 2);
    for (int i = 0; i < n; ++i)
    {
        const float envelope = std::exp(-static_cast<float>(i) / 400.0f);
        left[static_cast<size_t>(i)] *= envelope;
        right[static_cast<size_t>(i)] *= envelope;
    }
    for (int i = 600; i < 700; ++i)
        left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = 0.0f;
    left[800] = 1.9f;
    right[800] = -1.9f;

    auto stream = packStereoResponse(left, right);
    stream.push_back(0);
    ASSERT_EQ(stream[0], 2u);
    ASSERT_EQ(stream[1], static_cast<std::uint32_t>(n));

    std::vector<float> decodedLeft(n), decodedRight(n);
    unpackSamples(decodedLeft.data(), decodedRight.data(), stream.data());
    const float step = 1.0f / 2097152.0f;
    for (int i = 0; i < n; ++i)
    {
        ASSERT_NEAR(decodedLeft[static_cast<size_t>(i)], left[static_cast<size_t>(i)], 0.5f * step) << i;
        // The right channel may move by one step to make the difference even.
        ASSERT_NEAR(decodedRight[static_cast<size_t>(i)], right[static_cast<size_t>(i)], 1.5f * step) << i;
        ASSERT_EQ(std::lround((decodedLeft[static_cast<size_t>(i)] - decodedRight[static_cast<size_t>(i)]) / step) % 2,
                  0)
            << i;
    }
}

TEST(PackedImpulseResponses, MonoStreamsGiveIdenticalChannels)
{
    const int n = 1024; // exactly two frames
    const auto samples = qor::test::noise(n, 0.3, 5);
    auto stream = packMonoResponse(samples);
    stream.push_back(0);
    ASSERT_EQ(stream[0], 1u);

    std::vector<float> left(n), right(n);
    unpackSamples(left.data(), right.data(), stream.data());
    EXPECT_EQ(left, right);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(left[static_cast<size_t>(i)], samples[static_cast<size_t>(i)], 0.5f / 2097152.0f) << i;
}

TEST(PackedImpulseResponses, EncoderRejectsSamplesOutsideTheRange)
{
    const std::vector<float> loud{0.0f, 2.5f, 0.0f};
    EXPECT_THROW((void)packMonoResponse(loud), std::range_error);
}
