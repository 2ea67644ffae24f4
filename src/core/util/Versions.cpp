/*
 * Orders version texts and raw byte blocks, and renders byte counts as text. A version is cut into
 * tokens, each token is read as a number, and the first unequal pair decides. None of the
 * functions keeps state between calls.
 */
#include "core/util/Versions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qx
{

namespace
{

juce::StringArray versionTokens(const juce::String& version)
{
    const auto numericPart = version.upToFirstOccurrenceOf("-", false, false);
    juce::StringArray tokens;
    tokens.addTokens(numericPart, ".", "");
    return tokens;
}

// The number a token starts with; 0 when it starts with anything else.
juce::int64 leadingNumber(const juce::String& token)
{
    // Held at the largest value rather than wrapping, so that an absurdly long number still compares as large.
    constexpr juce::int64 largest = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;
    for (auto p = token.getCharPointer(); !p.isEmpty() && juce::CharacterFunctions::isDigit(*p); ++p)
    {
        const juce::int64 digit = *p - '0';
        // The bound is tested before multiplying, as signed overflow would be undefined; once held
        // at largest, value stays there for further digits.
        value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
    }
    return value;
}

} // namespace

int compareVersionStrings(const juce::String& a, const juce::String& b)
{
    const auto tokensA = versionTokens(a);
    const auto tokensB = versionTokens(b);
    const int count = std::max(tokensA.size(), tokensB.size());

    for (int i = 0; i < count; ++i)
    {
        // Numbers are compared, not text, so "1.10" ranks above "1.9"; a missing token counts as
        // 0.
        const auto x = i < tokensA.size() ? leadingNumber(tokensA[i]) : 0;
        const auto y = i < tokensB.size() ? leadingNumber(tokensB[i]) : 0;
        if (x < y)
            return -1;
        if (x > y)
            return 1;
    }
    return 0;
}

int compareMemoryBlocks(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto common = std::min(a.getSize(), b.getSize());
    // An empty block may have a null data pointer, which memcmp must not be given even for zero
    // bytes.
    if (common > 0)
    {
        const int order = std::memcmp(a.getData(), b.getData(), common);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    if (a.getSize() == b.getSize())
        return 0;
    return a.getSize() < b.getSize() ? -1 : 1;
}

juce::String formatByteSize(juce::int64 bytes)
{
    static const char* const prefixes[] = {" ", " k", " M", " G", " T"};
    auto x = static_cast<float>(bytes);
    int divisions = 0;
    if (bytes >= 1024)
    {
        // Stopping at four divisions keeps the index inside prefixes, so 2^50 bytes read "1024.00
        // T".
        do
        {
            x /= 1024.0f;
            ++divisions;
        } while (x >= 1024.0f && divisions < 4);
    }
    return juce::String(x, 2) + prefixes[divisions];
}

} // namespace qx
