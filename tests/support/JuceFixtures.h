#pragma once

// Header-only helpers for the test programs that link JUCE.

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace fixtures
{

// Runs the message loop until the condition holds or the time is up.
template <typename Condition>
bool pumpUntil(Condition&& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// A one-glyph typeface in JUCE's serialised form, as archives carry fonts.
inline juce::MemoryBlock serialisedTypeface(const juce::String& name)
{
    juce::CustomTypeface typeface;
    typeface.setCharacteristics(name, 0.8f, false, false, ' ');
    juce::Path square;
    square.addRectangle(0.0f, 0.0f, 0.5f, 0.5f);
    typeface.addGlyph('A', square, 0.6f);
    juce::MemoryOutputStream out;
    typeface.writeToStream(out);
    return out.getMemoryBlock();
}

// A whole PNG file of transparent pixels, written without holding the image: a large one costs little here and
// its full size to whoever reads it.
inline juce::MemoryBlock transparentPngOfSize(juce::uint32 width, juce::uint32 height)
{
    juce::MemoryOutputStream out;
    const auto chunk = [&out](const char* type, const juce::MemoryBlock& data)
    {
        juce::MemoryBlock typed(type, 4);
        typed.append(data.getData(), data.getSize());
        juce::uint32 crc = 0xffffffffu;
        for (size_t i = 0; i < typed.getSize(); ++i)
        {
            crc ^= static_cast<juce::uint8>(typed[i]);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        out.writeIntBigEndian(static_cast<int>(data.getSize()));
        out.write(typed.getData(), typed.getSize());
        out.writeIntBigEndian(static_cast<int>(crc ^ 0xffffffffu));
    };
    out.write("\x89PNG\r\n\x1a\n", 8);

    juce::MemoryOutputStream header;
    header.writeIntBigEndian(static_cast<int>(width));
    header.writeIntBigEndian(static_cast<int>(height));
    // 8 bits per channel, RGBA, deflate, standard filters, no interlace.
    for (const juce::uint8 byte : {8, 6, 0, 0, 0})
        header.writeByte(static_cast<char>(byte));
    chunk("IHDR", header.getMemoryBlock());

    // Each row: filter type 0, then its pixels, all zero.
    juce::MemoryOutputStream pixels;
    {
        juce::GZIPCompressorOutputStream deflated(pixels);
        const juce::MemoryBlock row(1 + 4 * static_cast<size_t>(width), true);
        for (juce::uint32 y = 0; y < height; ++y)
            deflated.write(row.getData(), row.getSize());
    }
    chunk("IDAT", pixels.getMemoryBlock());
    chunk("IEND", {});
    return out.getMemoryBlock();
}

} // namespace fixtures
