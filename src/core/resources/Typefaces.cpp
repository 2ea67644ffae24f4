#include "core/resources/Typefaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace qx
{

namespace
{

// The font engine dereferences a face that failed to open, so the bytes are opened here first.
bool isReadableFontData(const void* data, size_t size)
{
    if (data == nullptr || size < 12)
        return false;

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;

    FT_Face face = nullptr;
    const bool opened =
        FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), 0, &face) == 0;
    const bool usable = opened && face != nullptr && face->num_glyphs > 0 && face->family_name != nullptr;
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return usable;
}

// Smallest serialised glyph: a character (2 bytes), an advance (4) and an end-of-path marker (1).
constexpr juce::int64 minimumGlyphBytes = 7;
constexpr size_t maximumSerialisedBytes = 64 * 1024 * 1024;

} // namespace

juce::Typeface::Ptr createTypefaceFromFontData(const void* data, size_t size)
{
    if (!isReadableFontData(data, size))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data, size);
}

juce::Typeface::Ptr readSerialisedTypeface(juce::InputStream& stream)
{
    juce::MemoryBlock compressed;
    stream.readIntoMemoryBlock(compressed);

    // Unpacked once to check the glyph count against the data, so that a damaged count cannot make the reader loop.
    juce::MemoryBlock unpacked;
    {
        juce::MemoryInputStream source(compressed, false);
        juce::GZIPDecompressorInputStream gzip(source);
        char buffer[8192];
        for (;;)
        {
            const int got = gzip.read(buffer, sizeof(buffer));
            if (got <= 0)
                break;
            unpacked.append(buffer, static_cast<size_t>(got));
            if (unpacked.getSize() > maximumSerialisedBytes)
                return nullptr;
        }
    }
    if (unpacked.isEmpty())
        return nullptr;

    juce::MemoryInputStream header(unpacked, false);
    const auto name = header.readString();
    header.readBool();
    header.readBool();
    header.readFloat();
    const auto defaultCharacter = static_cast<juce::uint16>(header.readShort());
    if (defaultCharacter >= 0xd800 && defaultCharacter <= 0xdfff)
        header.readShort();
    const int numChars = header.readInt();
    if (name.isEmpty() || numChars <= 0 || header.isExhausted() ||
        static_cast<juce::int64>(numChars) * minimumGlyphBytes > header.getNumBytesRemaining())
        return nullptr;

    juce::MemoryInputStream source(compressed, false);
    return new juce::CustomTypeface(source);
}

juce::Font fontFromTypeface(const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface == nullptr)
        return juce::Font(height);
    return juce::Font(typeface).withHeight(height);
}

} // namespace qx
