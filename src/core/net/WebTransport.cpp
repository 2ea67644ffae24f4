/*
 * Runs one HTTP exchange through a JUCE web stream, with limits on time and size, and hands the
 * body on as text only if it is strict UTF-8. The stream in use is published under a lock so that
 * cancel can stop it from another thread. The cancelled flag is not cleared again, so a cancelled
 * transport refuses later exchanges.
 */
#include "core/net/WebTransport.h"

#include "core/util/ForeignXml.h"

namespace qx
{

juce::Result JuceWebTransport::exchange(const Request& request, juce::String& reply)
{
    reply.clear();
    juce::WebInputStream stream(request.url, request.usePost);
    stream.withExtraHeaders(request.extraHeaders).withConnectionTimeout(request.timeoutMs);
    {
        const std::lock_guard<std::mutex> held(lock);
        // Tested under the lock that also publishes the stream: a cancel either came before and is
        // seen here, or comes later and finds the stream.
        if (cancelled)
            return juce::Result::fail("Cancelled");
        current = &stream;
    }
    // Declared after the stream and so destroyed before it. Whichever return is taken, the pointer
    // is withdrawn under the lock while the stream still exists, and cancel cannot reach a dead
    // one.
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
        // Bounds a reply that trickles in, which a connection time-out alone would not. The
        // unsigned difference stays right when the counter wraps round, and a time-out of 0 or
        // less switches this test off.
        if (request.timeoutMs > 0 && juce::Time::getMillisecondCounter() - start > juce::uint32(request.timeoutMs))
            return juce::Result::fail("The reply took too long");
    }
    {
        const std::lock_guard<std::mutex> held(lock);
        // A cancelled stream can end the loop just as a finished one does; without this test a
        // partial body could pass for the whole reply.
        if (cancelled)
            return juce::Result::fail("Cancelled");
    }
    return replyTextFromBytes(body.getMemoryBlock(), reply);
}

void JuceWebTransport::cancel()
{
    const std::lock_guard<std::mutex> held(lock);
    cancelled = true;
    if (current != nullptr)
        current->cancel();
}

bool isWebAddress(const juce::URL& url)
{
    const auto scheme = url.getScheme();
    if (!scheme.equalsIgnoreCase("http") && !scheme.equalsIgnoreCase("https"))
        return false;
    // The host comes straight after the two slashes: the toolkit's own look-up would skip a third and take the
    // path for a host.
    const auto afterScheme = url.toString(false).substring(scheme.length());
    if (!afterScheme.startsWith("://"))
        return false;
    // With "host:80/x" after the slashes, the authority is "host:80" and the host "host". With
    // "/x" both are empty and the address is refused.
    const auto authority = afterScheme.substring(3).initialSectionNotContaining("/?#");
    const auto host = authority.fromLastOccurrenceOf("@", false, false).upToFirstOccurrenceOf(":", false, false);
    return host.isNotEmpty();
}

juce::Result replyTextFromBytes(const juce::MemoryBlock& bytes, juce::String& reply)
{
    reply.clear();
    if (!isStrictUtf8(bytes.getData(), bytes.getSize()))
        return juce::Result::fail("The reply is not UTF-8 text");
    reply = juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), static_cast<int>(bytes.getSize()));
    return juce::Result::ok();
}

WallClock systemClock()
{
    return [] { return juce::Time::currentTimeMillis(); };
}

} // namespace qx
