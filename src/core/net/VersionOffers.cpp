#include "core/net/VersionOffers.h"

#include "ProductInfo.h"

namespace qx
{

namespace
{

juce::PropertiesFile::Options offerFileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // saved when the object goes
    return options;
}

} // namespace

VersionOffers::VersionOffers(const juce::File& file)
    : properties(std::make_unique<juce::PropertiesFile>(file, offerFileOptions()))
{
}

VersionOffers::~VersionOffers() = default;

juce::String VersionOffers::keyFor(const juce::String& offeredVersion)
{
    return juce::String("nextUpdateFrom_") + qor::build::productVersion + "_To_" + offeredVersion;
}

juce::int64 VersionOffers::getNextOfferTime(const juce::String& offeredVersion) const
{
    return properties->getValue(keyFor(offeredVersion)).getLargeIntValue();
}

bool VersionOffers::isDue(const juce::String& offeredVersion, juce::int64 nowMs) const
{
    const auto next = getNextOfferTime(offeredVersion);
    return next >= 0 && nowMs >= next;
}

void VersionOffers::putOff(const juce::String& offeredVersion, juce::int64 nowMs)
{
    properties->setValue(keyFor(offeredVersion), juce::String(nowMs + putOffMs));
}

void VersionOffers::skip(const juce::String& offeredVersion)
{
    properties->setValue(keyFor(offeredVersion), juce::String(never));
}

} // namespace qx
