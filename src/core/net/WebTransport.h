#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <mutex>

namespace qx
{

// One HTTP exchange. The web service client speaks through one, so that tests can give it their own.
class WebTransport
{
public:
    struct Request
    {
        juce::URL url; // with its parameters
        bool usePost = true;
        juce::String extraHeaders;
        // Connection time-out, and the longest the whole exchange may take.
        int timeoutMs = 15000;
        // A longer reply fails the exchange rather than filling memory.
        size_t maxReplyBytes = size_t(1) << 20;
    };

    virtual ~WebTransport() = default;

    // Succeeds with the reply body whatever the HTTP status; fails when nothing came back.
    [[nodiscard]] virtual juce::Result exchange(const Request& request, juce::String& reply) = 0;
    // From any thread: ends the exchange under way, and every later one, at once.
    virtual void cancel() = 0;
};

// Whether the address is one on the web: http or https, with a host. Nothing else that a reply names is fetched or
// opened, so that a reply cannot reach a local file or start a program.
[[nodiscard]] bool isWebAddress(const juce::URL& url);

// The reply's bytes as text; fails for bytes that are not UTF-8, which JUCE's strings would read past their end.
[[nodiscard]] juce::Result replyTextFromBytes(const juce::MemoryBlock& bytes, juce::String& reply);

// JUCE's web streams (libcurl).
class JuceWebTransport final : public WebTransport
{
public:
    [[nodiscard]] juce::Result exchange(const Request& request, juce::String& reply) override;
    void cancel() override;

private:
    std::mutex lock;
    juce::WebInputStream* current = nullptr;
    bool cancelled = false;
};

// Milliseconds since 1970; the version check and the client take the time from one, so that tests can set it.
using WallClock = std::function<juce::int64()>;
[[nodiscard]] WallClock systemClock();

} // namespace qx
