/*
 * Renders the current set-up together with the tails of replaced ones and hands tasks from the
 * message thread to the audio thread. A set-up enters through setPending(), becomes current in
 * swapInPendingSetup(), moves from there to a spill-over slot and ends in the garbage list. Each
 * block is cut into parts; a part renders the active slots into their own buffers, then mixes them
 * to the output, and from time to time drops slots whose tail is over. A slot's active flag tells
 * the rendering code that its set-up may be used, so the two must change together.
 */
#include "core/processor/EngineSlots.h"

#include "core/processor/PluginCore.h"

namespace qx
{

namespace
{

// Increased every time a slot changes hands; the smallest sequence marks the oldest slot.
std::atomic<int> sequenceCounter{1};

// fetch_add returns the value before the increase, so the first number given out is 1, above the 0
// of a slot that has not been used.
int nextSequence()
{
    return sequenceCounter.fetch_add(1);
}

// Counts channels over all buses, as the channel pointers run through them in one list: a stereo
// main bus and a stereo side chain give 4.
int channelCount(const juce::Array<juce::AudioChannelSet>& buses)
{
    int total = 0;
    for (const auto& bus : buses)
        total += bus.size();
    return total;
}

} // namespace

//==============================================================================
void AudioThreadCall::runTask()
{
    if (task)
        task();
    // The target is cleared before done is set, because done releases the waiting caller. In the
    // other order, a new call could store its target and have it wiped here.
    target.store(nullptr);
    done.store(true);
}

void AudioThreadCall::callFromMessageThread(juce::AudioProcessor* processor)
{
    jassert(processor != nullptr);
    target.store(processor);
    done.store(false);
    // Raised last, since it is what lets the audio thread take the task. If done were reset after
    // this, a quick completion could be overwritten and the loop below would wait forever.
    requested.store(true);
    const auto start = juce::Time::getMillisecondCounter();

    while (!done.load())
    {
        // Polls every 10 ms while the audio thread counts as alive. After timeoutMs it is declared
        // dead; the flag stays down until a running block raises it, so later calls to a stopped
        // device skip the wait.
        while (audioAlive.load() && !done.load())
        {
            juce::Thread::sleep(10);
            if (juce::Time::getMillisecondCounter() - start >= timeoutMs && !done.load())
                audioAlive.store(false);
        }
        if (!audioAlive.load())
        {
            // The callback lock keeps this apart from blocks the host processes under the same
            // lock. The exchange lets just one side claim the request: if the audio thread got
            // there first, nothing runs here and the outer loop waits for done.
            const juce::ScopedLock sl(processor->getCallbackLock());
            if (target.load() == processor && requested.exchange(false))
                runTask();
        }
    }
}

void AudioThreadCall::serviceFromAudioThread(juce::AudioProcessor* processor, bool audioIsRunning)
{
    if (audioIsRunning)
        audioAlive.store(true);
    if (target.load() == processor && requested.exchange(false))
        runTask();
}

//==============================================================================
EngineSlots::Slot::Slot(PluginCore* owner, const juce::String& slotName)
    : core(owner)
    , name(slotName)
    , output(maxChannels, maxBlockSamples)
{
    // Also sets the buffer's cleared flag, which the mixing in processPart() reads as "nothing to
    // add".
    output.clear();
}

EngineSlots::EngineSlots(PluginCore* core, int numSpilloverSlots)
    : currentSlot(core, "currentSlot")
    , inputCopy(maxChannels, maxBlockSamples)
    , silence(maxChannels, maxBlockSamples)
    , partInputs(maxChannels)
    , partOutputs(maxChannels)
{
    for (int i = 0; i < numSpilloverSlots; ++i)
        spilloverSlots.push_back(std::make_unique<Slot>(core, juce::String::formatted("spilloverSlot%d", i)));
    inputCopy.clear();
    silence.clear();
}

// Drops the task and the set-ups explicitly, instead of leaving the order to member destruction,
// which runs in reverse order of declaration.
EngineSlots::~EngineSlots()
{
    audioThreadCall.task = nullptr;
    pending.reset();
    currentSlot.setup.reset();
    garbage.collect();
    spilloverSlots.clear();
}

void EngineSlots::setPending(std::unique_ptr<PluginSetup> setup, int reason)
{
    pending = std::move(setup);
    swapReason = reason;
}

void EngineSlots::swapInPendingSetup(PluginCore* core)
{
    if (pending == nullptr)
        return;
    // The hook runs while the old set-up is still current; setupSwapped() below runs once the new
    // one is in place, and gets the old one while it is still alive.
    if (core != nullptr)
        core->setupAboutToSwap(swapReason, pending.get());

    auto incoming = std::move(pending);
    currentSlot.active.store(incoming != nullptr);
    currentSlot.sequence = nextSequence();
    auto old = std::move(currentSlot.setup);
    currentSlot.setup = std::move(incoming);
    currentSlot.tailSeconds = 0;

    if (core != nullptr)
        core->setupSwapped(swapReason, old.get());
    if (old == nullptr)
        return;

    old->retire();
    // Takes the first free slot, or else the one with the smallest sequence. With all slots busy
    // at sequences 4, 7 and 5, the one at 4 gives way and its tail is cut off.
    Slot* chosen = nullptr;
    for (auto& slot : spilloverSlots)
        if (!slot->active.load())
        {
            chosen = slot.get();
            break;
        }
    if (chosen == nullptr)
        for (auto& slot : spilloverSlots)
            if (chosen == nullptr || slot->sequence < chosen->sequence)
                chosen = slot.get();

    // Holds whatever falls out: the former occupant of the chosen slot or, without any spill-over
    // slots, the old set-up itself. It goes to the garbage list instead of being deleted during
    // the swap.
    std::unique_ptr<PluginSetup> discard;
    if (chosen != nullptr)
    {
        chosen->sequence = nextSequence();
        chosen->tailSeconds = 0;
        discard = std::move(chosen->setup);
        chosen->setup = std::move(old);
        chosen->active.store(true);
    }
    else
    {
        discard = std::move(old);
    }
    if (discard != nullptr)
        garbage.add(discard.release());
}

void EngineSlots::empty(Slot& slot)
{
    // The flag goes down before the set-up leaves, as rendering an active slot dereferences its
    // set-up unchecked.
    slot.active.store(false);
    slot.sequence = nextSequence();
    slot.tailSeconds = 0;
    if (slot.setup != nullptr)
        garbage.add(slot.setup.release());
}

// Grows each dimension separately and does not shrink: a 16 x 16384 buffer asked for 20 x 512
// becomes 20 x 16384. Old contents are not kept, so call it before filling the buffer.
void EngineSlots::ensureSize(juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumChannels() < numChannels || buffer.getNumSamples() < numSamples)
        buffer.setSize(juce::jmax(numChannels, buffer.getNumChannels()), juce::jmax(numSamples, buffer.getNumSamples()),
                       false, true, true);
}

void EngineSlots::render(Slot& slot)
{
    auto* setup = slot.setup.get();
    auto* engine = setup->getEngine();
    // The engine writes through raw pointers, which the buffer can't notice; with the cleared flag
    // still up, the mix would skip this slot as silent.
    slot.output.setNotClear();
    if (setup->takeSideChainUpdate())
    {
        const auto& buses = setup->getInputBuses();
        // The second input bus is the side chain; without one the count is 0. A stereo side chain
        // with a limit of 1 gives 1 channel.
        const int side = buses.size() >= 2 ? buses[1].size() : 0;
        engine->setSideChainChannels(juce::jmin(side, setup->getSideChainChannelLimit()));
    }
    engine->process(slot.output.getArrayOfWritePointers(), slot.inputs, slot.blockSize);
    setup->addSamplesProcessed(slot.blockSize);
}

void EngineSlots::process(float* const* inputs, float* const* outputs, int numSamples,
                          const juce::AudioProcessor::BusesLayout& layout, float sampleRate)
{
    const int numIn = channelCount(layout.inputBuses);
    const int numOut = channelCount(layout.outputBuses);
    if (numIn > static_cast<int>(partInputs.size()) || numOut > static_cast<int>(partOutputs.size()))
    {
        // More channels than prepared for: the only case that allocates here.
        partInputs.resize(static_cast<size_t>(juce::jmax(numIn, numOut)));
        partOutputs.resize(partInputs.size());
    }
    int offset = 0;
    // The body runs at least once, so a block of zero samples still reaches the slots. A block of
    // 40000 samples is rendered as 16384, 16384 and 7232.
    do
    {
        const int length = juce::jmin(maxBlockSamples, numSamples - offset);
        for (int c = 0; c < numIn; ++c)
            partInputs[static_cast<size_t>(c)] = inputs[c] + offset;
        for (int c = 0; c < numOut; ++c)
            partOutputs[static_cast<size_t>(c)] = outputs[c] + offset;
        processPart(partInputs.data(), partOutputs.data(), length, layout, sampleRate);
        offset += length;
    } while (offset < numSamples);
}

void EngineSlots::processPart(float* const* inputs, float* const* outputs, int numSamples,
                              const juce::AudioProcessor::BusesLayout& layout, float sampleRate)
{
    const int numIn = channelCount(layout.inputBuses);
    const int numOut = channelCount(layout.outputBuses);

    ensureSize(silence, numIn, numSamples);
    // The engine works on a copy, because it may write into its inputs and the host's input
    // channels may be the output channels too.
    ensureSize(inputCopy, numIn, numSamples);
    for (int c = 0; c < numIn; ++c)
        inputCopy.copyFrom(c, 0, inputs[c], numSamples);

    // Sizes the output before the slot is rendered and points it at its input. The pointers belong
    // to the source buffer, so that must not be resized until rendering is over.
    const auto prepare = [&](Slot& slot, juce::AudioBuffer<float>& source)
    {
        ensureSize(slot.output, numOut, numSamples);
        slot.blockSize = numSamples;
        slot.sampleRate = sampleRate;
        slot.inputs = source.getArrayOfWritePointers();
    };

    if (currentSlot.active.load())
        prepare(currentSlot, inputCopy);
    bool anySpillover = false;
    for (auto& slot : spilloverSlots)
    {
        if (!slot->active.load())
            continue;
        auto* setup = slot->setup.get();
        // A tail made for another bus layout or sample rate can't be mixed into this output, so it
        // is dropped at once instead of ringing out.
        if (!setup->hasBusesLayout(layout) || setup->getSampleRate() != sampleRate)
        {
            empty(*slot);
            continue;
        }
        prepare(*slot, silence);
        anySpillover = true;
    }
    // An engine may write into its inputs; the silence must stay silent.
    if (anySpillover)
        for (int c = 0; c < numIn; ++c)
            silence.clear(c, 0, numSamples);

    if (currentSlot.active.load())
        render(currentSlot);
    for (auto& slot : spilloverSlots)
    {
        if (!slot->active.load())
            continue;
        // Counts the time since the set-up was replaced: 512 samples at 48000 Hz add about 0.0107
        // seconds.
        slot->tailSeconds += static_cast<float>(slot->blockSize) / slot->sampleRate;
        render(*slot);
    }

    if (numSamples > 0)
    {
        // The outputs are first written here, after all rendering. The current slot overwrites
        // them, or they are cleared when it has nothing, since they may still hold the input; the
        // tails are then added on top.
        const bool currentSounds = currentSlot.active.load() && !currentSlot.output.hasBeenCleared();
        for (int c = 0; c < numOut; ++c)
        {
            if (currentSounds)
                juce::FloatVectorOperations::copy(outputs[c], currentSlot.output.getReadPointer(c), numSamples);
            else
                juce::FloatVectorOperations::clear(outputs[c], numSamples);
            for (auto& slot : spilloverSlots)
                if (slot->active.load() && !slot->output.hasBeenCleared())
                    juce::FloatVectorOperations::add(outputs[c], slot->output.getReadPointer(c), numSamples);
        }
    }

    // Tails are checked about ten times a second instead of in each part. At 44100 Hz the counter
    // restarts at 4410, so with blocks of 512 the ninth one takes it below zero. The time limit
    // ends a tail even when hasTailEnded() keeps saying no.
    samplesUntilTailCheck -= numSamples;
    if (samplesUntilTailCheck < 0)
    {
        for (auto& slot : spilloverSlots)
            if (slot->active.load() &&
                (slot->tailSeconds >= maxTailSeconds || slot->setup->hasTailEnded(slot->tailSeconds)))
                empty(*slot);
        samplesUntilTailCheck = static_cast<int>(sampleRate / 10);
    }
}

} // namespace qx
