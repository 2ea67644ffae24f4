/*
 * Runs real HTTP exchanges against a small server on the same machine, covering the text on the
 * wire and the cancelling of a blocked exchange. LoopbackServer works on its own thread from
 * constructor to destructor, and tests follow its progress through the requests counter. The
 * fixture resets the connection state around each test, because TarnwickServer keeps it in static
 * form.
 */
#include "core/net/TarnwickServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using qx::TarnwickServer;

// A one-connection-at-a-time HTTP server on the loopback interface that answers every request with one body, or,
// when told to stall, reads the request and never answers.
class LoopbackServer
{
public:
    explicit LoopbackServer(juce::String replyBody, bool stall = false) : body(std::move(replyBody)), stalls(stall)
    {
        // Port 0 lets the system choose a free port, which url() reads back. The listener is
        // opened before the thread starts waiting on it.
        listener.createListener(0, "127.0.0.1");
        thread = std::thread([this] { serve(); });
    }

    ~LoopbackServer()
    {
        // The order matters: the flag ends a stalled reply, closing the listener ends the wait for
        // a connection, and only then can the join return.
        stopping = true;
        listener.close();
        thread.join();
    }

    [[nodiscard]] juce::URL url() const
    {
        return juce::URL("http://127.0.0.1:" + juce::String(listener.getBoundPort()) + "/api/rpc2.php");
    }

    std::atomic<int> requests{0};
    juce::String lastRequest; // read after the client has its answer

private:
    void serve()
    {
        while (!stopping)
        {
            // Null means that the wait ended without a connection, as when the destructor closes
            // the listener.
            std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
            if (client == nullptr)
                return;
            juce::String request;
            char buffer[4096];
            // A request may arrive in several pieces, so reading goes on until it is complete, the
            // peer closes or nothing comes for 2 s.
            while (client->waitUntilReady(true, 2000) == 1)
            {
                const int read = client->read(buffer, sizeof(buffer), false);
                if (read <= 0)
                    break;
                request += juce::String::fromUTF8(buffer, read);
                const int headerEnd = request.indexOf("\r\n\r\n");
                if (headerEnd >= 0)
                {
                    const auto length = request.fromFirstOccurrenceOf("Content-Length:", false, true).getIntValue();
                    // The 4 is the blank line that ends the headers: with headerEnd 100 and a
                    // length of 20, the request is complete at 124. No Content-Length reads as 0.
                    if (request.length() >= headerEnd + 4 + length)
                        break;
                }
            }
            lastRequest = request;
            // Raised after the request is stored, so whoever sees the new count knows that it has
            // been read.
            ++requests;
            if (stalls)
            {
                // Returning would destroy the client socket and end the exchange, so the
                // connection is held open until the server stops.
                while (!stopping)
                    juce::Thread::sleep(10);
                return;
            }
            // Sends status 500 with a valid body, so a client that judged by the status would
            // fail. The length is in UTF-8 bytes, not characters.
            const auto reply =
                "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nContent-Length: " +
                juce::String(body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + body;
            client->write(reply.toRawUTF8(), static_cast<int>(reply.getNumBytesAsUTF8()));
        }
    }

    juce::String body;
    bool stalls = false;
    std::atomic<bool> stopping{false};
    juce::StreamingSocket listener;
    std::thread thread;
};

class TarnwickServerLoopbackThreaded : public ::testing::Test
{
protected:
    void SetUp() override { TarnwickServer::setConnectionState(TarnwickServer::ConnectionState::unknown); }
    void TearDown() override { TarnwickServer::setConnectionState(TarnwickServer::ConnectionState::unknown); }
};

TEST_F(TarnwickServerLoopbackThreaded, SpeaksRealHttpAndReadsTheReplyWhateverItsStatus)
{
    // The ping gets this same body and accepts it, since it only has to report success.
    LoopbackServer service(R"({"success":true,"returnValue":{"new":true,"version":"1.1.0"}})");
    TarnwickServer server(service.url());
    TarnwickServer::VersionInfo info;
    const auto result = server.checkVersionRequest(3016, "1.0.2", false, true, false, {}, info);

    ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();
    EXPECT_TRUE(info.newVersionAvailable);
    EXPECT_EQ(info.version, "1.1.0");
    EXPECT_EQ(service.requests.load(), 2) << "the ping, then the request";
    EXPECT_TRUE(service.lastRequest.startsWith("POST /api/rpc2.php ")) << service.lastRequest;
    EXPECT_TRUE(service.lastRequest.contains("User-Agent: ")) << service.lastRequest;
    EXPECT_TRUE(service.lastRequest.contains("qx_m=chve"));
    EXPECT_TRUE(service.lastRequest.contains("i=3016"));
}

TEST_F(TarnwickServerLoopbackThreaded, CancellingEndsAnExchangeThatGetsNoAnswer)
{
    LoopbackServer service({}, true);
    qx::JuceWebTransport transport;
    qx::WebTransport::Request request;
    request.url = service.url();
    request.timeoutMs = 60000;

    std::thread canceller(
        [&]
        {
            // Waits until the server has the request, so that the cancel meets an exchange in
            // progress.
            while (service.requests.load() == 0)
                juce::Thread::sleep(5);
            transport.cancel();
        });
    const auto start = juce::Time::getMillisecondCounter();
    juce::String reply;
    const auto result = transport.exchange(request, reply);
    const auto tookMs = juce::Time::getMillisecondCounter() - start;
    canceller.join();

    EXPECT_TRUE(result.failed());
    EXPECT_LT(tookMs, 30000u) << "ended by the cancel, not by the minute-long time-out";
    EXPECT_TRUE(transport.exchange(request, reply).failed()) << "a cancelled transport stays cancelled";
}

} // namespace
