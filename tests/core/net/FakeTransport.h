/*
 * Lets code that talks through a qx::WebTransport be tested without a network or real waiting. An
 * exchange records the request, gets an Answer from answerFor and advances nowMs, which the code
 * under test reads through clock().
 */
#pragma once

#include "core/net/WebTransport.h"

#include <functional>
#include <vector>

namespace fixtures
{

// Answers exchanges from a function and keeps what was sent; its clock moves on by the time each exchange takes.
class FakeTransport : public qx::WebTransport
{
public:
    struct Answer
    {
        bool connected = true;
        juce::String body;
        juce::int64 takesMs = 10;
    };

    juce::Result exchange(const Request& request, juce::String& reply) override
    {
        sent.push_back(request);
        // Without a function the default answer applies: connected, an empty body, 10 ms.
        const auto answer = answerFor ? answerFor(request) : Answer{};
        nowMs += answer.takesMs;
        reply = answer.connected ? answer.body : juce::String();
        return answer.connected ? juce::Result::ok() : juce::Result::fail("refused");
    }

    void cancel() override { cancelled = true; }

    [[nodiscard]] qx::WallClock clock()
    {
        // The lambda keeps this object's address, so the transport must outlive whoever holds the
        // clock.
        return [this] { return nowMs; };
    }

    [[nodiscard]] static juce::String parameter(const Request& request, const juce::String& name)
    {
        const auto index = request.url.getParameterNames().indexOf(name);
        // A missing parameter and an empty one look the same here.
        return index < 0 ? juce::String() : request.url.getParameterValues()[index];
    }
    [[nodiscard]] static juce::String method(const Request& request) { return parameter(request, "qx_m"); }

    std::function<Answer(const Request&)> answerFor;
    std::vector<Request> sent;
    juce::int64 nowMs = 1'700'000'000'000;
    bool cancelled = false;
};

} // namespace fixtures
