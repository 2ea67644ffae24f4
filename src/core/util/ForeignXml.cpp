#include "core/util/ForeignXml.h"

#include "core/platform/RegularFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace qx
{
namespace
{
constexpr std::uint32_t binaryXmlMagic = 0x21324356;

ForeignXml refuse(const juce::String& reason)
{
    return {nullptr, juce::Result::fail("Not a valid XML document: " + reason)};
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, and no NUL (JUCE's strings end there).
bool isValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size())
    {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t smallest = 0;
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            codePoint = lead & 0x1f;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            codePoint = lead & 0x0f;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            codePoint = lead & 0x07;
            smallest = 0x10000;
        }
        else
            return false;

        if (i + size_t(extra) >= bytes.size())
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<unsigned char>(bytes[i + size_t(k)]);
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += size_t(extra) + 1;
    }
    return true;
}

void appendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80)
        out += char(codePoint);
    else if (codePoint < 0x800)
    {
        out += char(0xc0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3f));
    }
    else if (codePoint < 0x10000)
    {
        out += char(0xe0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3f));
        out += char(0x80 | (codePoint & 0x3f));
    }
    else
    {
        out += char(0xf0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3f));
        out += char(0x80 | ((codePoint >> 6) & 0x3f));
        out += char(0x80 | (codePoint & 0x3f));
    }
}

// Paired surrogates only; a NUL is refused as in UTF-8.
bool utf16ToUtf8(const unsigned char* data, size_t size, bool bigEndian, std::string& out)
{
    if (size % 2 != 0)
        return false;

    const auto unitAt = [&](size_t i)
    { return bigEndian ? std::uint32_t(data[i] << 8 | data[i + 1]) : std::uint32_t(data[i + 1] << 8 | data[i]); };

    out.reserve(size);
    for (size_t i = 0; i < size; i += 2)
    {
        std::uint32_t unit = unitAt(i);
        if (unit == 0 || (unit >= 0xdc00 && unit <= 0xdfff))
            return false;
        if (unit >= 0xd800 && unit <= 0xdbff)
        {
            if (i + 3 >= size)
                return false;
            const std::uint32_t low = unitAt(i + 2);
            if (low < 0xdc00 || low > 0xdfff)
                return false;
            unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        }
        appendUtf8(out, unit);
    }
    return true;
}

bool isMarkupSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// ASCII only: whether the parser counts another character as part of a name depends on the locale.
bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the entity that starts at the "&" at text[at], or 0 when it is not one that the parser reads as
// exactly that many characters. (It reads an unknown name up to the next ";", wherever that is.)
size_t entityLength(std::string_view text, size_t at)
{
    const auto rest = text.substr(at + 1);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const std::string_view named : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        if (rest.size() >= named.size() &&
            std::equal(named.begin(), named.end(), rest.begin(), [&](char n, char c) { return n == lower(c); }))
            return named.size() + 1;

    if (rest.empty() || rest[0] != '#')
        return 0;
    const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
    const size_t first = hex ? 2 : 1;
    const size_t maxDigits = hex ? 8 : 12;
    size_t end = first;
    while (end < rest.size() && end - first < maxDigits && (hex ? isHexDigit(rest[end]) : isDecimalDigit(rest[end])))
        ++end;
    if (end == first || end >= rest.size() || rest[end] != ';')
        return 0;
    return end + 2;
}

// Steps over the characters from..to, refusing any "&" that does not start a well-formed entity. The search ends
// at to: searching on to the end of the document would make every attribute cost the whole document.
bool skipCharacterData(std::string_view text, size_t from, size_t to)
{
    const auto span = text.substr(0, to);
    for (size_t i = span.find('&', from); i != std::string_view::npos; i = span.find('&', i))
    {
        const size_t length = entityLength(text, i);
        if (length == 0 || i + length > to)
            return false;
        i += length;
    }
    return true;
}

// Counts the nesting before JUCE's parser recurses into it. The parser reads markup loosely (comments inside tags,
// entities that run on to any ";"), so only the plain forms that any reading takes the same way are accepted, and
// everything else is refused.
juce::Result checkStructure(std::string_view text, int maxDepth)
{
    const auto startsWith = [&](size_t at, std::string_view prefix)
    { return text.substr(at, prefix.size()) == prefix; };
    const auto skipPast = [&](size_t from, std::string_view terminator) -> size_t
    {
        const size_t found = text.find(terminator, from);
        return found == std::string_view::npos ? std::string_view::npos : found + terminator.size();
    };
    const auto skipSpace = [&](size_t k)
    {
        while (k < text.size() && isMarkupSpace(text[k]))
            ++k;
        return k;
    };
    const auto skipName = [&](size_t k)
    {
        while (k < text.size() && isNameCharacter(text[k]))
            ++k;
        return k;
    };
    const auto unreadable = juce::Result::fail("markup that cannot be read safely");

    // A start tag from its "<": the position after its end, or npos; selfClosing says whether it ends with "/>".
    const auto readStartTag = [&](size_t k, bool& selfClosing) -> size_t
    {
        k = skipSpace(k + 1);
        const size_t nameEnd = skipName(k);
        if (nameEnd == k)
            return std::string_view::npos;
        k = nameEnd;
        for (;;)
        {
            k = skipSpace(k);
            if (k >= text.size())
                return std::string_view::npos;
            if (text[k] == '>' || startsWith(k, "/>"))
            {
                selfClosing = text[k] == '/';
                return k + (selfClosing ? 2 : 1);
            }
            const size_t attributeEnd = skipName(k);
            if (attributeEnd == k)
                return std::string_view::npos;
            k = skipSpace(attributeEnd);
            if (k >= text.size() || text[k] != '=')
                return std::string_view::npos;
            k = skipSpace(k + 1);
            if (k >= text.size() || (text[k] != '"' && text[k] != '\''))
                return std::string_view::npos;
            const size_t close = text.find(text[k], k + 1);
            if (close == std::string_view::npos || !skipCharacterData(text, k + 1, close))
                return std::string_view::npos;
            k = close + 1;
        }
    };

    int depth = 0;
    size_t i = 0;
    for (size_t open = text.find('<'); i < text.size(); open = text.find('<', i))
    {
        const size_t textEnd = open == std::string_view::npos ? text.size() : open;
        if (!skipCharacterData(text, i, textEnd))
            return unreadable;
        if (open == std::string_view::npos)
            break;

        size_t next = std::string_view::npos;
        if (startsWith(open, "<!--"))
            next = skipPast(open + 4, "-->");
        else if (startsWith(open, "<![CDATA["))
            next = skipPast(open + 9, "]]>");
        else if (startsWith(open, "<!"))
            return juce::Result::fail("declarations such as DOCTYPE are not accepted");
        else if (startsWith(open, "<?"))
        {
            // Inside an element JUCE's parser steps back over a processing instruction that text follows, and
            // reads it again for ever.
            if (depth > 0)
                return juce::Result::fail("processing instructions inside elements are not accepted");
            next = skipPast(open + 2, "?>");
        }
        else if (startsWith(open, "</"))
        {
            next = skipPast(open + 2, ">");
            --depth;
        }
        else
        {
            bool selfClosing = false;
            next = readStartTag(open, selfClosing);
            if (next == std::string_view::npos)
                return unreadable;
            if (!selfClosing && ++depth > maxDepth)
                return juce::Result::fail("elements nested more than " + juce::String(maxDepth) + " deep");
        }

        if (next == std::string_view::npos)
            return juce::Result::fail("unterminated markup");
        i = next;
    }
    return juce::Result::ok();
}

ForeignXml parseCheckedUtf8(std::string_view text, const ForeignXmlLimits& limits)
{
    if (text.empty())
        return refuse("empty");
    if (!isValidUtf8(text))
        return refuse("the text is not valid UTF-8");
    if (auto structure = checkStructure(text, limits.maxDepth); structure.failed())
        return refuse(structure.getErrorMessage());

    // Parsed from a string: the document has no source, so nothing else can be read on its behalf.
    juce::XmlDocument document(juce::String::fromUTF8(text.data(), int(text.size())));
    auto element = document.getDocumentElement();
    if (element == nullptr)
    {
        const auto error = document.getLastParseError();
        return refuse(error.isNotEmpty() ? error : juce::String("no document element"));
    }
    return {std::move(element), juce::Result::ok()};
}
} // namespace

bool isStrictUtf8(const void* data, size_t sizeInBytes)
{
    return isValidUtf8(std::string_view(static_cast<const char*>(data), sizeInBytes));
}

ForeignXml parseForeignXml(const void* data, size_t sizeInBytes, const ForeignXmlLimits& limits)
{
    if (sizeInBytes > limits.maxBytes)
        return refuse("larger than " + juce::String(juce::int64(limits.maxBytes)) + " bytes");

    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto startsWith = [&](std::initializer_list<unsigned char> prefix)
    { return sizeInBytes >= prefix.size() && std::memcmp(bytes, prefix.begin(), prefix.size()) == 0; };

    const bool utf16le = startsWith({0xff, 0xfe}) || startsWith({'<', 0});
    const bool utf16be = startsWith({0xfe, 0xff}) || startsWith({0, '<'});
    if (utf16le || utf16be)
    {
        const size_t bom = (bytes[0] == 0xff || bytes[0] == 0xfe) ? 2 : 0;
        std::string utf8;
        if (!utf16ToUtf8(bytes + bom, sizeInBytes - bom, utf16be, utf8))
            return refuse("the text is not valid UTF-16");
        return parseCheckedUtf8(utf8, limits);
    }

    const size_t bom = startsWith({0xef, 0xbb, 0xbf}) ? 3 : 0;
    return parseCheckedUtf8(std::string_view(reinterpret_cast<const char*>(bytes) + bom, sizeInBytes - bom), limits);
}

ForeignXml parseForeignXml(const juce::String& text, const ForeignXmlLimits& limits)
{
    return parseForeignXml(text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}

ForeignXml readForeignXmlFile(const juce::File& file, const ForeignXmlLimits& limits)
{
    // Only a regular file: a FIFO would hold the reader for good.
    const auto read = readRegularFile(file, limits.maxBytes);
    if (!read.wasRead())
        return {nullptr, juce::Result::fail(read.reason)};
    return parseForeignXml(read.bytes.getData(), read.bytes.getSize(), limits);
}

ForeignXml parseForeignXmlBinary(const void* data, size_t sizeInBytes, const ForeignXmlLimits& limits)
{
    const auto* bytes = static_cast<const char*>(data);
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(bytes) != binaryXmlMagic)
        return refuse("not a binary XML block");

    const size_t declared = juce::ByteOrder::littleEndianInt(bytes + 4);
    size_t length = std::min(declared, sizeInBytes - 8);

    // The writer ends the text with a NUL, which the declared length leaves out; tolerate it when counted.
    while (length > 0 && bytes[8 + length - 1] == 0)
        --length;
    return parseForeignXml(bytes + 8, length, limits);
}

ForeignXml parseForeignXmlBinary(const juce::MemoryBlock& block, const ForeignXmlLimits& limits)
{
    return parseForeignXmlBinary(block.getData(), block.getSize(), limits);
}

namespace
{
// JUCE's single-line writer indents an element that follows text as if lines were on, and then writes its null
// line break before the element's children or between its long attributes: it crashes. Such mixed content only
// ever comes from outside.
bool singleLineWriterWouldCrash(const juce::XmlElement& element)
{
    bool afterText = false;
    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            afterText = true;
            continue;
        }
        if (afterText || singleLineWriterWouldCrash(*child))
            return true;
    }
    return false;
}

// Lines with no line break between them: the same document, with blanks between elements where it is mixed.
juce::XmlElement::TextFormat singleLineFormat(const juce::XmlElement& xml)
{
    auto format = juce::XmlElement::TextFormat().singleLine();
    if (singleLineWriterWouldCrash(xml))
    {
        format.newLineChars = "";
        format.lineWrapLength = std::numeric_limits<int>::max();
    }
    return format;
}
} // namespace

juce::String toSingleLineText(const juce::XmlElement& xml)
{
    return xml.toString(singleLineFormat(xml).withoutHeader());
}

void writeXmlBinary(const juce::XmlElement& xml, juce::MemoryBlock& out)
{
    out.reset();
    if (!singleLineWriterWouldCrash(xml))
    {
        juce::AudioProcessor::copyXmlToBinary(xml, out);
        return;
    }
    // The layout of copyXmlToBinary: magic number, text length, the text and its NUL.
    juce::MemoryOutputStream stream(out, false);
    stream.writeInt(int(binaryXmlMagic));
    stream.writeInt(0);
    xml.writeTo(stream, singleLineFormat(xml));
    stream.writeByte(0);
    stream.flush();
    const auto length = juce::ByteOrder::swapIfBigEndian(std::uint32_t(out.getSize() - 9));
    std::memcpy(static_cast<char*>(out.getData()) + 4, &length, sizeof(length));
}

} // namespace qx
