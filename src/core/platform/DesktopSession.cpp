#include "core/platform/DesktopSession.h"

#include <juce_events/juce_events.h>

#include <X11/keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::platform
{

namespace
{

struct DisplayConnection
{
    DisplayConnection() : display(XOpenDisplay(nullptr)) {}
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    Display* display = nullptr;
};

bool isKeyDown(Display* display, const char (&keys)[32], KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

std::atomic<int> quitPipe{-1};

void onQuitSignal(int)
{
    const int fd = quitPipe.load();
    if (fd >= 0)
    {
        const char byte = 1;
        // Nothing can be done about a full pipe: a quit is on its way already.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
}

constexpr int quitSignals[] = {SIGTERM, SIGHUP, SIGINT};

} // namespace

bool canOpenDisplay()
{
    const DisplayConnection connection;
    return connection.display != nullptr;
}

HeldModifiers getHeldModifiers()
{
    const DisplayConnection connection;
    if (connection.display == nullptr)
        return {};
    char keys[32] = {};
    XQueryKeymap(connection.display, keys);
    HeldModifiers held;
    held.shift = isKeyDown(connection.display, keys, XK_Shift_L) || isKeyDown(connection.display, keys, XK_Shift_R);
    held.alt = isKeyDown(connection.display, keys, XK_Alt_L) || isKeyDown(connection.display, keys, XK_Alt_R) ||
               isKeyDown(connection.display, keys, XK_Meta_L) || isKeyDown(connection.display, keys, XK_Meta_R);
    return held;
}

void keepMemoryPoolsFew()
{
    ::mallopt(M_ARENA_MAX, 2);
}

//==============================================================================
SingleInstanceLock::SingleInstanceLock(const juce::File& lockFile)
{
    // Private to the user, and never through a link that someone else laid.
    const int handle = ::open(lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0)
        return;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0)
    {
        state = errno == EWOULDBLOCK ? State::heldByAnother : State::unavailable;
        ::close(handle);
        return;
    }
    fd = handle;
    state = State::held;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (fd >= 0)
        ::close(fd);
}

namespace
{

// Empties a non-blocking pipe's read end.
void drainPipe(int fd)
{
    char bytes[16];
    while (::read(fd, bytes, sizeof(bytes)) > 0)
    {
    }
}

} // namespace

//==============================================================================
QuitSignals::QuitSignals(std::function<void()> onQuitRequested) : onQuit(std::move(onQuitRequested))
{
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    quitPipe.store(pipeFds[1]);
    juce::LinuxEventLoop::registerFdCallback(pipeFds[0],
                                             [this](int fd)
                                             {
                                                 drainPipe(fd);
                                                 if (onQuit)
                                                     onQuit();
                                             });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : quitSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (pipeFds[0] < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : quitSignals)
        ::sigaction(signal, &action, nullptr);
    quitPipe.store(-1);
    juce::LinuxEventLoop::unregisterFdCallback(pipeFds[0]);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

//==============================================================================
EventDispatchRoom::EventDispatchRoom(int descriptors)
{
    for (int i = 0; i < descriptors; ++i)
    {
        std::array<int, 2> fds{-1, -1};
        if (::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        // Never unregistered while the loop runs: a walk that outlived a nested loop may still call it.
        juce::LinuxEventLoop::registerFdCallback(fds[0], drainPipe);
        pipes.push_back(fds);
        const char byte = 0;
        if (::write(fds[1], &byte, 1) != 1)
            return;
    }
}

EventDispatchRoom::~EventDispatchRoom()
{
    for (const auto& fds : pipes)
    {
        juce::LinuxEventLoop::unregisterFdCallback(fds[0]);
        ::close(fds[0]);
        ::close(fds[1]);
    }
}

} // namespace qx::platform
