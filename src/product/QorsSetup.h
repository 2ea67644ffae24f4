#pragma once

#include "core/parameters/Effect.h"
#include "core/processor/PluginSetup.h"
#include "product/EngineMailbox.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <vector>

class TPublicEffect;

// One note placed on the panel.
struct ScribbleData
{
    int id = 0;
    juce::String text;
    juce::Point<int> position;
    float height = 0;
};

// The product line's set-up: the effect's parameter values, the processor that renders them, and the notes. The
// processor runs on the audio thread; everything the message thread sends it goes through the mailbox.
class QorsSetup : public qx::PluginSetup, public qx::PluginSetup::Engine
{
public:
    // The engine index of the processor's active switch.
    static constexpr int activeEngineIndex = 10000;

    QorsSetup(std::unique_ptr<qx::Effect> effect, std::unique_ptr<TPublicEffect> processor, int processorRowCount);
    ~QorsSetup() override;

    qx::PluginSetup::Engine* getEngine() override { return this; }

    // Engine.
    void process(float* const* outputs, float* const* inputs, int numSamples) override;
    void prepare(int numInputChannels, int numOutputChannels, float rate) override;
    void setSideChainChannels(int numChannels) override;
    void setTempo(float beatsPerMinute) override;
    int getLatencySamples(int hostBlockSize) override;
    float setParameter(const qx::ParameterAddress& address, int engineIndex, float value) override;
    void tickMeters(int elapsedMs) override;

    // The "setup" element with its "scribbles"; the product adds the rest.
    [[nodiscard]] std::unique_ptr<juce::XmlElement> createXml() override;
    // Replaces the notes with those of the element; the root tag is the product's to check.
    void loadScribblesFromXml(const juce::XmlElement& element);

    // Notes.
    int addScribble(const juce::String& text, juce::Point<int> position, float height);
    bool removeScribble(int id);
    void clearScribbles();
    [[nodiscard]] const std::vector<int>& getScribbleIds() const { return scribbleOrder; }
    // Null for an unknown id.
    [[nodiscard]] ScribbleData* getScribble(int id) const;

    [[nodiscard]] qx::Effect& getEffect() { return *effect; }
    [[nodiscard]] EngineMailbox& getMailbox() { return mailbox; }

protected:
    // The processor itself, for the owner while no audio runs.
    [[nodiscard]] TPublicEffect& getProcessor() { return *processor; }

private:
    [[nodiscard]] int takeScribbleId();

    std::unique_ptr<qx::Effect> effect;
    std::unique_ptr<TPublicEffect> processor;
    EngineMailbox mailbox;
    std::map<int, std::unique_ptr<ScribbleData>> scribbles;
    std::vector<int> scribbleOrder;
    // Wider than an id, so that a note read with the largest id cannot make it overflow.
    juce::int64 nextScribbleId = 1;
};
