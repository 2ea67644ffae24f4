#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qx
{

// Font file data (TrueType or OpenType) as a typeface; null when the bytes are no font that can be read.
juce::Typeface::Ptr createTypefaceFromFontData(const void* data, size_t size);

// A typeface in JUCE's serialised, compressed form; null when the stream does not hold one.
juce::Typeface::Ptr readSerialisedTypeface(juce::InputStream& stream);

// A font on the typeface, or the default font when there is none.
juce::Font fontFromTypeface(const juce::Typeface::Ptr& typeface, float height);

} // namespace qx
