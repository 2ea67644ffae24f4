#pragma once

#include "core/parameters/ParameterAddress.h"
#include "core/processor/EngineSlots.h"
#include "core/processor/HostEventsReceiver.h"
#include "core/processor/PluginSetup.h"
#include "core/processor/TapDetector.h"
#include "core/threads/AsapUpdater.h"
#include "core/threads/RealtimeSafeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace qx
{

class PluginAutomation;
class PresetManager;

// What a state holds and how it loads. The numbers are stored.
enum class StateMode : int
{
    // The host's copy, and the A/B compare slots.
    host = 0,
    // Presets, state files and exports: the set-up alone.
    preset = 1,
    // Undo snapshots; always loaded in place.
    undo = 2,
};

// Where the tempo that the engine follows comes from. The numbers are stored.
enum class BpmSource : int
{
    host = 0,
    stored = 1,
    setup = 2,
};

// The framework's audio processor: it owns the engine slots, the host-event queue, the state and undo history,
// the edit gestures and the list of host automation parameters, and tells the program about changes through its
// listeners, always on the message thread. The product derives from it.
class PluginCore : public juce::AudioProcessor, private HostEventsReceiver::Delegate
{
public:
    struct Settings
    {
        Settings();

        [[nodiscard]] Settings withBuses(const BusesProperties& newBuses) const;
        [[nodiscard]] Settings withPlayPositionFeed(bool feed) const;
        [[nodiscard]] Settings withUndoSnapshotPerGesture(bool snapshot) const;
        [[nodiscard]] Settings withLatencyReporting(bool report) const;
        [[nodiscard]] Settings withSpilloverSlots(int count) const;

        BusesProperties buses;
        bool feedPlayPosition = true;
        bool undoSnapshotPerGesture = true;
        bool reportLatency = false;
        int numSpilloverSlots = 4;
    };

    // Every callback is raised on the message thread (or the offline rendering thread); all default to nothing.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bpmChanged(PluginCore*) {}
        virtual void busesLayoutChanged(PluginCore*) {}
        virtual void sampleRateChanged(PluginCore*) {}
        virtual void undoHistoryChanged(PluginCore*) {}
        virtual void stateApplied(PluginCore*, int /*mode*/) {}
        virtual void stateLoading(PluginCore*, bool /*finished*/) {}
        virtual void sourcePresetChanged(PluginCore*) {}
        virtual void setupDirtyChanged(PluginCore*) {}
        virtual void parameterChanged(PluginCore*, const ParameterAddress&) {}
        virtual void parameterChanged(PluginCore* core, const ParameterAddress& address, void* /*source*/)
        {
            parameterChanged(core, address);
        }
        virtual void auxiliaryParameterEvent(PluginCore*, const ParameterAddress&) {}
        virtual void auxiliaryParameterEvent(PluginCore* core, const ParameterAddress& address, void* /*source*/)
        {
            auxiliaryParameterEvent(core, address);
        }
        virtual void parameterGestureBegan(PluginCore*, const ParameterAddress&) {}
        virtual void parameterGestureEnded(PluginCore*, const ParameterAddress&) {}
    };

    // A listener made of optional functions, one per callback; its owner adds it to the core and removes it.
    class LambdaListener;

    class MidiListener
    {
    public:
        virtual ~MidiListener() = default;
        virtual void midiMessageReceived(PluginCore*, const juce::MidiMessage&) = 0;
    };

    // Snapshots of undo states; `position` is the one that matches the current state.
    class UndoHistory
    {
    public:
        void push(std::unique_ptr<juce::XmlElement> snapshot, const juce::String& description);
        void clear();

        [[nodiscard]] int getPosition() const { return position; }
        [[nodiscard]] int size() const { return static_cast<int>(snapshots.size()); }
        [[nodiscard]] bool canUndo() const { return position > 0; }
        [[nodiscard]] bool canRedo() const { return !snapshots.empty() && position < size() - 1; }
        [[nodiscard]] const juce::XmlElement* getSnapshot(int index) const;
        [[nodiscard]] juce::String getDescription(int index) const { return descriptions[index]; }

    private:
        friend class PluginCore;

        int position = -1;
        std::vector<std::unique_ptr<juce::XmlElement>> snapshots;
        juce::StringArray descriptions;
    };

    explicit PluginCore(const Settings& settings);
    ~PluginCore() override;

    //==============================================================================
    // The core's own operations that the product may replace.
    [[nodiscard]] virtual juce::Component* createEditorContent();
    [[nodiscard]] virtual bool shouldConfirmLosingChanges();
    [[nodiscard]] virtual bool excludedParametersLeaveSetupClean() { return true; }
    [[nodiscard]] virtual bool excludedParametersMarkSetupDirty() { return !excludedParametersLeaveSetupClean(); }
    virtual bool handleMidiMessage(const juce::MidiMessage&) { return false; }
    virtual void afterStateApplied(int /*mode*/) {}
    virtual void setupAboutToSwap(int /*reason*/, PluginSetup* /*incoming*/) {}
    virtual void setupSwapped(int /*reason*/, PluginSetup* /*outgoing*/) {}

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& block) override;
    void setStateInformation(const void* data, int size) override;
    void processorLayoutsChanged() override;
    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }

    //==============================================================================
    // Called by the product once it has finished building the core, before anyone asks for the effective processor.
    void markConstructed() { constructed = true; }
    void setLoadsStateInPlace(bool inPlace) { loadsStateInPlace = inPlace; }
    void setLocksAudioForInPlaceLoad(bool locks) { locksAudioForInPlaceLoad = locks; }

    // The processor that the host really drives: this core once built with its resources loaded, else the failed-
    // load placeholder, which then owns this core. Asked during construction, it answers this core and keeps no
    // answer.
    [[nodiscard]] juce::AudioProcessor* getEffectiveProcessor();
    // Hands the caller the processor that stands for this core; the product's `createPluginCore` returns it.
    [[nodiscard]] static std::unique_ptr<juce::AudioProcessor>
    releaseEffectiveProcessor(std::unique_ptr<PluginCore> core);

    [[nodiscard]] PluginSetup* getCurrentSetup() const;
    [[nodiscard]] PluginSetup* getSetup() const { return getCurrentSetup(); }
    [[nodiscard]] EngineSlots* getEngineSlots() const { return engineSlots.get(); }

    // The host owns the parameter from now on.
    void addAutomationParameter(std::unique_ptr<PluginAutomation> parameter);
    [[nodiscard]] const std::vector<PluginAutomation*>& getAutomationParameters() const { return automationParameters; }

    // The toolkit's processor listeners stay reachable beside the core's own.
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }
    void addMidiListener(MidiListener* listener) { midiListeners.add(listener); }
    void removeMidiListener(MidiListener* listener) { midiListeners.remove(listener); }

    //==============================================================================
    // State.
    void getStateInformation(juce::MemoryBlock& block, int mode);
    void createStateBlock(juce::MemoryBlock& block, int mode) { getStateInformation(block, mode); }
    [[nodiscard]] std::unique_ptr<juce::XmlElement> createStateXml(int mode);
    // A block that is empty or begins with "QX_NODATA" applies nothing and succeeds.
    [[nodiscard]] juce::Result setStateFromBinary(const void* data, int size, int mode);
    // A failed application leaves the state as it was.
    [[nodiscard]] juce::Result applyStateXml(const juce::XmlElement& xml, int mode);

    [[nodiscard]] bool isSetupDirty() const { return setupDirty; }
    void setSetupDirty(bool dirty, bool notify);
    void setSourcePreset(const juce::String& bankName, const juce::String& presetName, const juce::String& presetIdText,
                         bool notify);

    // Parameter setters; an unknown address changes nothing and answers false.
    bool setParameterNormalised(const ParameterAddress& address, float value, bool notify, void* source = nullptr);
    bool setParameterBool(const ParameterAddress& address, bool value, bool notify, void* source = nullptr);
    bool setParameterIndex(const ParameterAddress& address, int index, bool notify, void* source = nullptr);

    // Gestures on one address nest; the host sees one gesture per parameter.
    void beginParameterGesture(const ParameterAddress& address, bool notify);
    void endParameterGesture(const ParameterAddress& address, bool notify);
    [[nodiscard]] bool isGestureOpen(const ParameterAddress& address) const;

    // Undo.
    void resetUndoHistory(const juce::String& description);
    [[nodiscard]] UndoHistory& getUndoHistory() { return undoHistory; }
    // When on, every ended gesture pushes its own snapshot; when off, the widgets' carers push them.
    [[nodiscard]] bool takesUndoSnapshotPerGesture() const { return undoSnapshotPerGesture; }
    // Pushes a snapshot of the current state and tells the listeners.
    void pushUndoSnapshot(const juce::String& description);
    // Step back or forward and apply that snapshot; false when there is none or it failed to apply.
    bool undo();
    bool redo();
    void notifyUndoHistoryChanged();

    // Presets and state files. A failure changes nothing.
    [[nodiscard]] juce::Result loadPreset(PresetManager& manager, int bankIndex, int presetIndex);
    [[nodiscard]] bool savePreset(PresetManager& manager, int bankIndex, int presetIndex, const juce::String& name);
    // A new preset at position (-1: at the end) holding the current state, in one transaction, so that no moment
    // sees an empty slot in its place.
    [[nodiscard]] bool saveNewPreset(PresetManager& manager, int bankIndex, int position, const juce::String& name);
    [[nodiscard]] juce::Result loadStateFromFile(const juce::File& file, const juce::String& presetName,
                                                 const juce::String& presetIdText);

    //==============================================================================
    // Tempo.
    [[nodiscard]] BpmSource getBpmSource() const { return static_cast<BpmSource>(bpmSource.load()); }
    void setBpmSource(BpmSource source) { bpmSource.store(static_cast<int>(source)); }
    [[nodiscard]] float getHostBpm() const { return hostBpm.load(); }
    [[nodiscard]] float getStoredBpm() const { return storedBpm.load(); }
    void setStoredBpm(float bpm) { storedBpm.store(bpm); }
    [[nodiscard]] double getPlayPosition() const { return playPosition.load(); }
    [[nodiscard]] TapDetector& getTapDetector() { return tapDetector; }

    [[nodiscard]] juce::ValueTree& getHostStoredProperties() { return hostStoredProperties; }
    [[nodiscard]] juce::NamedValueSet& getUndoableProperties() { return undoableProperties; }

    // Values that editors keep across the opening and closing of their windows; never stored in any state.
    juce::NamedValueSet transientProperties;

    // How many cores are alive in the process.
    [[nodiscard]] static int getNumLiveCores();

private:
    struct Gesture
    {
        std::vector<PluginAutomation*> automations;
        // Gestures opened on the address and not yet ended.
        int depth = 0;
    };

    void handleHostMidiMessage(const juce::MidiMessage& message) override;
    void handleHostSetStateInformation(const void* data, int size) override;

    void updateBuses();
    void updateLatency(int numSamples);
    [[nodiscard]] float tempoFor(int source, const PluginSetup& setup) const;
    [[nodiscard]] juce::Result loadSetup(const juce::XmlElement& xml, int mode);
    bool stepUndoHistory(int step);
    // Stores the current state into the slot (insert: as a new one there); the slot then becomes the source preset
    // of a clean state with a fresh history.
    bool storeCurrentState(PresetManager& manager, bool insert, int bankIndex, int presetIndex,
                           const juce::String& name, int flag);
    template <typename Set>
    bool setParameter(const ParameterAddress& address, bool notify, void* source, Set&& set);

    juce::ValueTree hostStoredProperties{"host_stored_properties"};
    std::atomic<bool> constructed{false};
    bool loadsStateInPlace = true;
    bool locksAudioForInPlaceLoad = true;
    bool setupDirty = false;
    juce::NamedValueSet undoableProperties;
    juce::ListenerList<Listener> listeners;
    juce::ListenerList<MidiListener> midiListeners;
    bool reportLatency = false;
    std::atomic<int> latencySamples{0};
    BusesLayout busesLayout;
    std::unique_ptr<AsapUpdater> busesLayoutNotifier;
    std::atomic<float> sampleRate{0};
    std::unique_ptr<AsapUpdater> sampleRateNotifier;
    std::atomic<int> bpmSource{static_cast<int>(BpmSource::host)};
    std::atomic<float> storedBpm{120};
    std::atomic<float> hostBpm{120};
    std::unique_ptr<RealtimeSafeNotifier> bpmNotifier;
    bool feedPlayPosition = true;
    std::atomic<double> playPosition{0};
    std::unique_ptr<EngineSlots> engineSlots;
    HostEventsReceiver hostEvents;
    UndoHistory undoHistory;
    bool undoSnapshotPerGesture = true;
    std::vector<PluginAutomation*> automationParameters;
    std::map<ParameterAddress, Gesture> gestures;
    std::vector<ParameterAddress> openGestureAddresses;
    // Decided once on the message thread; the audio thread reads it.
    std::atomic<juce::AudioProcessor*> effectiveProcessor{nullptr};
    int stateApplyDepth = 0;
    TapDetector tapDetector;
    bool registered = false;

    JUCE_DECLARE_NON_COPYABLE(PluginCore)
};

} // namespace qx
