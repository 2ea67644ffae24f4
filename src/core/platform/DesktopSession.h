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

struct HeldModifiers
{
    bool shift = false;
    bool alt = false;
};

// The modifier keys held right now, asked of the window system itself (JUCE only learns of keys from events).
[[nodiscard]] HeldModifiers getHeldModifiers();

// One instance per machine: the lock is a file in the shared temporary folder that every user can lock.
class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(const juce::String& name);
    ~SingleInstanceLock();

    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // False when another process holds it.
    [[nodiscard]] bool isHeld() const { return fd >= 0; }

private:
    int fd = -1;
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
