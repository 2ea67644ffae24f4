/*
 * Looks after the plug-in's state as a whole: the start-up files, the A/B comparison, the notes
 * called scribbles, and saving to a file. The constructor writes the fresh state, loads a preset
 * or the user's initial file over it, and only then fills the second compare slot, so both slots
 * start equal. Edits to scribbles go to the set-up first, then mark it as changed, then reach the
 * listeners. Automation links each host parameter to an address in the current set-up and carries
 * values both ways.
 */
#include "product/QorsCore.h"

#include "core/platform/FileReplacement.h"
#include "core/presets/PresetManager.h"
#include "core/resources/PluginResources.h"
#include "product/QorsSetup.h"
#include "ProductInfo.h"

#include <utility>

// GCC 12 takes the iterator that JUCE's listener list keeps on the stack during a call for a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

namespace
{

// The compare slots use the host form of the state and saved files the preset form; a block has to
// be read back in the mode it was written in.
constexpr int hostState = static_cast<int>(qx::StateMode::host);
constexpr int presetState = static_cast<int>(qx::StateMode::preset);

juce::String quotedPath(const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

juce::String wrapperName(juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
    case juce::AudioProcessor::wrapperType_Undefined:
        return "Undefined";
    case juce::AudioProcessor::wrapperType_VST:
        return "VST2";
    case juce::AudioProcessor::wrapperType_VST3:
        return "VST3";
    case juce::AudioProcessor::wrapperType_AudioUnit:
        return "AU";
    case juce::AudioProcessor::wrapperType_AAX:
        return "AAX";
    case juce::AudioProcessor::wrapperType_Standalone:
        return "App";
    default:
        return "Unknown";
    }
}

} // namespace

//==============================================================================
QorsCore::Automation::Automation(QorsCore* owner, const qx::ParameterAddress& boundAddress)
    : qx::PluginAutomation(owner, "ga" + boundAddress.parameterName,
                           owner->getCurrentSetup()->getParameterName(boundAddress),
                           owner->getCurrentSetup()->getParameterDefaultNormalised(boundAddress))
    , address(boundAddress)
{
}

bool QorsCore::Automation::isBoundTo(const qx::ParameterAddress& other) const
{
    return other == address;
}

void QorsCore::Automation::refreshFromCore()
{
    // Told to the host without coming back as a host change: the echo would turn the stored plain value into the
    // plain value of its normalised position, so a preset would load differently depending on what came before.
    if (auto* setup = getCore()->getCurrentSetup())
        setValueFromCore(setup->getParameterNormalised(address));
}

void QorsCore::Automation::applyHostValue(bool)
{
    // Asking without creating keeps a call from the host from bringing a message manager into
    // being on the wrong thread.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    // A change from another thread, such as the audio thread, is stored without notification. With
    // no message manager at all it counts as notifying.
    const bool notify = manager == nullptr || manager->isThisTheMessageThread();
    getCore()->setParameterNormalised(address, getValue(), notify, nullptr);
}

//==============================================================================
QorsCore::QorsCore(const Settings& settings, bool loadFirstBankPreset) : qx::PluginCore(settings)
{
    auto* resources = qx::PluginResources::getInstance();
    // Without resources there is no user folder, so no file is touched and the second compare slot
    // stays empty.
    if (!qx::PluginResources::isInstanceLoaded())
        return;

    setLoadsStateInPlace(true);
    setLocksAudioForInPlaceLoad(false);

    const auto userFolder = resources->getUserDataFolder();
    defaultFile = userFolder.getChildFile("default.bin");
    initialFile = userFolder.getChildFile("initial.bin");

    // The fresh state is written at every start, so that "default.bin" always matches this version.
    saveStateToFile(defaultFile, true, "Initial Preset", {}).wasOk();
    // Copied only when missing, so an initial preset that the user has saved survives later
    // starts, while the default file is rewritten.
    if (!initialFile.existsAsFile())
        qx::replaceFileWithCopy(defaultFile, initialFile).wasOk();
    // Saving with makeCurrent has just named the state "Initial Preset"; the name is cleared again
    // until a preset is really loaded.
    getCurrentSetup()->setSourcePresetName({});

    bool loaded = false;
    // The search covers the banks in order and ends at the first preset that isn't empty, whatever
    // its loading answers. The initial file is then left alone.
    if (loadFirstBankPreset)
        if (auto* manager = resources->getUserPresetManager())
            for (int bank = 0; bank < manager->getNumBanks() && !loaded; ++bank)
                for (int preset = 0; preset < manager->getNumPresets(bank) && !loaded; ++preset)
                    if (!manager->isPresetEmpty(bank, preset))
                    {
                        loadPreset(*manager, bank, preset).wasOk();
                        loaded = true;
                    }
    // An empty file is passed over and the fresh state stays.
    if (!loaded && initialFile.existsAsFile() && initialFile.getSize() > 0)
        loadStateFromFile(initialFile, "Initial Preset", {}).wasOk();

    // This must follow the loading, or the first switch to the other slot would bring back the
    // fresh state instead of the loaded one.
    createStateBlock(otherSlot, hostState);
}

QorsCore::~QorsCore() = default;

QorsSetup* QorsCore::getQorsSetup() const
{
    return dynamic_cast<QorsSetup*>(getCurrentSetup());
}

juce::String QorsCore::getVersionDescription(bool withRevision)
{
    // The host may hold another processor object in front of this core, and that one knows the
    // plug-in format. Without one, the core's own type is used.
    auto* effective = getEffectiveProcessor();
    const auto type = effective != nullptr ? effective->wrapperType : wrapperType;
    juce::String text = juce::String(qor::build::productVersion) + " (" + wrapperName(type) + ", Intel 64-bit";
    // With a build number of 2571 in a VST3 host the brackets hold "VST3, Intel 64-bit, #2571",
    // and the revision follows on request.
    if (getBuildNumber() > 0)
        text << ", #" << getBuildNumber();
    if (withRevision && getRevision().isNotEmpty())
        text << ", " << getRevision();
    return text + ")";
}

//==============================================================================
void QorsCore::selectCompareSlot(bool slotA, bool notify)
{
    if (slotA == compareSlotA)
        return;
    // The current state is captured before the other one is loaded over it, then takes its place
    // in the slot. Going from A to B thus leaves A's latest edits in otherSlot. The flag changes
    // before the listeners are called, so they see the new side.
    juce::MemoryBlock current;
    createStateBlock(current, hostState);
    setStateFromBinary(otherSlot.getData(), static_cast<int>(otherSlot.getSize()), hostState).wasOk();
    otherSlot = std::move(current);
    compareSlotA = slotA;
    if (notify)
        qorsListeners.call([this](QorsCoreListener& l) { l.compareSlotChanged(this); });
}

// Overwrites the inactive side only; what is playing and which side is active stay the same.
void QorsCore::copyCurrentToOtherSlot()
{
    createStateBlock(otherSlot, hostState);
}

//==============================================================================
int QorsCore::addScribble(const juce::String& text, juce::Point<int> position, bool notify, float height)
{
    auto* setup = getQorsSetup();
    // Zero answers that there is no set-up to hold the note.
    if (setup == nullptr)
        return 0;
    const int id = setup->addScribble(text, position, height);
    setSetupDirty(true, notify);
    if (notify)
        qorsListeners.call([this, id](QorsCoreListener& l) { l.scribbleAdded(this, id); });
    return id;
}

void QorsCore::removeScribble(int id, bool notify)
{
    auto* setup = getQorsSetup();
    // Removing an unknown id neither marks the set-up as changed nor calls a listener.
    if (setup == nullptr || !setup->removeScribble(id))
        return;
    setSetupDirty(true, notify);
    if (notify)
        qorsListeners.call([this, id](QorsCoreListener& l) { l.scribbleRemoved(this, id); });
}

// The common path of the three setters below. The change writes the new value and answers whether
// it differed; the notification is the listener's member function to call with the id.
template <typename Change, typename Notify>
void QorsCore::changeScribble_(int id, bool notify, Change&& change, Notify&& notification)
{
    auto* setup = getQorsSetup();
    auto* note = setup != nullptr ? setup->getScribble(id) : nullptr;
    // An unknown id, or a value that is already there, changes nothing.
    if (note == nullptr || !change(*note))
        return;
    setSetupDirty(true, notify);
    if (notify)
        qorsListeners.call([this, id, &notification](QorsCoreListener& l) { (l.*notification)(this, id); });
}

void QorsCore::setScribbleText(int id, const juce::String& text, bool notify)
{
    // std::exchange stores the new text and returns the old one, so the comparison is true only
    // for a real change. Setting "a" over "a" gives false, and the set-up isn't marked as changed.
    changeScribble_(
        id, notify, [&text](ScribbleData& note) { return std::exchange(note.text, text) != text; },
        &QorsCoreListener::scribbleTextChanged);
}

void QorsCore::setScribbleHeight(int id, bool notify, float height)
{
    // The heights are compared exactly: 12 over 12 is no change, 14 over 12 is one.
    changeScribble_(
        id, notify, [height](ScribbleData& note) { return std::exchange(note.height, height) != height; },
        &QorsCoreListener::scribbleHeightChanged);
}

void QorsCore::setScribblePosition(int id, juce::Point<int> position, bool notify)
{
    changeScribble_(
        id, notify, [position](ScribbleData& note) { return std::exchange(note.position, position) != position; },
        &QorsCoreListener::scribblePositionChanged);
}

//==============================================================================
juce::Result QorsCore::saveStateToFile(const juce::File& file, bool makeCurrent, const juce::String& presetName,
                                       const juce::String& presetIdText)
{
    if (file.isDirectory())
        return juce::Result::fail(quotedPath(file) + " already exists and is a directory");

    juce::MemoryBlock state;
    createStateBlock(state, presetState);

    // The old file stays until the new one is complete, so a failed write never loses the start-up preset.
    const bool existed = file.existsAsFile();
    if (const auto replaced = qx::replaceFileContent(file, state); replaced.failed())
    {
        const auto& reason = replaced.getErrorMessage();
        // The reasons are told apart by how their text begins. The longer beginning has to be
        // tested first, because "Cannot write" matches it as well. This ties the code to the
        // wording of replaceFileContent: a reworded reason would end in the last message.
        if (reason.startsWith("Cannot write beside"))
            return juce::Result::fail(existed ? quotedPath(file) + " already exists and cannot be replaced"
                                              : "Unable to write to " + quotedPath(file));
        if (reason.startsWith("Cannot write"))
            return juce::Result::fail("An error occurred when writing to " + quotedPath(file));
        return juce::Result::fail(quotedPath(file) + " already exists and cannot be replaced");
    }

    // Reached only after a successful write, so a failed save keeps the changed mark, the source
    // preset and the undo history. With makeCurrent false the file is just a copy, and those three
    // stay as they are too.
    if (makeCurrent)
    {
        setSetupDirty(false, true);
        setSourcePreset({}, presetName, presetIdText, true);
        resetUndoHistory(presetName);
    }
    return juce::Result::ok();
}
