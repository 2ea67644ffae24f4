#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <vector>

// What the desktop session tells a program at start-up, and how it asks it to quit.
namespace qx::platform
{

// Whether a window system can be reached; JUCE would crash without one.
[[nodiscard]] bool canOpenDisplay();

// Keeps the C library to a few memory pools, where it would give each new thread a pool that reserves 64 MB of
// address space: with the sprite archives' decoding threads that is gigabytes, and a limited address space runs out
// long before the memory is used. To be called before any thread starts.
void keepMemoryPoolsFew();

struct HeldModifiers
{
    bool shift = false;
    bool alt = false;
};

// The modifier keys held right now, asked of the window system itself (JUCE only learns of keys from events).
[[nodiscard]] HeldModifiers getHeldModifiers();

// One instance per user: the lock is a file among the user's own, which no one else can hold or keep from being made.
class SingleInstanceLock
{
public:
    enum class State
    {
        held,
        heldByAnother,
        unavailable // the file could not be made or locked; nothing is known of other instances
    };

    explicit SingleInstanceLock(const juce::File& lockFile);
    ~SingleInstanceLock();

    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    [[nodiscard]] State getState() const { return state; }

private:
    int fd = -1;
    State state = State::unavailable;
};

// Turns SIGTERM, SIGHUP and SIGINT into a call on the message thread, as a logout or Ctrl-C asks the program to
// quit. One at a time per process.
class QuitSignals
{
public:
    explicit QuitSignals(std::function<void()> onQuitRequested);
    ~QuitSignals();

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    std::function<void()> onQuit;
    int pipeFds[2] = {-1, -1};
};

// JUCE's Linux run loop gathers the callbacks of the descriptors that are ready into one vector that it then walks;
// a modal loop run from one of those callbacks (a message box, a menu) refills the same vector, and if it needs
// more room than the vector has ever had, the walk under way goes on through freed memory. This holds `descriptors`
// pipes registered with the loop for as long as it lives, all ready at first, so that the loop's first look gives the
// vector that much room for good; after that their callbacks only empty them. Make it on the message thread, once
// the message manager exists and before any loop runs.
class EventDispatchRoom
{
public:
    explicit EventDispatchRoom(int descriptors = 32);
    ~EventDispatchRoom();

    EventDispatchRoom(const EventDispatchRoom&) = delete;
    EventDispatchRoom& operator=(const EventDispatchRoom&) = delete;

private:
    std::vector<std::array<int, 2>> pipes;
};

} // namespace qx::platform
