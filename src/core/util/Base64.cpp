/*
 * Converts between memory blocks and base64 text, three bytes to four characters at a time. Both
 * directions share one alphabet string: the encoder indexes it directly, and the decoder uses a
 * reverse table computed from it at compile time, so the two cannot drift apart.
 */
#include "core/util/Base64.h"

#include <array>
#include <cstdint>

namespace qx
{
namespace
{
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint32_t notInAlphabet = 255;

constexpr std::array<std::uint8_t, 256> makeDecodeTable()
{
    std::array<std::uint8_t, 256> table{};
    // Zero is the value of "A", so unused entries need a marker of their own.
    for (auto& entry : table)
        entry = notInAlphabet;
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
}

constexpr auto decodeTable = makeDecodeTable();
} // namespace

juce::String base64Encode(const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data.getData());
    const size_t size = data.getSize();

    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((size + 2) / 3 * 4);

    for (size_t i = 0; i < size; i += 3)
    {
        const size_t remaining = size - i;
        // Missing bytes count as zero bits. "Man" is 0x4D616E, split into 19, 22, 5, 46: "TWFu";
        // "Ma" gives "TWE=".
        const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) |
                                    (remaining > 1 ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                    (remaining > 2 ? std::uint32_t(bytes[i + 2]) : 0);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += remaining > 1 ? alphabet[(group >> 6) & 63] : '=';
        text += remaining > 2 ? alphabet[group & 63] : '=';
    }

    return juce::String(text.data(), text.size());
}

void base64Decode(const juce::String& text, juce::MemoryBlock& out)
{
    out.reset();

    const char* utf8 = text.toRawUTF8();
    const size_t length = text.getNumBytesAsUTF8();

    size_t end = 0;
    while (end < length && utf8[end] != '=')
        ++end;

    // With false the stream writes from the block's start; its destructor trims the block to the
    // bytes written.
    juce::MemoryOutputStream stream(out, false);
    std::array<std::uint32_t, 4> c{};
    size_t count = 0;

    const auto emit = [&](size_t byteCount)
    {
        // Undoes the split: 19 and 22 give 19 * 4 + 22 / 16 = 77, "M".
        const std::uint8_t decoded[3] = {
            std::uint8_t((c[0] * 4 + (c[1] / 16) % 4) % 256),
            std::uint8_t((c[1] * 16 + (c[2] / 4) % 16) % 256),
            std::uint8_t((c[2] * 64 + c[3]) % 256),
        };
        stream.write(decoded, byteCount);
    };

    for (size_t i = 0; i < end; ++i)
    {
        c[count++] = decodeTable[static_cast<unsigned char>(utf8[i])];
        if (count == 4)
        {
            emit(3);
            count = 0;
        }
    }

    // Two leftover characters hold one byte and three hold two; a single one has only six bits and
    // is dropped.
    if (count >= 2)
    {
        for (size_t k = count; k < 4; ++k)
            c[k] = 0;
        emit(count - 1);
    }
}

juce::MemoryBlock base64Decode(const juce::String& text)
{
    juce::MemoryBlock out;
    base64Decode(text, out);
    return out;
}

} // namespace qx
