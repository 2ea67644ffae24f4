/*
 * Decides whether an offered version may be shown again, from one stored time per pair of running
 * and offered version. putOff and skip write that entry, isDue reads it back, and the destructor
 * saves the file. As the running version is part of the key, an answer no longer counts once that
 * version has changed.
 */
#include "core/net/VersionOffers.h"

#include "ProductInfo.h"

#include <limits>

namespace qx
{

namespace
{

// juce::String::getLargeIntValue overflows on a long run of digits; this saturates instead.
juce::int64 leadingInteger(const juce::String& text)
{
    const auto trimmed = text.trimStart();
    auto p = trimmed.getCharPointer();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    juce::int64 magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = static_cast<juce::int64>(*p - '0');
        // Tested before the multiplication, which could overflow. After 922337203685477580 a digit
        // 7 still fits and gives the largest value, while an 8 saturates.
        if (magnitude > (largest - digit) / 10)
            return negative ? std::numeric_limits<juce::int64>::min() : largest;
        magnitude = magnitude * 10 + digit;
    }
    return negative ? -magnitude : magnitude;
}

} // namespace

VersionOffers::VersionOffers(const juce::File& file) : properties(file) {}

VersionOffers::~VersionOffers()
{
    // Nobody is left to tell of a failed write; the offer then simply comes again.
    [[maybe_unused]] const auto saved = properties.saveIfNeeded();
}

juce::String VersionOffers::keyFor(const juce::String& offeredVersion)
{
    return juce::String("nextUpdateFrom_") + qor::build::productVersion + "_To_" + offeredVersion;
}

juce::int64 VersionOffers::getNextOfferTime(const juce::String& offeredVersion) const
{
    return leadingInteger(properties.getValue(keyFor(offeredVersion)));
}

bool VersionOffers::isDue(const juce::String& offeredVersion, juce::int64 nowMs) const
{
    const auto next = getNextOfferTime(offeredVersion);
    // A missing entry reads as 0 and is due at once. The -1 that skip stores fails the first test
    // whatever the time.
    return next >= 0 && nowMs >= next;
}

void VersionOffers::putOff(const juce::String& offeredVersion, juce::int64 nowMs)
{
    properties.setValue(keyFor(offeredVersion), juce::String(nowMs + putOffMs));
}

void VersionOffers::skip(const juce::String& offeredVersion)
{
    properties.setValue(keyFor(offeredVersion), juce::String(never));
}

} // namespace qx
