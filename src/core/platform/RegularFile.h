#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace qx
{

// Reads a file only when it is a regular file, without ever waiting on it: opening a FIFO or a device for reading
// can block for good, so the file is opened without blocking and looked at before anything is read.
struct RegularFileRead
{
    enum class Outcome
    {
        read,
        missing,
        notRegular,
        denied,
        tooLarge,
        failed
    };

    Outcome outcome = Outcome::failed;
    juce::MemoryBlock bytes; // what was read
    juce::String reason;     // why not, for anything but read

    [[nodiscard]] bool wasRead() const noexcept { return outcome == Outcome::read; }
};

[[nodiscard]] RegularFileRead readRegularFile(const juce::File& file, size_t maxBytes);

} // namespace qx
