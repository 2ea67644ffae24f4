#include "core/net/WebTransport.h"

namespace qx
{

juce::Result JuceWebTransport::exchange(const Request& request, juce::String& reply)
{
    reply.clear();
    juce::WebInputStream stream(request.url, request.usePost);
    stream.withExtraHeaders(request.extraHeaders).withConnectionTimeout(request.timeoutMs);
    {
        const std::lock_guard<std::mutex> held(lock);
        if (cancelled)
            return juce::Result::fail("Cancelled");
        current = &stream;
    }
    struct Forget
    {
        JuceWebTransport& owner;
        ~Forget()
        {
            const std::lock_guard<std::mutex> held(owner.lock);
            owner.current = nullptr;
        }
    } forget{*this};

    const auto start = juce::Time::getMillisecondCounter();
    if (!stream.connect(nullptr))
        return juce::Result::fail("No stream");

    juce::MemoryOutputStream body;
    char buffer[8192];
    while (!stream.isExhausted())
    {
        const int read = stream.read(buffer, static_cast<int>(sizeof(buffer)));
        if (read <= 0)
            break;
        body.write(buffer, static_cast<size_t>(read));
        if (body.getDataSize() > request.maxReplyBytes)
            return juce::Result::fail("The reply is too long");
        if (request.timeoutMs > 0 && juce::Time::getMillisecondCounter() - start > juce::uint32(request.timeoutMs))
            return juce::Result::fail("The reply took too long");
    }
    {
        const std::lock_guard<std::mutex> held(lock);
        if (cancelled)
            return juce::Result::fail("Cancelled");
    }
    reply = body.toUTF8();
    return juce::Result::ok();
}

void JuceWebTransport::cancel()
{
    const std::lock_guard<std::mutex> held(lock);
    cancelled = true;
    if (current != nullptr)
        current->cancel();
}

WallClock systemClock()
{
    return [] { return juce::Time::currentTimeMillis(); };
}

} // namespace qx
