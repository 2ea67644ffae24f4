/*
 * Locates the editor's graphic files under one process-wide folder and checks them against their
 * records. The folder and the remembered answers share one lock, and the folder has to be set
 * before the first check, since paths are built from it.
 */
#include "ui/box/Assets.h"

#include <juce_cryptography/juce_cryptography.h>

#include <map>

namespace qx::box
{

namespace
{

struct AssetState
{
    juce::CriticalSection lock;
    juce::File directory;
    std::map<juce::String, bool> verified;
};

// Built on first use, so it is ready even for calls made during static initialisation.
AssetState& state()
{
    static AssetState instance;
    return instance;
}

} // namespace

void setAssetsDirectory(const juce::File& directory)
{
    auto& s = state();
    const juce::ScopedLock sl(s.lock);
    if (s.directory != juce::File() && s.directory != directory)
        return;
    s.directory = directory;
}

juce::File getAssetsDirectory()
{
    auto& s = state();
    const juce::ScopedLock sl(s.lock);
    return s.directory;
}

juce::File getAssetFilePath(const GuiAssetRecord* record)
{
    if (record == nullptr || record->path == nullptr)
        return {};
    // getChildFile splits the "/" into folders and, unlike a URL, leaves characters such as "+" alone.
    return getAssetsDirectory().getChildFile(juce::String::fromUTF8(record->path));
}

bool verifyAsset(const GuiAssetRecord* record)
{
    // Held through the hashing, so a file is hashed once even if two threads ask together.
    // getAssetFilePath takes the same lock again, which works because juce::CriticalSection is
    // re-entrant.
    auto& s = state();
    const juce::ScopedLock sl(s.lock);

    const auto file = getAssetFilePath(record);
    const auto key = file.getFullPathName();
    if (const auto found = s.verified.find(key); found != s.verified.end())
        return found->second;

    bool result = record != nullptr && file.existsAsFile() && file.getSize() == static_cast<juce::int64>(record->size);
    // Hashed only when the size already fits.
    if (result)
        result = record->md5 != nullptr && juce::MD5(file).toHexString().equalsIgnoreCase(record->md5);

    // Failures are kept too: a file repaired later still counts as bad until the process restarts.
    s.verified[key] = result;
    return result;
}

} // namespace qx::box
