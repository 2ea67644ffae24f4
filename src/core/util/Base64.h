#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks). Not JUCE's MemoryBlock text form, which starts
// with the block size and a dot.
[[nodiscard]] juce::String base64Encode(const juce::MemoryBlock& data);

// Reads up to the first "=" or the end. Characters outside the alphabet are not skipped: each counts as 255, so
// readers expect well-formed base64 on one line, as the encoder writes it.
[[nodiscard]] juce::MemoryBlock base64Decode(const juce::String& text);
void base64Decode(const juce::String& text, juce::MemoryBlock& out);

} // namespace qx
