/*
 * Ties a plug-in instance to its host: it runs audio through the engine slots, follows the host's
 * tempo, position, rate and layout, and turns set-ups into saved states and back. Loads from the
 * host, a preset, a file or an undo step meet in applyStateXml, which has loadSetup fill a set-up
 * and then updates properties, tempo, dirty flag and listeners. Parameter edits pass through
 * setParameter, with gestures around them that the host can see. Tempo, position and rate are
 * atomics because the audio and message threads share them, and a newly built set-up reaches the
 * audio side as a pending one.
 */
#include "core/processor/PluginCore.h"

#include "core/processor/FailedAudioProcessor.h"
#include "core/processor/PluginAutomation.h"
#include "core/processor/PluginEditorComponent.h"
#include "core/processor/PluginHooks.h"
#include "core/resources/PluginResources.h"
#include "core/resources/PreferencesSet.h"
#include "ProductInfo.h"

#include "core/platform/RegularFile.h"
#include "core/presets/PresetManager.h"
#include "core/util/ForeignXml.h"

#include <algorithm>
#include <cstring>
#include <limits>

// GCC 12 takes the iterator that JUCE's listener list keeps on the stack during a call for a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

namespace qx
{

namespace
{

// The live cores of the process, and the resources that the first one created and the last one deletes.
struct Registry
{
    // Held while cores are added or removed and while the resources are created or deleted.
    juce::CriticalSection lock;
    juce::SortedSet<PluginCore*> cores;
    std::unique_ptr<PluginResources> resources;
};

Registry& registry()
{
    // Built on the first call, which C++ makes thread-safe, so it exists whenever the first core
    // asks for it.
    static Registry instance;
    return instance;
}

// Marks a block that carries no state: setStateFromBinary accepts data that begins with it and
// changes nothing.
constexpr const char* noDataMarker = "QX_NODATA";

// The channels of the bigger side of a layout, every bus counted.
int totalChannels(const juce::AudioProcessor::BusesLayout& layout)
{
    int inputs = 0;
    int outputs = 0;
    for (const auto& bus : layout.inputBuses)
        inputs += bus.size();
    for (const auto& bus : layout.outputBuses)
        outputs += bus.size();
    // Inputs and outputs share the channels of one buffer, so the bigger side counts and not the
    // sum: two stereo inputs and one stereo output need 4 channels.
    return juce::jmax(inputs, outputs);
}

bool isMode(int mode, StateMode expected)
{
    return mode == static_cast<int>(expected);
}

} // namespace

//==============================================================================
PluginCore::Settings::Settings()
    : buses(BusesProperties()
                .withInput("Input", juce::AudioChannelSet::stereo(), false)
                .withOutput("Output", juce::AudioChannelSet::stereo(), false))
{
}

// Like the other builders below, this returns a changed copy, so calls can be chained and the
// original keeps its values.
PluginCore::Settings PluginCore::Settings::withBuses(const BusesProperties& newBuses) const
{
    auto copy = *this;
    copy.buses = newBuses;
    return copy;
}

PluginCore::Settings PluginCore::Settings::withPlayPositionFeed(bool feed) const
{
    auto copy = *this;
    copy.feedPlayPosition = feed;
    return copy;
}

PluginCore::Settings PluginCore::Settings::withUndoSnapshotPerGesture(bool snapshot) const
{
    auto copy = *this;
    copy.undoSnapshotPerGesture = snapshot;
    return copy;
}

PluginCore::Settings PluginCore::Settings::withLatencyReporting(bool report) const
{
    auto copy = *this;
    copy.reportLatency = report;
    return copy;
}

PluginCore::Settings PluginCore::Settings::withSpilloverSlots(int count) const
{
    auto copy = *this;
    copy.numSpilloverSlots = count;
    return copy;
}

//==============================================================================
void PluginCore::UndoHistory::push(std::unique_ptr<juce::XmlElement> snapshot, const juce::String& description)
{
    // The new entry always ends up at the new position. At position 1 of four snapshots, entries 0
    // and 1 stay, 2 and 3 go, and the new one becomes entry 2. After clear() the position is -1,
    // so the first push lands at 0.
    ++position;
    // The redo tail goes.
    snapshots.resize(static_cast<size_t>(position));
    descriptions.removeRange(position, descriptions.size() - position);
    snapshots.push_back(std::move(snapshot));
    descriptions.add(description);
}

void PluginCore::UndoHistory::clear()
{
    snapshots.clear();
    descriptions.clear();
    position = -1;
}

const juce::XmlElement* PluginCore::UndoHistory::getSnapshot(int index) const
{
    // An index outside the history, such as -1 from a step below the first entry, gives null, and
    // stepUndoHistory takes null as nothing to step to.
    return juce::isPositiveAndBelow(index, size()) ? snapshots[static_cast<size_t>(index)].get() : nullptr;
}

//==============================================================================
PluginCore::PluginCore(const Settings& settings)
    : juce::AudioProcessor(settings.buses)
    , reportLatency(settings.reportLatency)
    , feedPlayPosition(settings.feedPlayPosition)
    , undoSnapshotPerGesture(settings.undoSnapshotPerGesture)
{
    auto& shared = registry();
    {
        const juce::ScopedLock sl(shared.lock);
        if (shared.cores.isEmpty() && shared.resources == nullptr)
            shared.resources = createPluginResources();
    }
    // Without resources the core stays a shell with no slots and no notifiers. This is why later
    // methods test those for null, and why getEffectiveProcessor puts a placeholder in front of
    // such a core.
    if (!PluginResources::isInstanceLoaded())
        return;

    {
        const juce::ScopedLock sl(shared.lock);
        shared.cores.add(this);
        registered = true;
    }
    engineSlots = std::make_unique<EngineSlots>(this, settings.numSpilloverSlots);
    engineSlots->setPending(createPluginSetup(), static_cast<int>(StateMode::preset));
    // Swapped in here and not by the audio thread, so that getCurrentSetup already has an answer
    // when resetUndoHistory takes the first snapshot.
    engineSlots->swapInPendingSetup(nullptr);
    // Later swaps run through this task: loadSetup leaves a pending set-up and asks for the call,
    // and processBlock services it.
    engineSlots->getAudioThreadCall().task = [this] { engineSlots->swapInPendingSetup(this); };

    resetUndoHistory("Default state");

    hostEvents.setDelegate(this);
    hostEvents.setProcessor(this);

    // A tempo change is found inside processBlock, so its notifier has to suit the audio thread.
    // Layout and rate changes come from the host's preparation calls and use the plainer updater.
    bpmNotifier =
        std::make_unique<RealtimeSafeNotifier>([this] { listeners.call([this](Listener& l) { l.bpmChanged(this); }); });
    busesLayoutNotifier =
        std::make_unique<AsapUpdater>([this] { listeners.call([this](Listener& l) { l.busesLayoutChanged(this); }); });
    sampleRateNotifier =
        std::make_unique<AsapUpdater>([this] { listeners.call([this](Listener& l) { l.sampleRateChanged(this); }); });
}

PluginCore::~PluginCore()
{
    // Detached first, so that events dispatched from here on find no delegate while the members
    // are being destroyed.
    hostEvents.setDelegate(nullptr);
    if (!registered)
        return;
    // Set-ups and their engines are destroyed before the shared resources, which go with the last
    // registered core.
    engineSlots.reset();
    auto& shared = registry();
    const juce::ScopedLock sl(shared.lock);
    shared.cores.removeValue(this);
    if (shared.cores.isEmpty())
        shared.resources.reset();
}

int PluginCore::getNumLiveCores()
{
    const juce::ScopedLock sl(registry().lock);
    return registry().cores.size();
}

//==============================================================================
juce::Component* PluginCore::createEditorContent()
{
    auto* label = new juce::Label("editorContent", "Editor Content");
    label->setColour(juce::Label::outlineColourId, juce::Colour(0xffff0000));
    label->setColour(juce::Label::textColourId, juce::Colour(0xffff0000));
    label->setColour(juce::Label::backgroundColourId, juce::Colour(0xff8b0000));
    label->setJustificationType(juce::Justification::centred);
    label->setSize(300, 150);
    return label;
}

bool PluginCore::shouldConfirmLosingChanges()
{
    auto* resources = PluginResources::getInstance();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    // When no preferences can be read the answer is yes, so the user is asked rather than losing
    // changes unasked.
    return preferences == nullptr || static_cast<bool>(preferences->get(PreferencesSet::confirmLosingChanges));
}

const juce::String PluginCore::getName() const
{
    return qor::build::productName;
}

juce::AudioProcessorEditor* PluginCore::createEditor()
{
    return new PluginEditorComponent(this);
}

juce::AudioProcessor* PluginCore::getEffectiveProcessor()
{
    // The choice is made once and kept, so the host and the audio callback deal with the same
    // processor throughout.
    if (auto* decided = effectiveProcessor.load())
        return decided;
    // Asked while the product still builds the core: answered, but not decided yet. A placeholder made now would
    // own a core that is only half built.
    if (!constructed)
        return this;
    const bool loaded = engineSlots != nullptr && PluginResources::isInstanceLoaded();
    // For a failed load the placeholder takes ownership of this core, and release() leaves the
    // placeholder itself to whoever receives the pointer. From then on the core must not be
    // deleted directly.
    if (loaded)
        effectiveProcessor.store(this);
    else
        effectiveProcessor.store(createFailedAudioProcessor(std::unique_ptr<PluginCore>(this)).release());
    return effectiveProcessor.load();
}

std::unique_ptr<juce::AudioProcessor> PluginCore::releaseEffectiveProcessor(std::unique_ptr<PluginCore> core)
{
    if (core == nullptr)
        return nullptr;
    // Its constructor has returned, so the core is as built as it will be.
    core->markConstructed();
    // After this call the core may belong to the placeholder while the local pointer still holds
    // it too. One of the two releases below must run before the function ends, or the core would
    // be deleted twice.
    auto* effective = core->getEffectiveProcessor();
    if (effective == core.get())
        return std::unique_ptr<juce::AudioProcessor>(core.release());
    // The placeholder owns the core already.
    (void)core.release();
    return std::unique_ptr<juce::AudioProcessor>(effective);
}

PluginSetup* PluginCore::getCurrentSetup() const
{
    return engineSlots != nullptr ? engineSlots->getCurrentSetup() : nullptr;
}

void PluginCore::addAutomationParameter(std::unique_ptr<PluginAutomation> parameter)
{
    // addParameter takes ownership, so the list keeps plain pointers, valid as long as the base
    // class holds the parameters. attached() comes last, when both know the parameter.
    auto* raw = parameter.get();
    addParameter(parameter.release());
    automationParameters.push_back(raw);
    raw->attached();
}

//==============================================================================
void PluginCore::updateBuses()
{
    const auto layout = getBusesLayout();
    // Both prepareToPlay and the layout callback come here, often with nothing new. The comparison
    // keeps a repeated call from preparing the engine again and from notifying listeners.
    if (layout == busesLayout)
        return;
    busesLayout = layout;
    if (auto* setup = getCurrentSetup(); setup != nullptr && !setup->hasBusesLayout(layout))
    {
        setup->setBusesLayout(layout);
        setup->prepareEngine();
    }
    // Null until the constructor has nearly finished, and for good in a core whose resources
    // failed to load.
    if (busesLayoutNotifier != nullptr)
        busesLayoutNotifier->trigger();
}

void PluginCore::processorLayoutsChanged()
{
    updateBuses();
}

void PluginCore::prepareToPlay(double, int maximumBlockSize)
{
    updateBuses();
    // The first argument is ignored: the rate comes from getSampleRate, so the caller must have
    // set it on the processor beforehand, as JUCE's wrappers do.
    const auto rate = static_cast<float>(getSampleRate());
    if (rate != sampleRate.load())
    {
        sampleRate.store(rate);
        // A set-up that already runs at this rate is not prepared again. Set-ups loaded later get
        // the stored rate in loadSetup.
        if (auto* setup = getCurrentSetup(); setup != nullptr && setup->getSampleRate() != rate)
        {
            setup->setSampleRate(rate);
            setup->prepareEngine();
        }
        if (sampleRateNotifier != nullptr)
            sampleRateNotifier->trigger();
    }
    // Outside the rate check, because the latency is asked for a block size, and a new block size
    // alone may change it.
    updateLatency(maximumBlockSize);
}

void PluginCore::updateLatency(int numSamples)
{
    if (!reportLatency)
        return;
    auto* setup = getCurrentSetup();
    auto* engine = setup != nullptr ? setup->getEngine() : nullptr;
    if (engine == nullptr)
        return;
    const int latency = engine->getLatencySamples(numSamples);
    // This runs with every block, so the host hears only of a latency that differs from the last
    // one reported.
    if (latency != latencySamples.load())
    {
        latencySamples.store(latency);
        setLatencySamples(latency);
    }
}

void PluginCore::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (engineSlots == nullptr)
    {
        buffer.clear();
        return;
    }
    // Must come before the set-up is read: a pending one may be swapped in here, and the engine
    // fetched below has to belong to the set-up that will play this block.
    engineSlots->getAudioThreadCall().serviceFromAudioThread(getEffectiveProcessor(), true);
    updateLatency(buffer.getNumSamples());

    auto* setup = getCurrentSetup();
    auto* engine = setup != nullptr ? setup->getEngine() : nullptr;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            // A host that gives no tempo counts as 120.
            const float bpm = static_cast<float>(position->getBpm().orFallback(120.0));
            if (bpm != hostBpm.load())
            {
                hostBpm.store(bpm);
                // The host's tempo is remembered whatever the source is, but the engine follows it
                // only while the host is the source. tempoFor uses the remembered value when a
                // set-up is loaded later.
                if (bpmSource.load() == static_cast<int>(BpmSource::host) && engine != nullptr)
                    engine->setTempo(bpm);
                bpmNotifier->notify();
            }
        }
        if (feedPlayPosition)
            if (const auto position = head->getPosition();
                position && (position->getIsPlaying() || position->getIsRecording()))
            {
                // The host counts in quarter notes and the engine in whole ones: position 6.0
                // becomes 1.5. While the transport stands still, the last position is kept.
                const double wholeNotes = position->getPpqPosition().orFallback(0.0) * 0.25;
                if (wholeNotes != playPosition.load())
                {
                    playPosition.store(wholeNotes);
                    if (bpmSource.load() == static_cast<int>(BpmSource::host) && engine != nullptr)
                        engine->setPlayPosition(wholeNotes);
                }
            }
    }

    // JUCE skips clear() on a buffer already flagged as clear, so the flag is dropped first and
    // the clear() below really writes zeros.
    buffer.setNotClear();
    // The slots read and write every channel of the layout; a host that hands over fewer gets silence.
    if (buffer.getNumChannels() < totalChannels(busesLayout))
        buffer.clear();
    else if (buffer.getNumSamples() > 0)
        engineSlots->process(buffer.getArrayOfWritePointers(), buffer.getArrayOfWritePointers(), buffer.getNumSamples(),
                             busesLayout, sampleRate.load());

    if (acceptsMidi() && !midi.isEmpty())
        if (auto* event = hostEvents.acquireMidiEvent())
        {
            // The swap moves the messages without copying them and hands the host the slot's empty
            // buffer. When no slot is free, the block's messages do not reach the delegate and
            // midi stays as it was.
            event->buffer.swapWith(midi);
            hostEvents.postEvent(event);
        }
}

void PluginCore::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumSamples() == 0 || buffer.hasBeenCleared())
        return;
    // A mono input feeds every output.
    const int numIn = getTotalNumInputChannels();
    const int numOut = juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels());
    // With one input and two outputs, channel 1 becomes a copy of channel 0. With two of each the
    // loop does not run, as the input already stands in the output channels.
    for (int c = numIn; c < numOut; ++c)
        buffer.copyFrom(c, 0, buffer, 0, 0, buffer.getNumSamples());
}

//==============================================================================
void PluginCore::handleHostMidiMessage(const juce::MidiMessage& message)
{
    // The core's own handler runs before the listeners, so they find whatever it has changed.
    handleMidiMessage(message);
    midiListeners.call([this, &message](MidiListener& l) { l.midiMessageReceived(this, message); });
}

void PluginCore::handleHostSetStateInformation(const void* data, int size)
{
    // The host's call takes no result, so a failure ends here, and wasOk() merely uses up the
    // return value.
    setStateFromBinary(data, size, static_cast<int>(StateMode::host)).wasOk();
}

void PluginCore::getStateInformation(juce::MemoryBlock& block)
{
    getStateInformation(block, static_cast<int>(StateMode::host));
}

void PluginCore::setStateInformation(const void* data, int size)
{
    if (size <= 0 || data == nullptr)
        return;
    auto* event = hostEvents.acquireStateEvent();
    if (event == nullptr)
        return;
    // The host's pointer holds only during its call, while delivery comes later, so the bytes are
    // copied into the slot. The reset drops what an earlier event left in it.
    event->block.reset();
    event->block.append(data, static_cast<size_t>(size));
    hostEvents.postEvent(event);
}

//==============================================================================
void PluginCore::getStateInformation(juce::MemoryBlock& block, int mode)
{
    // Emptied first, so that a core without a set-up yields an empty block and not the caller's
    // old content.
    block.reset();
    if (const auto xml = createStateXml(mode))
        copyXmlToBinary(*xml, block);
}

std::unique_ptr<juce::XmlElement> PluginCore::createStateXml(int mode)
{
    auto* setup = getCurrentSetup();
    if (setup == nullptr)
        return nullptr;
    auto xml = setup->createXml();
    if (xml == nullptr)
        return nullptr;

    // The mode decides how much is added to the set-up: nothing for a preset, tempo and undoable
    // properties for undo, and for the host also the dirty flag, the preset's origin and the
    // stored properties. applyStateXml reads the parts back by the same modes, so a new part needs
    // a change in both places.
    if (isMode(mode, StateMode::host))
    {
        xml->setAttribute("setup_dirty", setupDirty);
        xml->setAttribute("source_bank_name", setup->getSourceBankName());
        xml->setAttribute("source_preset_name", setup->getSourcePresetName());
        xml->setAttribute("source_preset_id", setup->getSourcePresetId());
        xml->addChildElement(hostStoredProperties.createXml().release());
    }
    if (isMode(mode, StateMode::host) || isMode(mode, StateMode::undo))
    {
        // The stored tempo is written even when the host or the set-up is the source, so it is
        // there if the source is changed later.
        xml->setAttribute("core_bpm", static_cast<double>(storedBpm.load()));
        xml->setAttribute("bpm_source", bpmSource.load());
        auto* undoable = xml->createNewChildElement("undoable_properties");
        undoableProperties.copyToXmlAttributes(*undoable);
    }
    return xml;
}

juce::Result PluginCore::setStateFromBinary(const void* data, int size, int mode)
{
    // Nothing to load counts as success and leaves the state alone. A caller that sees empty data
    // as an error has to check beforehand, as loadStateFromFile does.
    if (size <= 0 || data == nullptr)
        return juce::Result::ok();
    const auto marker = std::strlen(noDataMarker);
    // The length is tested first, so memcmp never reads past the end of a block shorter than the
    // marker's nine characters.
    if (static_cast<size_t>(size) >= marker && std::memcmp(data, noDataMarker, marker) == 0)
        return juce::Result::ok();
    // Preset contents come from imported files: read them as any other XML from outside.
    const auto read = parseForeignXmlBinary(data, static_cast<size_t>(size));
    if (!read.wasOk())
        return juce::Result::fail("Invalid data");
    return applyStateXml(*read.element, mode);
}

float PluginCore::tempoFor(int source, const PluginSetup& setup) const
{
    // The set-up is a parameter because loadSetup asks twice, first with the playing set-up and
    // then with the incoming one, whose own tempo may differ.
    switch (source)
    {
    case static_cast<int>(BpmSource::host):
        return hostBpm.load();
    case static_cast<int>(BpmSource::stored):
        return storedBpm.load();
    case static_cast<int>(BpmSource::setup):
        return setup.getBpm();
    default:
        return 120;
    }
}

juce::Result PluginCore::loadSetup(const juce::XmlElement& xml, int mode)
{
    auto* current = getCurrentSetup();
    if (current == nullptr)
        return juce::Result::fail("No set-up");

    // There are two ways to load. In place, the playing set-up itself is changed, which is used
    // for undo and where loadsStateInPlace asks for it. Otherwise a new set-up is built aside, and
    // the playing one stays untouched unless the load succeeds.
    if (isMode(mode, StateMode::undo) || loadsStateInPlace)
    {
        // Kept to undo a load that fails half-way: the set-up reader may have changed some values already.
        const auto before = current->createXml();
        // JUCE's wrappers hold the callback lock while a block is processed, so taking it keeps
        // audio out of a half-loaded set-up. It stays held through the restore below and is let go
        // on return.
        std::unique_ptr<juce::ScopedLock> audioLock;
        if (locksAudioForInPlaceLoad)
            audioLock = std::make_unique<juce::ScopedLock>(getCallbackLock());
        auto result = current->loadFromXml(xml, mode);
        // The restore's own result is dropped, because the caller needs to hear why the new state
        // was refused.
        if (result.failed() && before != nullptr)
            current->loadFromXml(*before, static_cast<int>(StateMode::undo)).wasOk();
        return result;
    }

    auto incoming = createPluginSetup();
    if (incoming == nullptr)
        return juce::Result::fail("No set-up");
    // Layout and rate are matched before the hand-over, so that this thread and not the audio
    // callback does the preparing. A set-up that already fits is not prepared again.
    if (!incoming->hasBusesLayout(busesLayout))
    {
        incoming->setBusesLayout(busesLayout);
        incoming->prepareEngine();
    }
    if (incoming->getSampleRate() != sampleRate.load())
    {
        incoming->setSampleRate(sampleRate.load());
        incoming->prepareEngine();
    }
    auto* engine = incoming->getEngine();
    // A first tempo, taken from the playing set-up when set-ups are the source, since the incoming
    // one has not read its state yet.
    if (engine != nullptr)
        engine->setTempo(tempoFor(bpmSource.load(), *current));
    if (engine != nullptr && feedPlayPosition && bpmSource.load() == static_cast<int>(BpmSource::host))
        engine->setPlayPosition(playPosition.load());
    // What the new state does not mention keeps its current value.
    if (const auto currentXml = current->createXml())
        incoming->loadFromXml(*currentXml, static_cast<int>(StateMode::host)).wasOk();
    auto result = incoming->loadFromXml(xml, mode);
    if (result.failed())
        return result;
    // Set again because the load may have brought a tempo of its own. With set-ups as the source,
    // a playing one at 100 and a loaded one at 140, the engine gets 100 first and 140 here.
    if (engine != nullptr)
        engine->setTempo(tempoFor(bpmSource.load(), *incoming));
    // Ownership moves to the slots here, so everything that needs the incoming set-up has to be
    // done above.
    engineSlots->setPending(std::move(incoming), mode);
    engineSlots->getAudioThreadCall().callFromMessageThread(getEffectiveProcessor());
    return result;
}

juce::Result PluginCore::applyStateXml(const juce::XmlElement& xml, int mode)
{
    // Counts nested calls, so a state applied while another is being applied does not report the
    // end too early. The outermost call alone sends the start and the finish.
    if (++stateApplyDepth == 1)
        listeners.call([this](Listener& l) { l.stateLoading(this, false); });

    // Each way out after the count went up must run this once. A missed call would leave the count
    // above 0, and listeners would not hear of a finish again.
    const auto finish = [this]
    {
        if (--stateApplyDepth == 0)
            listeners.call([this](Listener& l) { l.stateLoading(this, true); });
    };

    // The set-up first: when it refuses the state, nothing else may change.
    auto result = loadSetup(xml, mode);
    if (result.failed())
    {
        finish();
        return result;
    }

    const bool hostMode = isMode(mode, StateMode::host);
    const bool undoMode = isMode(mode, StateMode::undo);
    if (hostMode)
        if (const auto* stored = xml.getChildByName("host_stored_properties"))
            hostStoredProperties.copyPropertiesAndChildrenFrom(juce::ValueTree::fromXml(*stored), nullptr);
    if (hostMode || undoMode)
        if (const auto* undoable = xml.getChildByName("undoable_properties"))
        {
            undoableProperties.clear();
            undoableProperties.setFromXmlAttributes(*undoable);
        }

    // An undo or redo always leaves the set-up modified.
    if (undoMode && !setupDirty)
        setSetupDirty(true, true);

    if (hostMode)
    {
        // The names with an underscore count only where the plain ones are missing. A state that
        // holds both follows the plain ones, which are those that createStateXml writes.
        const bool dirty = xml.getBoolAttribute("setup_dirty", xml.getBoolAttribute("_statedirty", false));
        setSetupDirty(dirty, true);
        auto* setup = getCurrentSetup();
        // Set directly and not through setSourcePreset, so no separate notification goes out;
        // listeners learn of the change from stateApplied.
        setup->setSourceBankName(xml.getStringAttribute("source_bank_name"));
        setup->setSourcePresetName(xml.getStringAttribute("source_preset_name", xml.getStringAttribute("_statename")));
        setup->setSourcePresetId(xml.getStringAttribute("source_preset_id", xml.getStringAttribute("_stateId")));
    }
    if (hostMode || undoMode)
    {
        // A missing tempo counts as 120, and a source other than 1 or 2 becomes 0: a bpm_source of
        // 7 is stored as 0.
        storedBpm.store(static_cast<float>(xml.getDoubleAttribute("core_bpm", 120)));
        const int source = xml.getIntAttribute("bpm_source", 0);
        bpmSource.store(source == 1 || source == 2 ? source : 0);
    }
    // After the tempo, so that the first snapshot holds the loaded one.
    if (hostMode)
        resetUndoHistory("State loaded from host");

    afterStateApplied(mode);
    // Sent after the dirty flag, tempo and history are in place, so a listener that reads the core
    // meets the new values.
    listeners.call([this, mode](Listener& l) { l.stateApplied(this, mode); });

    // The load did not pass through setParameter, so the host's parameters are brought up to date
    // here. Each refresh sits between gesture calls, which shows the host a complete edit.
    for (auto* automation : automationParameters)
    {
        automation->beginChangeGesture();
        automation->refreshFromCore();
        automation->endChangeGesture();
    }

    finish();
    return result;
}

void PluginCore::setSetupDirty(bool dirty, bool notify)
{
    // Repeating the present value does nothing, so callers need not check it and listeners hear of
    // real changes only.
    if (dirty == setupDirty)
        return;
    setupDirty = dirty;
    if (notify)
        listeners.call([this](Listener& l) { l.setupDirtyChanged(this); });
}

void PluginCore::setSourcePreset(const juce::String& bankName, const juce::String& presetName,
                                 const juce::String& presetIdText, bool notify)
{
    auto* setup = getCurrentSetup();
    if (setup == nullptr)
        return;
    bool changed = setup->setSourceBankName(bankName);
    // The setter stands before the || on purpose: the other way round, a changed bank name would
    // keep the preset name from being stored.
    changed = setup->setSourcePresetName(presetName) || changed;
    changed = setup->setSourcePresetId(presetIdText) || changed;
    if (changed && notify)
        listeners.call([this](Listener& l) { l.sourcePresetChanged(this); });
}

//==============================================================================
template <typename Set>
bool PluginCore::setParameter(const ParameterAddress& address, bool notify, void* source, Set&& set)
{
    auto* setup = getCurrentSetup();
    auto* parameter = setup != nullptr ? setup->findParameter(address, true) : nullptr;
    if (parameter == nullptr)
        return false;

    const bool changed = set(*parameter);
    int flags = changed ? PluginSetup::ChangeFlags::valueChanged : 0;
    if (changed && parameter->isStoredInSetup())
        flags |= PluginSetup::ChangeFlags::marksModified;
    // The set-up has the last word: it receives the flags and returns those that count. From here
    // on the returned valueChanged decides what happens, not the local result of the setter.
    flags = setup->parameterChanged(address, flags);

    const bool valueChanged = (flags & PluginSetup::ChangeFlags::valueChanged) != 0;
    // Host parameters are told here only while a gesture is open on this address, using the
    // automations gathered when it began.
    if (valueChanged)
        if (const auto gesture = gestures.find(address); gesture != gestures.end())
            for (auto* automation : gesture->second.automations)
                automation->coreValueChanged(address, true);
    if (!valueChanged)
        return false;

    // An excluded parameter can change and still be announced to listeners while the set-up stays
    // clean, unless excludedParametersMarkSetupDirty() says otherwise.
    const bool excludedStaysClean = parameter->isExcludedFromPresets() && !excludedParametersMarkSetupDirty();
    if ((flags & PluginSetup::ChangeFlags::marksModified) != 0 && !setupDirty && !excludedStaysClean)
        setSetupDirty(true, notify);
    if (notify)
        listeners.call([this, &address, source](Listener& l) { l.parameterChanged(this, address, source); });
    return true;
}

bool PluginCore::setParameterNormalised(const ParameterAddress& address, float value, bool notify, void* source)
{
    // The typed setters differ in this lambda alone; it runs before setParameter returns and tells
    // whether the value changed.
    return setParameter(address, notify, source, [value](Parameter& p) { return p.setNormalisedValue(value); });
}

bool PluginCore::setParameterBool(const ParameterAddress& address, bool value, bool notify, void* source)
{
    return setParameter(address, notify, source, [value](Parameter& p) { return p.setBoolValue(value); });
}

bool PluginCore::setParameterIndex(const ParameterAddress& address, int index, bool notify, void* source)
{
    return setParameter(address, notify, source, [index](Parameter& p) { return p.setIndex(index); });
}

void PluginCore::beginParameterGesture(const ParameterAddress& address, bool notify)
{
    if (auto open = gestures.find(address); open != gestures.end())
    {
        // A second gesture on the same address: the host already sees one.
        ++open->second.depth;
    }
    else
    {
        Gesture gesture;
        for (auto* automation : automationParameters)
            if (automation->isBoundTo(address))
                gesture.automations.push_back(automation);
        // An address without automations gets no entry, so isGestureOpen stays false for it. Its
        // begin and end still reach the listeners.
        if (!gesture.automations.empty())
        {
            for (auto* automation : gesture.automations)
            {
                // One automation may be bound to several addresses. Its count tells how many of
                // them have a gesture open, and the host sees a begin for the first only: with two
                // addresses the count goes from 0 to 1 to 2.
                if (automation->getGestureCount() == 0)
                {
                    automation->beginChangeGesture();
                    automation->setGestureCount(1);
                }
                else
                {
                    automation->setGestureCount(automation->getGestureCount() + 1);
                }
            }
            gesture.depth = 1;
            gestures.emplace(address, std::move(gesture));
            // Holds the same addresses as the map, in the order in which their gestures began, so
            // the two must be changed together.
            openGestureAddresses.push_back(address);
        }
    }
    if (notify)
        listeners.call([this, &address](Listener& l) { l.parameterGestureBegan(this, address); });
}

void PluginCore::endParameterGesture(const ParameterAddress& address, bool notify)
{
    // The depth is lowered inside the condition, and only for an address that has an entry. Ending
    // one of two nested gestures takes it from 2 to 1 and leaves the host's gesture open.
    if (auto open = gestures.find(address); open != gestures.end() && --open->second.depth <= 0)
    {
        for (auto* automation : open->second.automations)
        {
            const int count = automation->getGestureCount();
            automation->setGestureCount(juce::jmax(0, count - 1));
            // The host's gesture ends with the last address: a count of 2 falls to 1 and nothing
            // is sent, while a count of 1 falls to 0 and closes it.
            if (count <= 1)
            {
                automation->endChangeGesture();
                // Host values were held back during the gesture, so the next one is applied even
                // if it equals the value already stored.
                automation->setApplyNextHostValue(true);
            }
        }
        gestures.erase(open);
        openGestureAddresses.erase(std::remove(openGestureAddresses.begin(), openGestureAddresses.end(), address),
                                   openGestureAddresses.end());
    }
    // Taken once the edit is done, so the snapshot holds the values that the gesture leaves, and
    // the parameter's name describes the undo step. An address that the set-up does not know gets
    // none.
    if (undoSnapshotPerGesture)
        if (auto* setup = getCurrentSetup(); setup != nullptr && setup->findParameter(address, false) != nullptr)
            pushUndoSnapshot(setup->getParameterName(address));
    if (notify)
        listeners.call([this, &address](Listener& l) { l.parameterGestureEnded(this, address); });
}

bool PluginCore::isGestureOpen(const ParameterAddress& address) const
{
    return gestures.count(address) != 0;
}

//==============================================================================
void PluginCore::resetUndoHistory(const juce::String& description)
{
    // Leaves one entry, the present state, at position 0. An undo right afterwards finds nothing
    // at -1 and reports false.
    undoHistory.clear();
    undoHistory.push(createStateXml(static_cast<int>(StateMode::undo)), description);
    notifyUndoHistoryChanged();
}

void PluginCore::pushUndoSnapshot(const juce::String& description)
{
    undoHistory.push(createStateXml(static_cast<int>(StateMode::undo)), description);
    notifyUndoHistoryChanged();
}

void PluginCore::notifyUndoHistoryChanged()
{
    listeners.call([this](Listener& l) { l.undoHistoryChanged(this); });
}

bool PluginCore::stepUndoHistory(int step)
{
    const int target = undoHistory.position + step;
    // The snapshot still belongs to the history and is read in place. applyStateXml does not reset
    // the history in undo mode, which would delete the XML during the load.
    const auto* snapshot = undoHistory.getSnapshot(target);
    if (snapshot == nullptr)
        return false;
    const int before = undoHistory.position;
    // Moved before the load, so that listeners called during it see the new position; a refused
    // state puts the old one back.
    undoHistory.position = target;
    if (applyStateXml(*snapshot, static_cast<int>(StateMode::undo)).failed())
    {
        undoHistory.position = before;
        return false;
    }
    notifyUndoHistoryChanged();
    return true;
}

bool PluginCore::undo()
{
    return undoHistory.canUndo() && stepUndoHistory(-1);
}

bool PluginCore::redo()
{
    return undoHistory.canRedo() && stepUndoHistory(1);
}

//==============================================================================
juce::Result PluginCore::loadPreset(PresetManager& manager, int bankIndex, int presetIndex)
{
    juce::MemoryBlock block;
    if (manager.isPresetEmpty(bankIndex, presetIndex))
    {
        // An empty slot loads the default state.
        auto fresh = createPluginSetup();
        if (const auto xml = fresh != nullptr ? fresh->createXml() : nullptr)
            copyXmlToBinary(*xml, block);
    }
    else if (!manager.getPresetContent(bankIndex, presetIndex, block))
    {
        return juce::Result::fail("Unable to read the preset");
    }

    const auto bankName = manager.getBankName(bankIndex);
    const auto presetName = manager.getPresetName(bankIndex, presetIndex);
    const auto presetId = juce::String(manager.getPresetId(bankIndex, presetIndex));

    auto result =
        setStateFromBinary(block.getData(), static_cast<int>(block.getSize()), static_cast<int>(StateMode::preset));
    if (result.failed())
        return result;
    // Applying a state in preset mode leaves the origin, dirty flag and history to the caller.
    // They follow only after success, so a refused preset leaves all three as they were.
    setSourcePreset(bankName, presetName, presetId, true);
    setSetupDirty(false, true);
    resetUndoHistory(presetName);
    return result;
}

bool PluginCore::savePreset(PresetManager& manager, int bankIndex, int presetIndex, const juce::String& name)
{
    // Overwriting keeps the flag that the preset already has, while a new preset begins with 0.
    return storeCurrentState(manager, false, bankIndex, presetIndex, name,
                             manager.getPresetFlag(bankIndex, presetIndex));
}

bool PluginCore::saveNewPreset(PresetManager& manager, int bankIndex, int position, const juce::String& name)
{
    const int count = manager.getNumPresets(bankIndex);
    // A negative position means the end, and one past the end is pulled back to it: with 5
    // presets, both -1 and 9 insert at 5.
    return storeCurrentState(manager, true, bankIndex, position < 0 ? count : std::min(position, count), name, 0);
}

bool PluginCore::storeCurrentState(PresetManager& manager, bool insert, int bankIndex, int presetIndex,
                                   const juce::String& name, int flag)
{
    PresetData data;
    data.name = name;
    data.flag = flag;
    // Preset mode leaves out the tempo source, the undoable properties and what is kept for the
    // host.
    getStateInformation(data.content, static_cast<int>(StateMode::preset));
    // Content and name in one transaction; a refusal changes nothing here either.
    if (!manager.storePreset(insert, bankIndex, presetIndex, data, true))
        return false;

    // Asked after storing, when the preset at this index is the one just written and no longer the
    // one that stood there before.
    const auto presetId = juce::String(manager.getPresetId(bankIndex, presetIndex));
    const auto bankName = manager.getBankName(bankIndex);
    setSetupDirty(false, true);
    setSourcePreset(bankName, name, presetId, true);
    // The saved state becomes the first entry of a new history, so the steps made before saving
    // can no longer be undone.
    resetUndoHistory(name);
    return true;
}

juce::Result PluginCore::loadStateFromFile(const juce::File& file, const juce::String& presetName,
                                           const juce::String& presetIdText)
{
    const auto path = "\"" + file.getFullPathName() + "\"";
    // Tested first because existsAsFile is false for a directory too, and the message would then
    // say that it does not exist.
    if (file.isDirectory())
        return juce::Result::fail("Cannot load from " + path + " because it is a directory");
    if (!file.existsAsFile())
        return juce::Result::fail("Cannot load from " + path + " because it does not exist");
    // Only a regular file: a FIFO would hold the message thread for good.
    const auto read = readRegularFile(file, std::numeric_limits<size_t>::max());
    if (read.outcome == RegularFileRead::Outcome::notRegular)
        return juce::Result::fail("Cannot load from " + path + " because it is not a regular file");
    if (!read.wasRead())
        return juce::Result::fail("Unable to read from " + path);
    const auto& block = read.bytes;
    // Refused here because setStateFromBinary takes an empty block as success, and the file's name
    // would then be shown for a state that was not loaded.
    if (block.isEmpty())
        return juce::Result::fail("Cannot load from " + path + " because it is empty");

    auto result =
        setStateFromBinary(block.getData(), static_cast<int>(block.getSize()), static_cast<int>(StateMode::preset));
    if (result.failed())
        return result;
    // The bank name is emptied, as a file belongs to no bank; otherwise the last preset's bank
    // would stay attached to the new name.
    setSourcePreset({}, presetName, presetIdText, true);
    setSetupDirty(false, true);
    resetUndoHistory(presetName);
    return result;
}

} // namespace qx
