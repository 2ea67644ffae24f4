#pragma once

#include "product/Core.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// What the fuzz targets share: JUCE started once, a user data folder of the process's own on a memory file system
// (so that the databases' syncs cost nothing) and the product's core on it.
namespace qor::fuzz
{

// The product's core as the program makes it, prepared to play, and the state that it started in.
struct CoreUnderTest
{
    std::unique_ptr<Core> core;
    juce::MemoryBlock startState;

    // Back to the state of the start, so that every run begins alike and a finding replays alone.
    void restoreStartState();
    // Plays a block of a loud tone with some noise through the core; a non-finite sample is a finding.
    void playBlock(const char* findingName);
};

// Starts JUCE, points the user data folder at a fresh folder (removed when the process ends) and makes the core;
// aborts when the product does not load, since every run would then be void. Call it first. The core is never
// destroyed: the process ends while it lives, after JUCE's own statics may be gone.
CoreUnderTest& startCoreUnderTest();

// Delivers what waits on the message thread (asynchronous updates, action messages), so that it cannot pile up.
void dispatchMessages();

// Seeds are written by the targets themselves: run one with QOR_FUZZ_WRITE_SEEDS set to a folder and it calls
// write with that folder and ends the process; without the variable this does nothing.
void writeSeedsIfAsked(const std::function<void(const juce::File& folder)>& write);
void writeSeed(const juce::File& folder, const juce::String& name, const void* data, size_t size);
void writeSeed(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& data);
void writeSeed(const juce::File& folder, const juce::String& name, const juce::String& text);

// A fault that no sanitizer sees (a non-finite sample, a round trip that changes the state) stops the run here.
[[noreturn]] void fail(const char* what);

} // namespace qor::fuzz
