#pragma once

#include "core/util/SettingsFile.h"

namespace qx
{

// The user's answers to offers of newer versions, kept in a small properties file: per offered version the time
// (milliseconds since 1970) before which it is not offered again, or -1 for never. Changes are written when the
// object goes. A damaged file reads as empty.
class VersionOffers
{
public:
    static constexpr juce::int64 putOffMs = 86400000;
    static constexpr juce::int64 never = -1;

    explicit VersionOffers(const juce::File& file);
    ~VersionOffers();

    VersionOffers(const VersionOffers&) = delete;
    VersionOffers& operator=(const VersionOffers&) = delete;

    // "nextUpdateFrom_1.0.2_To_" and the offered version.
    [[nodiscard]] static juce::String keyFor(const juce::String& offeredVersion);

    // An optional sign and the leading digits; 0 for a missing or non-numeric entry. A number beyond 64 bits keeps
    // its sign and reads as the largest of that sign, so it is never due.
    [[nodiscard]] juce::int64 getNextOfferTime(const juce::String& offeredVersion) const;
    [[nodiscard]] bool isDue(const juce::String& offeredVersion, juce::int64 nowMs) const;

    void putOff(const juce::String& offeredVersion, juce::int64 nowMs);
    void skip(const juce::String& offeredVersion);

private:
    SettingsFile properties;
};

} // namespace qx
