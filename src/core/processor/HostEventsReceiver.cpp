/*
 * Carries host events through a fixed cycle: a slot is claimed from a pool, filled by the caller,
 * appended to a ring, taken out again on dispatch and given back. The in-use flags decide who
 * holds a slot, while the lock guards just the ring. A slot must be claimed before it is posted,
 * and the poster must not touch it afterwards, since dispatch may already have freed it.
 */
#include "core/processor/HostEventsReceiver.h"

namespace qx
{

void HostEventsReceiver::HostMidiMessages::dispatch(Delegate* target)
{
    for (const auto metadata : buffer)
        target->handleHostMidiMessage(metadata.getMessage());
}

void HostEventsReceiver::HostSetStateInformation::dispatch(Delegate* target)
{
    target->handleHostSetStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

HostEventsReceiver::HostEventsReceiver()
    : queue(std::make_unique<HostEvent*[]>(queueCapacity))
    , midiEvents(std::make_unique<HostMidiMessages[]>(numMidiEvents))
    , stateEvents(std::make_unique<HostSetStateInformation[]>(numStateEvents))
{
    for (int i = 0; i < numMidiEvents; ++i)
    {
        midiEvents[static_cast<size_t>(i)].isMidi = true;
        midiEvents[static_cast<size_t>(i)].place = i;
    }
    for (int i = 0; i < numStateEvents; ++i)
        stateEvents[static_cast<size_t>(i)].place = i;
}

HostEventsReceiver::~HostEventsReceiver() = default;

// Searches from the last claimed slot onward and wraps round once. The exchange settles a race: of
// two threads on one slot, only the one that reads back false owns it. With 16 slots and a hint of
// 15, a taken slot 15 leads on to slot 0.
template <size_t N>
int HostEventsReceiver::acquire(std::array<std::atomic<bool>, N>& inUse, std::atomic<int>& nextIndex)
{
    constexpr int size = static_cast<int>(N);
    // The hint starts at -1, which the clamp turns into slot 0.
    const int start = juce::jlimit(0, size - 1, nextIndex.load());
    int i = start;
    do
    {
        if (!inUse[static_cast<size_t>(i)].exchange(true))
        {
            nextIndex.store(i);
            return i;
        }
        i = (i + 1) % size;
    } while (i != start);
    return -1;
}

HostEventsReceiver::HostMidiMessages* HostEventsReceiver::acquireMidiEvent()
{
    const int i = acquire(midiInUse, nextMidiIndex);
    return i >= 0 ? &midiEvents[static_cast<size_t>(i)] : nullptr;
}

HostEventsReceiver::HostSetStateInformation* HostEventsReceiver::acquireStateEvent()
{
    const int i = acquire(stateInUse, nextStateIndex);
    return i >= 0 ? &stateEvents[static_cast<size_t>(i)] : nullptr;
}

void HostEventsReceiver::postEvent(HostEvent* event)
{
    if (auto* target = delegate.load())
        event->aboutToPost(target);
    {
        const juce::ScopedLock sl(queueLock);
        // Every pool entry fits at once, so an acquired event always finds a place.
        jassert(queueSize < queueCapacity);
        // With capacity 2064, head 2060 and 5 entries waiting, the new one lands at place 1.
        queue[static_cast<size_t>((queueHead + queueSize) % queueCapacity)] = event;
        ++queueSize;
    }
    trigger();
}

void HostEventsReceiver::dispatchPendingEvents()
{
    for (;;)
    {
        // The lock is dropped before the delegate runs, so other threads can post meanwhile, and
        // this loop delivers those events too.
        HostEvent* event = nullptr;
        {
            const juce::ScopedLock sl(queueLock);
            if (queueSize == 0)
                return;
            event = queue[static_cast<size_t>(queueHead)];
            queueHead = (queueHead + 1) % queueCapacity;
            --queueSize;
        }
        // Without a delegate the event is discarded, yet its slot still returns to the pool.
        if (auto* target = delegate.load())
            event->dispatch(target);
        release(event);
    }
}

int HostEventsReceiver::getNumQueuedEvents() const
{
    const juce::ScopedLock sl(queueLock);
    return queueSize;
}

void HostEventsReceiver::release(HostEvent* event)
{
    if (event->isMidi && juce::isPositiveAndBelow(event->place, numMidiEvents))
    {
        // Emptied, so that the next swap hands the host an empty buffer.
        midiEvents[static_cast<size_t>(event->place)].buffer.clear();
        // Last, because another thread may claim the slot as soon as the flag falls.
        midiInUse[static_cast<size_t>(event->place)].store(false);
    }
    else if (!event->isMidi && juce::isPositiveAndBelow(event->place, numStateEvents))
    {
        stateInUse[static_cast<size_t>(event->place)].store(false);
    }
}

} // namespace qx
