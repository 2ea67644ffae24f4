#pragma once

#include "core/threads/AsapUpdater.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

namespace qx
{

// Turns what the host hands over on its own threads (MIDI inside the audio callback, saved states from anywhere)
// into events from preallocated pools, and delivers them to the delegate on the message thread in arrival order.
// Taking and posting an event allocates nothing; a full pool drops what could not be posted.
class HostEventsReceiver : public AsapUpdater
{
public:
    static constexpr int numMidiEvents = 2048;
    static constexpr int numStateEvents = 16;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void handleHostMidiMessage(const juce::MidiMessage& message) = 0;
        virtual void handleHostSetStateInformation(const void* data, int size) = 0;
    };

    class HostEvent
    {
    public:
        virtual ~HostEvent() = default;
        virtual void aboutToPost(Delegate*) {}
        virtual void dispatch(Delegate* delegate) = 0;

    private:
        friend class HostEventsReceiver;
        // Where the event lives: its pool and its place there.
        bool isMidi = false;
        int place = -1;
    };

    class HostMidiMessages : public HostEvent
    {
    public:
        void dispatch(Delegate* delegate) override;
        juce::MidiBuffer buffer;
    };

    class HostSetStateInformation : public HostEvent
    {
    public:
        void dispatch(Delegate* delegate) override;
        juce::MemoryBlock block;
    };

    HostEventsReceiver();
    ~HostEventsReceiver() override;

    void setDelegate(Delegate* newDelegate) { delegate = newDelegate; }

    // Any thread, lock-free; null when the pool is exhausted.
    [[nodiscard]] HostMidiMessages* acquireMidiEvent();
    [[nodiscard]] HostSetStateInformation* acquireStateEvent();

    // Any thread. The queue's lock is held only to append.
    void postEvent(HostEvent* event);

    // Message thread (or the posting thread when delivered at once).
    void dispatchPendingEvents();

    [[nodiscard]] int getNumQueuedEvents() const;

protected:
    void update() override { dispatchPendingEvents(); }

private:
    void release(HostEvent* event);

    template <size_t N>
    static int acquire(std::array<std::atomic<bool>, N>& inUse, std::atomic<int>& nextIndex);

    std::atomic<Delegate*> delegate{nullptr};

    // A ring of pointers big enough for every pool entry at once, so it never grows.
    static constexpr int queueCapacity = numMidiEvents + numStateEvents;
    juce::CriticalSection queueLock;
    std::unique_ptr<HostEvent*[]> queue;
    int queueHead = 0;
    int queueSize = 0;

    std::unique_ptr<HostMidiMessages[]> midiEvents;
    std::array<std::atomic<bool>, numMidiEvents> midiInUse{};
    std::atomic<int> nextMidiIndex{-1};
    std::unique_ptr<HostSetStateInformation[]> stateEvents;
    std::array<std::atomic<bool>, numStateEvents> stateInUse{};
    std::atomic<int> nextStateIndex{-1};
};

} // namespace qx
