#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The product editor's record of one graphic asset file.
struct GuiAssetRecord
{
    const char* path = nullptr; // relative to the assets folder, "/"-separated
    int32_t size = 0;           // expected size in bytes
    const char* md5 = nullptr;  // 32 hexadecimal digits, any case
};

namespace qx::box
{

// The first non-empty folder set stays for the life of the process.
void setAssetsDirectory(const juce::File& directory);
juce::File getAssetsDirectory();
// An empty File for a null record.
juce::File getAssetFilePath(const GuiAssetRecord* record);
// Existence, size and MD5; each path is checked once per process and the answer kept.
bool verifyAsset(const GuiAssetRecord* record);

} // namespace qx::box
