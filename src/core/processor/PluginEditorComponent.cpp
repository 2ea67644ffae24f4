#include "core/processor/PluginEditorComponent.h"

#include "core/processor/PluginCore.h"
#include "core/util/ComponentHelpers.h"

namespace qx
{

PluginEditorComponent::PluginEditorComponent(PluginCore* core)
    : juce::AudioProcessorEditor(core->getEffectiveProcessor())
{
    // No dialog may precede or outlive the editor it belongs to.
    exitAllModalStates(0);
    content.reset(core->createEditorContent());
    if (content != nullptr)
    {
        addAndMakeVisible(*content);
        sizeFromContent();
        content->addComponentListener(this);
    }
}

PluginEditorComponent::~PluginEditorComponent()
{
    if (content != nullptr)
        content->removeComponentListener(this);
    exitAllModalStates(0);
    content.reset();
}

void PluginEditorComponent::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
}

void PluginEditorComponent::resized()
{
    if (sizeSyncDepth != 0 || content == nullptr)
        return;
    ++sizeSyncDepth;
    content->setBounds(content->getLocalArea(this, getLocalBounds()));
    --sizeSyncDepth;
}

void PluginEditorComponent::componentMovedOrResized(juce::Component&, bool, bool)
{
    sizeFromContent();
}

void PluginEditorComponent::sizeFromContent()
{
    // The first sizing counts too: handing the size back would round a zoomed content by a pixel.
    ++sizeSyncDepth;
    const auto area = getLocalArea(content.get(), content->getLocalBounds());
    setSize(area.getRight(), area.getBottom());
    --sizeSyncDepth;
}

} // namespace qx
