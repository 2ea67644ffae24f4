#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace qor::pack
{

// A ZIP archive built in memory: entries in the order added, every time stamp the same, so that equal inputs give
// equal bytes. Ciphered entries get the ".rc4" ending that the readers look for.
class ArchiveWriter
{
public:
    void add(const juce::String& storedName, const juce::MemoryBlock& data);
    void add(const juce::String& storedName, const juce::String& text);
    void addCiphered(const juce::String& storedName, const juce::MemoryBlock& data);
    [[nodiscard]] juce::Result addFile(const juce::String& storedName, const juce::File& file, bool ciphered);

    juce::MemoryBlock build() const;
    // The whole archive ciphered, as the resource repository reads it.
    juce::MemoryBlock buildCiphered() const;
    [[nodiscard]] juce::Result writeTo(const juce::File& target, bool cipherWholeArchive) const;

    int getNumEntries() const { return static_cast<int>(entries.size()); }

private:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
    };
    std::vector<Entry> entries;
};

// The archive key applied in place; the same call enciphers and deciphers.
void applyArchiveCipher(juce::MemoryBlock& block);

} // namespace qor::pack
