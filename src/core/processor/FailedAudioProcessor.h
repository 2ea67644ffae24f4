#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qx
{

class PluginCore;

// A silent processor that stands in for a core that cannot work (its resources failed to load). It owns the core,
// and its editor says that the product failed to load, showing the load error on request.
[[nodiscard]] std::unique_ptr<juce::AudioProcessor> createFailedAudioProcessor(std::unique_ptr<PluginCore> core);

} // namespace qx
