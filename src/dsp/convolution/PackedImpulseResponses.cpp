/*
 * Expands packed streams back into float samples. unpackSamples walks the frames, and decodeFrame
 * restarts the bit reader at each one, rebuilds 512 integers from residuals and a predictor, and
 * returns the frame's word count, which leads to the next frame. In a two-channel stream each
 * block's sum frame comes before its difference frame.
 */
#include "dsp/convolution/PackedImpulseResponses.h"

#include <algorithm>
#include <bit>

namespace
{

// Moves bit 23 into the sign position and shifts back arithmetically: 0xffffff becomes -1.
std::int32_t signExtend24(std::uint32_t value)
{
    return static_cast<std::int32_t>(value << 8) >> 8;
}

} // namespace

// Each residual is a prefix code for its high part h (-8 to 7), then w raw low bits: h >= 0 is h + 1 ones and a
// zero, -h zeros and a one for h < 0; 7 and -8 are eight ones and eight zeros. Code and low bits fit in 32 bits.
void decodeResidualGroup(BitReader& reader, std::int32_t* residuals)
{
    const int width = static_cast<int>(reader.take(5));
    // Width 0 is handled apart because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t lowMask = width == 0 ? 0u : (0xffffffffu >> (32 - width));
    for (int i = 0; i < packedGroupSamples; ++i)
    {
        const std::uint32_t ahead = reader.peek();
        int high = 0;
        int codeLength = 0;
        if ((ahead & 1u) != 0)
        {
            // The run may continue into the low bits, so eight or more ones all mean 7 with a code
            // of eight bits.
            const int ones = std::countr_one(ahead);
            high = ones >= 8 ? 7 : ones - 1;
            codeLength = ones >= 8 ? 8 : ones + 1;
        }
        else
        {
            const int zeros = std::countr_zero(ahead);
            high = zeros >= 8 ? -8 : -zeros;
            codeLength = zeros >= 8 ? 8 : zeros + 1;
        }
        const std::uint32_t low = width == 0 ? 0u : (ahead >> codeLength) & lowMask;
        // With width 2, the bits 0, 1, 1, 0 in reading order give high -1 and low 1, so the
        // residual is -1 * 4 + 1 = -3.
        residuals[i] = high * (std::int32_t{1} << width) + static_cast<std::int32_t>(low);
        reader.skip(codeLength + width);
    }
}

int decodeFrame(BitReader& reader, std::int32_t* samples, const std::uint32_t* frame)
{
    reader.start(frame);
    // Stored minus one, so nine bits cover 1 to 512 words.
    const int words = static_cast<int>(reader.take(9)) + 1;
    const std::int32_t a = static_cast<std::int32_t>(reader.take(6)) - 64;
    const std::int32_t b = static_cast<std::int32_t>(reader.take(7)) - 63;
    const std::int32_t c = -16 - a - b;
    for (int k = 0; k < 3; ++k)
        samples[k] = signExtend24(reader.take(24));

    // The first three residuals are read to keep the bit position but not used: those samples come
    // from the header.
    std::int32_t residuals[packedFrameSamples];
    for (int group = 0; group < packedFrameSamples / packedGroupSamples; ++group)
        decodeResidualGroup(reader, residuals + group * packedGroupSamples);

    // The predictor's weights sum to -16: the shifted sum is minus the prediction.
    for (int k = 3; k < packedFrameSamples; ++k)
    {
        // The shift rounds down just as the encoder's does, so the rounding cancels exactly. With
        // a = -16 and b = 0, p is minus the previous sample.
        const std::int32_t p = (a * samples[k - 1] + b * samples[k - 2] + c * samples[k - 3]) >> 4;
        samples[k] = residuals[k] - p;
    }
    return words;
}

void unpackSamples(float* left, float* right, const std::uint32_t* stream)
{
    const auto mode = static_cast<PackedChannelMode>(stream[0]);
    const auto n = static_cast<int>(stream[1]);
    const std::uint32_t* frame = stream + 3;

    BitReader reader;
    std::int32_t first[packedFrameSamples];
    std::int32_t second[packedFrameSamples];
    for (int i = 0; i < n; i += packedFrameSamples)
    {
        // The last frame is decoded whole but copied in part: for n = 600 the second frame gives
        // 88 samples.
        const int count = std::min(packedFrameSamples, n - i);
        frame += decodeFrame(reader, first, frame);
        if (mode == PackedChannelMode::mono)
        {
            for (int k = 0; k < count; ++k)
                left[i + k] = static_cast<float>(first[k]) * packedSampleScale;
            continue;
        }
        frame += decodeFrame(reader, second, frame);
        for (int k = 0; k < count; ++k)
        {
            // The difference was stored halved. Left 7 and right 3 are coded as 10 and 2, and (10
            // + 4) >> 1 = 7, (10 - 4) >> 1 = 3.
            left[i + k] = static_cast<float>((first[k] + 2 * second[k]) >> 1) * packedSampleScale;
            right[i + k] = static_cast<float>((first[k] - 2 * second[k]) >> 1) * packedSampleScale;
        }
    }
    if (mode == PackedChannelMode::mono)
        std::copy(left, left + n, right);
}
