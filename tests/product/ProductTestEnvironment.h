#pragma once

#include "product/Core.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qor::test
{

// A user data folder of the test's own (never the real home), and the product's processor core on it. The system
// data folder is the one the build lays out beside the test program.
class ProductEnvironment
{
public:
    ProductEnvironment();
    ~ProductEnvironment();

    // A core as the program makes it; null, with the load error reported, when the resources failed.
    [[nodiscard]] std::unique_ptr<Core> createCore() const;

    [[nodiscard]] juce::File userFolder() const;

    juce::File home;
};

// The state that presets store, as XML text, for comparisons.
[[nodiscard]] juce::String presetStateText(Core& core);

} // namespace qor::test
