#pragma once

#include <array>
#include <cstdint>

// The built-in responses are kept in a lossless format of our own. A stream is 32-bit words: the channel mode
// (1: one coded channel for both outputs; otherwise a sum and a difference channel), the sample count n per
// channel, the response's L2 norm as float bits (kept for tools; playback doesn't read it), then one frame per
// 512-sample block and coded channel. A frame holds three 24-bit starting samples, a third-order integer predictor
// and 16 groups of 32 residuals with a bit width per group; integer samples are scaled by 2^-21.

struct PackedResponseEntry
{
    std::int32_t offset = 0; // words from the start of packedImpulseResponses
    std::int32_t length = 0; // words of the stream
};

constexpr int builtInResponseCount = 25;

// Entries 0 to 24 are the built-in responses, back to back; the last entry is (0, 0).
extern const std::array<PackedResponseEntry, builtInResponseCount + 1> impulseResponseIndex;
extern const std::uint32_t packedImpulseResponses[];

constexpr int packedFrameSamples = 512;
constexpr int packedGroupSamples = 32;
constexpr float packedSampleScale = 1.0f / 2097152.0f; // 2^-21

enum class PackedChannelMode : std::uint32_t
{
    mono = 1,
    sumAndDifference = 2,
};

// Reads bits least significant first across consecutive words, holding at least 32 bits ahead, so it may read one
// word past the last bit it uses.
class BitReader
{
public:
    explicit BitReader(const std::uint32_t* words = nullptr) { start(words); }

    void start(const std::uint32_t* words)
    {
        next = words;
        bits = 0;
        count = 0;
    }

    // The next 32 bits, not consumed.
    std::uint32_t peek()
    {
        if (count < 32)
        {
            bits |= static_cast<std::uint64_t>(*next++) << count;
            count += 32;
        }
        return static_cast<std::uint32_t>(bits);
    }

    void skip(int n)
    {
        bits >>= n;
        count -= n;
    }

    // n from 1 to 32 bits as an unsigned value.
    std::uint32_t take(int n)
    {
        const std::uint64_t mask = (std::uint64_t{1} << n) - 1;
        const auto value = static_cast<std::uint32_t>(peek() & mask);
        skip(n);
        return value;
    }

private:
    const std::uint32_t* next = nullptr;
    std::uint64_t bits = 0;
    int count = 0;
};

// Decodes one group of 32 residuals.
void decodeResidualGroup(BitReader& reader, std::int32_t* residuals);

// Decodes the frame at frame into 512 integer samples; returns the words the frame occupies.
int decodeFrame(BitReader& reader, std::int32_t* samples, const std::uint32_t* frame);

// Expands one stream into two channels of stream[1] samples each.
void unpackSamples(float* left, float* right, const std::uint32_t* stream);
