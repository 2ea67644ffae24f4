#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The framework declares these and the product defines them: they are how the framework reaches the product.
namespace qx
{

class PluginResources;
class PluginSetup;

// The processor that the host drives (the core, or the failed-load placeholder that stands for it).
[[nodiscard]] std::unique_ptr<juce::AudioProcessor> createPluginCore();

// The process-wide resources, created and initialised; null when they failed (their error text stays readable).
[[nodiscard]] std::unique_ptr<PluginResources> createPluginResources();

// A fresh set-up in its default state.
[[nodiscard]] std::unique_ptr<PluginSetup> createPluginSetup();

} // namespace qx
