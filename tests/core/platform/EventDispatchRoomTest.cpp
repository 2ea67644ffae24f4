#include "core/platform/DesktopSession.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace
{

struct Pipe
{
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Pipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void ring() const
    {
        const char byte = 0;
        EXPECT_EQ(::write(fds[1], &byte, 1), 1);
    }
    static void drain(int fd)
    {
        std::array<char, 16> bytes{};
        while (::read(fd, bytes.data(), bytes.size()) > 0)
        {
        }
    }
};

// The way a quit signal met a message box: one descriptor's callback runs a modal loop, and while it runs, more
// descriptors than ever before become ready at once. Under ASan the run loop's walk after the nested loop reads
// freed memory unless the room was reserved first. Each test runs in a process of its own, so the run loop's room
// here is only what this test gave it.
TEST(EventDispatchRoom, ANestedLoopWithManyReadyDescriptorsLeavesTheOuterDispatchSound)
{
    const qx::platform::EventDispatchRoom room(16);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);

    // Dispatched in the order of their descriptors: the one that runs the modal loop first, another after it.
    Pipe outer;
    Pipe after;
    std::vector<std::unique_ptr<Pipe>> inner;
    for (int i = 0; i < 8; ++i)
        inner.push_back(std::make_unique<Pipe>());
    int innerCalls = 0;
    for (auto& pipe : inner)
        juce::LinuxEventLoop::registerFdCallback(pipe->fds[0],
                                                 [&innerCalls](int fd)
                                                 {
                                                     Pipe::drain(fd);
                                                     ++innerCalls;
                                                 });
    int afterCalls = 0;
    juce::LinuxEventLoop::registerFdCallback(after.fds[0],
                                             [&afterCalls](int fd)
                                             {
                                                 Pipe::drain(fd);
                                                 ++afterCalls;
                                             });
    bool nestedRan = false;
    juce::LinuxEventLoop::registerFdCallback(outer.fds[0],
                                             [&](int fd)
                                             {
                                                 Pipe::drain(fd);
                                                 if (nestedRan)
                                                     return;
                                                 nestedRan = true;
                                                 for (auto& pipe : inner)
                                                     pipe->ring();
                                                 juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
                                             });
    outer.ring();
    after.ring();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);

    juce::LinuxEventLoop::unregisterFdCallback(outer.fds[0]);
    juce::LinuxEventLoop::unregisterFdCallback(after.fds[0]);
    for (auto& pipe : inner)
        juce::LinuxEventLoop::unregisterFdCallback(pipe->fds[0]);
    EXPECT_TRUE(nestedRan);
    // The walk after the nested loop may call a refilled slot once more; a spare call reads an empty pipe.
    EXPECT_GE(innerCalls, 8);
    EXPECT_GE(afterCalls, 1);
}

} // namespace
