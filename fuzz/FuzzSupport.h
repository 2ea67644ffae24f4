#pragma once

#include "product/Core.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// What the fuzz targets share: JUCE started once, a user data folder of the process's own on a memory file system
// (so that the databases' syncs cost nothing) and the product's core on it.
namespace qor::fuzz
{

// Starts JUCE and points the user data folder at a fresh folder, removed when the process ends. Call it first.
void startEnvironment();

[[nodiscard]] juce::File userFolder();

// A core as the program makes it; aborts when the product does not load, since every run would then be void.
[[nodiscard]] std::unique_ptr<Core> createCore();

// Delivers what waits on the message thread (asynchronous updates, action messages), so that it cannot pile up.
void dispatchMessages();

// Seeds are written by the targets themselves: run one with QOR_FUZZ_WRITE_SEEDS set to a folder and it fills the
// folder and exits. True when that was asked for (and done).
[[nodiscard]] bool seedFolderRequested(juce::File& folder);
void writeSeed(const juce::File& folder, const juce::String& name, const void* data, size_t size);
void writeSeed(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& data);
void writeSeed(const juce::File& folder, const juce::String& name, const juce::String& text);
// Ends the process after the seeds are written, without running the destructors (see startEnvironment).
[[noreturn]] void finishSeeds();

// A fault that no sanitizer sees (a non-finite sample, a round trip that changes the state) stops the run here.
[[noreturn]] void fail(const char* what);

} // namespace qor::fuzz
