#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// -1, 0 or 1. Only the numeric dotted part before a "-" counts: "1.0" equals "1.0.0", "1.2-beta" equals "1.2".
int compareVersionStrings(const juce::String& a, const juce::String& b);

// Bytewise unsigned; a prefix sorts before the longer block.
int compareMemoryBlocks(const juce::MemoryBlock& a, const juce::MemoryBlock& b);

// Two decimals and a unit prefix for the caller's byte symbol: 1536 gives "1.50 k".
juce::String formatByteSize(juce::int64 bytes);

} // namespace qx
