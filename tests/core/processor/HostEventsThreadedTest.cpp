/*
 * Checks the path of MIDI and states from the host to a delegate or to the core's listeners. A
 * sender acquires an event from a fixed pool, fills it and posts it; the event is delivered at
 * once or when the message loop runs, and then returns to the pool. The tests send from a separate
 * thread, join it, and then run the message loop on the test thread, so the delegate's plain
 * containers are not used by two threads at once.
 */
#include "core/TestProduct.h"

#include "support/AllocationGuard.h"

#include "core/processor/HostEventsReceiver.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using qor::test::runMessagesUntil;

struct Delegate : qx::HostEventsReceiver::Delegate
{
    void handleHostMidiMessage(const juce::MidiMessage& message) override
    {
        notes.add(message.getNoteNumber());
        // Once a call has come from another thread the flag stays false, so one check at the end
        // covers all the calls.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    void handleHostSetStateInformation(const void* data, int size) override
    {
        states.add(juce::String::fromUTF8(static_cast<const char*>(data), size));
    }
    juce::Array<int> notes;
    juce::StringArray states;
    bool onMessageThread = true;
};

TEST(HostEventsThreaded, MidiFromTheAudioThreadArrivesInOrderOnTheMessageThread)
{
    Delegate delegate;
    qx::HostEventsReceiver receiver;
    receiver.setDelegate(&delegate);
    std::thread audio{[&]
                      {
                          // Block n carries the notes 2n and 2n + 1, so the 50 blocks give 0 to 99
                          // in order. No messages run before the join, so the pool has to hold all
                          // 50 events at the same time.
                          for (int block = 0; block < 50; ++block)
                          {
                              juce::MidiBuffer midi;
                              midi.addEvent(juce::MidiMessage::noteOn(1, block * 2 % 128, 0.5f), 0);
                              midi.addEvent(juce::MidiMessage::noteOff(1, (block * 2 + 1) % 128), 10);
                              auto* event = receiver.acquireMidiEvent();
                              ASSERT_NE(event, nullptr);
                              // Swapping hands the notes over without copying them and leaves the
                              // event's former buffer, which is empty, in midi.
                              event->buffer.swapWith(midi);
                              receiver.postEvent(event);
                              EXPECT_TRUE(midi.isEmpty());
                          }
                      }};
    audio.join();
    EXPECT_TRUE(runMessagesUntil([&] { return delegate.notes.size() == 100; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(delegate.notes[i], i % 128);
    EXPECT_TRUE(delegate.onMessageThread);
}

TEST(HostEventsThreaded, AStateOnTheMessageThreadIsDeliveredAtOnceAndAFullPoolDrops)
{
    Delegate delegate;
    qx::HostEventsReceiver receiver;
    receiver.setDelegate(&delegate);
    auto* event = receiver.acquireStateEvent();
    event->block.append("now", 3);
    receiver.postEvent(event);
    // The message loop has not run in between, so the delegate was called from within postEvent.
    EXPECT_EQ(delegate.states, juce::StringArray({"now"}));

    std::thread host{[&]
                     {
                         // Nothing is delivered while this thread runs, so the loop uses up the
                         // whole pool and the next request gets a null pointer.
                         for (int i = 0; i < qx::HostEventsReceiver::numStateEvents; ++i)
                         {
                             auto* state = receiver.acquireStateEvent();
                             ASSERT_NE(state, nullptr) << i;
                             // append adds to what is there, and a reused event may still hold the
                             // bytes of an earlier state.
                             state->block.reset();
                             state->block.append("s", 1);
                             receiver.postEvent(state);
                         }
                         EXPECT_EQ(receiver.acquireStateEvent(), nullptr) << "the seventeenth";
                     }};
    host.join();
    // The one delivered at once plus the sixteen from the host thread.
    EXPECT_TRUE(runMessagesUntil([&] { return delegate.states.size() == 17; }));
    EXPECT_NE(receiver.acquireStateEvent(), nullptr) << "released after delivery";
}

TEST(HostEventsThreaded, OfflineRenderingDeliversMidiOnTheRenderingThread)
{
    qor::test::ProductEnvironment environment;
    qor::test::GainCore core;
    core.setPlayConfigDetails(2, 2, 44100, 32);
    core.setNonRealtime(true);
    struct Midi : qx::PluginCore::MidiListener
    {
        void midiMessageReceived(qx::PluginCore*, const juce::MidiMessage&) override
        {
            thread = std::this_thread::get_id();
        }
        // A default id matches no running thread, so the comparison below also fails if the
        // listener was never called.
        std::thread::id thread;
    } listener;
    core.addMidiListener(&listener);
    std::thread::id renderer;
    std::thread render{[&]
                       {
                           renderer = std::this_thread::get_id();
                           juce::AudioBuffer<float> buffer(2, 32);
                           juce::MidiBuffer midi;
                           midi.addEvent(juce::MidiMessage::noteOn(1, 1, 0.5f), 0);
                           core.processBlock(buffer, midi);
                       }};
    render.join();
    EXPECT_EQ(listener.thread, renderer);
    // The listener is declared after the core and destroyed before it, so it must be removed while
    // it still exists.
    core.removeMidiListener(&listener);
}

TEST(HostEventsThreaded, AReleasedMidiEventIsEmpty)
{
    qx::HostEventsReceiver receiver;
    auto* event = receiver.acquireMidiEvent();
    event->buffer.addEvent(juce::MidiMessage::noteOn(1, 1, 0.5f), 0);
    // The receiver has no delegate here, and the event is still emptied and released. The pointer
    // can be read after posting because the event stays in the receiver's pool.
    receiver.postEvent(event);
    EXPECT_TRUE(event->buffer.isEmpty());
    EXPECT_EQ(receiver.acquireMidiEvent(), event) << "the search starts where the last one ended";
}

TEST(HostEventsThreaded, TheCoreAppliesHostStatesAndHandsMidiToItsListeners)
{
    qor::test::ProductEnvironment environment;
    qor::test::GainCore core;
    core.setParameterNormalised("gain", 0.8f, false);
    juce::MemoryBlock state;
    core.getStateInformation(state);
    // Moves the gain away from the saved 0.8, so that finding 0.8 again proves the state was
    // applied.
    core.setParameterNormalised("gain", 0.1f, false);
    core.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_FLOAT_EQ(core.getCurrentSetup()->getParameterNormalised("gain"), 0.8f) << "applied before returning";

    struct Midi : qx::PluginCore::MidiListener
    {
        void midiMessageReceived(qx::PluginCore*, const juce::MidiMessage& m) override { notes.add(m.getNoteNumber()); }
        juce::Array<int> notes;
    } listener;
    core.addMidiListener(&listener);
    core.setPlayConfigDetails(2, 2, 44100, 32);
    // Summed on the audio thread and checked after the join, which keeps the test framework's own
    // work out of the guarded stretch.
    std::atomic<long> allocations{0};
    std::thread audio{[&]
                      {
                          juce::AudioBuffer<float> buffer(2, 32);
                          for (int block = 0; block < 5; ++block)
                          {
                              juce::MidiBuffer midi;
                              midi.addEvent(juce::MidiMessage::noteOn(1, 40 + block, 0.5f), 1);
                              buffer.clear();
                              // The guard starts after the MIDI buffer is filled, since adding the
                              // note may allocate, and a new one is made for each block.
                              const qor::test::AllocationGuard guard;
                              core.processBlock(buffer, midi);
                              allocations += guard.count();
                          }
                      }};
    audio.join();
    EXPECT_EQ(allocations.load(), 0) << "posting MIDI from the audio thread allocates nothing";
    // The core is not set to offline rendering here, so the notes wait for the message loop.
    EXPECT_TRUE(runMessagesUntil([&] { return listener.notes.size() == 5; }));
    EXPECT_EQ(listener.notes, juce::Array<int>({40, 41, 42, 43, 44}));
    core.removeMidiListener(&listener);
}

} // namespace
