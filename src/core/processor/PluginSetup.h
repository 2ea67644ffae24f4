#pragma once

#include "core/parameters/Parameter.h"
#include "core/parameters/ParameterAddress.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <optional>

namespace qx
{

// One complete, swappable configuration: the parameters, tempo, bus layout, sample rate, the preset it came from
// and the audio engine that renders it. The product derives its set-up from this.
class PluginSetup
{
public:
    // The audio engine of a set-up. `setParameter` arrives on the message thread while `process` runs on the audio
    // thread, with no lock between them: the engine makes that hand-over safe.
    class Engine
    {
    public:
        virtual ~Engine() = default;

        // The inputs are the main channels followed by the side-chain channels.
        virtual void process(float* const* outputs, float* const* inputs, int numSamples) = 0;
        virtual void prepare(int numInputChannels, int numOutputChannels, float sampleRate) = 0;
        virtual void setSideChainChannels(int numChannels) = 0;
        virtual void setTempo(float bpm) = 0;
        virtual void setPlayPosition(double /*wholeNotes*/) {}
        [[nodiscard]] virtual int getLatencySamples(int blockSize) = 0;
        // The returned value is the engine's own; the framework does not use it.
        virtual float setParameter(const ParameterAddress& address, int engineIndex, float value) = 0;
        virtual void tickMeters(int elapsedMs) = 0;
    };

    // The flags that `parameterChanged` receives and returns.
    struct ChangeFlags
    {
        enum : int
        {
            valueChanged = 1 << 0,
            marksModified = 1 << 8,
        };
    };

    PluginSetup() = default;
    virtual ~PluginSetup() = default;

    PluginSetup(const PluginSetup&) = delete;
    PluginSetup& operator=(const PluginSetup&) = delete;

    // Whether a retired set-up has rung out and may be deleted.
    [[nodiscard]] virtual bool hasTailEnded(float /*secondsSinceRetired*/) { return true; }
    // Called when the set-up leaves the current slot for a spill-over slot.
    virtual void retire() {}
    // Sends the value to the engine; answers the flags to act on.
    virtual int parameterChanged(const ParameterAddress& address, int flags);
    [[nodiscard]] virtual Parameter* findParameter(const ParameterAddress& address, bool forWriting) = 0;
    virtual void sendParameterToEngine(const ParameterAddress& address);
    [[nodiscard]] virtual std::unique_ptr<juce::XmlElement> createXml() = 0;
    // Mode 0 host state, 1 preset or file, 2 undo snapshot.
    [[nodiscard]] virtual juce::Result loadFromXml(const juce::XmlElement& element, int mode) = 0;
    [[nodiscard]] virtual Engine* getEngine() = 0;

    // Getters for parameters of the current effect; the address must name one.
    [[nodiscard]] const juce::String& getParameterName(const ParameterAddress& address);
    [[nodiscard]] bool getParameterBool(const ParameterAddress& address);
    [[nodiscard]] float getParameterNormalised(const ParameterAddress& address);
    [[nodiscard]] float getParameterDefaultNormalised(const ParameterAddress& address);

    // Hands the sample rate (44100 when unknown, else within 11025..192000) and the bus layout to the engine.
    void prepareEngine();

    [[nodiscard]] const juce::String& getSourceBankName() const { return sourceBankName; }
    [[nodiscard]] const juce::String& getSourcePresetName() const { return sourcePresetName; }
    [[nodiscard]] const juce::String& getSourcePresetId() const { return sourcePresetId; }
    // Present only when the id text is exactly the decimal form of a 64-bit number.
    [[nodiscard]] std::optional<juce::int64> getSourcePresetNumber() const { return sourcePresetNumber; }
    bool setSourceBankName(const juce::String& name);
    bool setSourcePresetName(const juce::String& name);
    // Also parses the id into its number.
    bool setSourcePresetId(const juce::String& idText);

    [[nodiscard]] float getBpm() const { return bpm; }
    bool setBpm(float newBpm);

    [[nodiscard]] const juce::Array<juce::AudioChannelSet>& getInputBuses() const { return inputBuses; }
    [[nodiscard]] const juce::Array<juce::AudioChannelSet>& getOutputBuses() const { return outputBuses; }
    [[nodiscard]] bool hasBusesLayout(const juce::AudioProcessor::BusesLayout& layout) const;
    void setBusesLayout(const juce::AudioProcessor::BusesLayout& layout);

    [[nodiscard]] float getSampleRate() const { return sampleRate; }
    void setSampleRate(float rate) { sampleRate = rate; }

    [[nodiscard]] int getSideChainChannelLimit() const { return sideChainChannelLimit; }
    void setSideChainChannelLimit(int limit) { sideChainChannelLimit = limit; }
    // Asks the engine slot to send the side-chain channel count again before the next block.
    void requestSideChainUpdate() { sideChainUpdatePending.store(true); }
    [[nodiscard]] bool takeSideChainUpdate() { return sideChainUpdatePending.exchange(false); }

    // Written by the audio thread only.
    [[nodiscard]] juce::int64 getSamplesProcessed() const { return samplesProcessed.load(std::memory_order_relaxed); }
    void addSamplesProcessed(int numSamples) { samplesProcessed.fetch_add(numSamples, std::memory_order_relaxed); }

    // The number that an id text stands for, when it is exactly its decimal form.
    [[nodiscard]] static std::optional<juce::int64> parsePresetId(const juce::String& idText);

private:
    [[nodiscard]] Parameter& parameterAt(const ParameterAddress& address);

    juce::String sourceBankName;
    juce::String sourcePresetName;
    juce::String sourcePresetId;
    std::optional<juce::int64> sourcePresetNumber;
    float bpm = 120;
    int sideChainChannelLimit = 0;
    std::atomic<bool> sideChainUpdatePending{false};
    juce::Array<juce::AudioChannelSet> inputBuses;
    juce::Array<juce::AudioChannelSet> outputBuses;
    float sampleRate = 0;
    std::atomic<juce::int64> samplesProcessed{0};
};

} // namespace qx
