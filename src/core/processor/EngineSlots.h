#pragma once

#include "core/processor/PluginSetup.h"
#include "core/threads/LockFreeGarbageCollection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace qx
{

class PluginCore;

// Lets the message thread have a short task run on the audio thread between two blocks. When the audio thread
// does not answer in time (a stopped device), the message thread runs the task itself under the callback lock.
class AudioThreadCall
{
public:
    // Blocks until the task ran.
    void callFromMessageThread(juce::AudioProcessor* processor);
    // At the start of every block.
    void serviceFromAudioThread(juce::AudioProcessor* processor, bool audioIsRunning);

    std::function<void()> task;
    juce::uint32 timeoutMs = 250;

    [[nodiscard]] bool isAudioAlive() const { return audioAlive.load(); }

private:
    void runTask();

    std::atomic<juce::AudioProcessor*> target{nullptr};
    std::atomic<bool> requested{false};
    std::atomic<bool> done{true};
    std::atomic<bool> audioAlive{true};
};

// The audio engines of one core. The current slot renders the input; a set-up that is replaced moves to a
// spill-over slot, where it renders silence until its tail has rung out and is mixed into the output. Set-ups that
// leave the slots are deleted on the message thread. Buffers are preallocated, so a block allocates nothing.
class EngineSlots
{
public:
    static constexpr int maxChannels = 16;
    static constexpr int maxBlockSamples = 16384;
    static constexpr float maxTailSeconds = 10;

    class Slot
    {
    public:
        Slot(PluginCore* core, const juce::String& name);

        [[nodiscard]] bool isActive() const { return active.load(); }
        [[nodiscard]] PluginSetup* getSetup() const { return setup.get(); }
        [[nodiscard]] const juce::String& getName() const { return name; }
        [[nodiscard]] int getSequence() const { return sequence; }
        [[nodiscard]] float getTailSeconds() const { return tailSeconds; }

    private:
        friend class EngineSlots;

        [[maybe_unused]] PluginCore* core = nullptr; // the owner; the slot itself has no call to make on it
        juce::String name;
        std::atomic<bool> active{false};
        std::unique_ptr<PluginSetup> setup;
        int sequence = 0;
        float tailSeconds = 0;
        float* const* inputs = nullptr;
        int blockSize = 0;
        float sampleRate = 44100;
        juce::AudioBuffer<float> output;
    };

    EngineSlots(PluginCore* core, int numSpilloverSlots);
    ~EngineSlots();

    EngineSlots(const EngineSlots&) = delete;
    EngineSlots& operator=(const EngineSlots&) = delete;

    // Audio thread, once per block; inputs and outputs may be the same channels. Blocks longer than the
    // preallocated buffers are rendered in parts.
    void process(float* const* inputs, float* const* outputs, int numSamples,
                 const juce::AudioProcessor::BusesLayout& layout, float sampleRate);

    // With a null core no hooks are called.
    void swapInPendingSetup(PluginCore* core);

    [[nodiscard]] PluginSetup* getPending() const { return pending.get(); }
    // A pending set-up not yet swapped in is deleted.
    void setPending(std::unique_ptr<PluginSetup> setup, int swapReason);

    [[nodiscard]] PluginSetup* getCurrentSetup() const { return currentSlot.getSetup(); }
    [[nodiscard]] const Slot& getCurrentSlot() const { return currentSlot; }
    [[nodiscard]] int getNumSpilloverSlots() const { return static_cast<int>(spilloverSlots.size()); }
    [[nodiscard]] const Slot& getSpilloverSlot(int index) const { return *spilloverSlots[static_cast<size_t>(index)]; }

    [[nodiscard]] AudioThreadCall& getAudioThreadCall() { return audioThreadCall; }
    [[nodiscard]] size_t getNumGarbageItems() const { return garbage.size(); }

private:
    void processPart(float* const* inputs, float* const* outputs, int numSamples,
                     const juce::AudioProcessor::BusesLayout& layout, float sampleRate);
    void empty(Slot& slot);
    void render(Slot& slot);
    static void ensureSize(juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

    std::vector<std::unique_ptr<Slot>> spilloverSlots;
    int samplesUntilTailCheck = 0;
    LockFreeGarbageCollection<PluginSetup, 64> garbage;
    Slot currentSlot;
    juce::AudioBuffer<float> inputCopy;
    juce::AudioBuffer<float> silence;
    std::unique_ptr<PluginSetup> pending;
    int swapReason = 1;
    AudioThreadCall audioThreadCall;
    // Channel pointers of one part of a long block.
    std::vector<float*> partInputs;
    std::vector<float*> partOutputs;
};

} // namespace qx
