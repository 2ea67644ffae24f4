#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace qx
{

// The one way in for XML that comes from outside the program (files, the clipboard, state blocks). JUCE's parser
// follows a DOCTYPE to other local files and recurses without limit, so a document is first checked for size,
// encoding and depth, and any DOCTYPE or other declaration is refused, as is markup that the parser would read in
// more than one way (a comment inside a tag, an entity other than the five named ones and character references).
struct ForeignXmlLimits
{
    size_t maxBytes = size_t(64) << 20;
    int maxDepth = 128;
};

struct ForeignXml
{
    std::unique_ptr<juce::XmlElement> element; // null when refused
    juce::Result result = juce::Result::ok();

    [[nodiscard]] bool wasOk() const noexcept { return element != nullptr; }
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF and no NUL. JUCE's strings take any bytes
// as UTF-8 and then read past the end of a malformed sequence, so text from outside is checked first.
[[nodiscard]] bool isStrictUtf8(const void* data, size_t sizeInBytes);

// UTF-8 (with or without a byte order mark) or UTF-16 (with a byte order mark, or starting with "<").
[[nodiscard]] ForeignXml parseForeignXml(const void* data, size_t sizeInBytes, const ForeignXmlLimits& limits = {});
[[nodiscard]] ForeignXml parseForeignXml(const juce::String& text, const ForeignXmlLimits& limits = {});
// Only a regular file is read; anything else (a folder, a FIFO, a device) is refused without waiting on it.
[[nodiscard]] ForeignXml readForeignXmlFile(const juce::File& file, const ForeignXmlLimits& limits = {});

// A state block in JUCE's binary XML form: a magic number, a 32-bit length and the UTF-8 text.
[[nodiscard]] ForeignXml parseForeignXmlBinary(const void* data, size_t sizeInBytes,
                                               const ForeignXmlLimits& limits = {});
[[nodiscard]] ForeignXml parseForeignXmlBinary(const juce::MemoryBlock& block, const ForeignXmlLimits& limits = {});

// Writes the binary form that parseForeignXmlBinary reads (and that JUCE's processors read and write). Any element
// will do, also one read from outside with text mixed between its elements.
void writeXmlBinary(const juce::XmlElement& xml, juce::MemoryBlock& out);

// The element on one line without the XML header, as JUCE's single-line form, for any element.
[[nodiscard]] juce::String toSingleLineText(const juce::XmlElement& xml);

} // namespace qx
