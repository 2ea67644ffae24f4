#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace qx
{

// The user's answers to offers of newer versions, kept in a small properties file: per offered version the time
// (milliseconds since 1970) before which it is not offered again, or -1 for never. Changes are written when the
// object goes.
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

    // A missing or unreadable entry counts as 0.
    [[nodiscard]] juce::int64 getNextOfferTime(const juce::String& offeredVersion) const;
    [[nodiscard]] bool isDue(const juce::String& offeredVersion, juce::int64 nowMs) const;

    void putOff(const juce::String& offeredVersion, juce::int64 nowMs);
    void skip(const juce::String& offeredVersion);

private:
    std::unique_ptr<juce::PropertiesFile> properties;
};

} // namespace qx
