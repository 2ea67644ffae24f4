#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qx
{

class PluginCore;

// The editor that the core hands to the host: it hosts the core's editor content and keeps its own size in step
// with it, also when the content is scaled by a transform.
class PluginEditorComponent : public juce::AudioProcessorEditor, private juce::ComponentListener
{
public:
    explicit PluginEditorComponent(PluginCore* core);
    ~PluginEditorComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    [[nodiscard]] juce::Component* getContent() const { return content.get(); }

private:
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void sizeFromContent();

    juce::Colour backgroundColour{0xff000000};
    std::unique_ptr<juce::Component> content;
    // Size changes that come from the content must not be handed back to it.
    int sizeSyncDepth = 0;
};

} // namespace qx
