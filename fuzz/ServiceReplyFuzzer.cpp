// The web service's reply: what comes back over the network for the version request (and for the change log that
// the reply points to), read by the client as it reads a real exchange.

#include "FuzzSupport.h"

#include "core/net/TarnwickServer.h"

namespace
{
// Hands back the input's bytes as the reply to every exchange, the way the web transport makes its reply text.
class ReplyTransport final : public qx::WebTransport
{
public:
    juce::Result exchange(const Request&, juce::String& reply) override { return qx::replyTextFromBytes(body, reply); }
    void cancel() override {}

    juce::MemoryBlock body;
};

ReplyTransport* transport = nullptr;
qx::TarnwickServer* server = nullptr;

void writeSeeds(const juce::File& folder)
{
    const char* replies[] = {
        R"({"success":true})",
        R"({"success":false,"errorMessage":"Product unknown"})",
        R"({"success":true,"returnValue":{"new":false,"version":"1.0.2"}})",
        // One reply over two lines.
        (R"({"success":true,"returnValue":{"new":true,"version":"1.1.0","url":"https://www.example.invalid/get",)"
         R"("changelogUrl":"https://www.example.invalid/log"}})"),
        R"({"success":true,"returnValue":{"new":true,"version":"2","productCode":420,"changelog":"Faster\nmeters"}})",
    };
    int index = 0;
    for (const char* reply : replies)
        qor::fuzz::writeSeed(folder, "reply-" + juce::String(index++), juce::String(reply));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    juce::ignoreUnused(qor::fuzz::startCoreUnderTest());
    // Never destroyed, as the core (see startCoreUnderTest).
    transport = new ReplyTransport;
    server = new qx::TarnwickServer(juce::URL("https://service.example.invalid/rpc"), transport,
                                    [] { return juce::int64(1'700'000'000'000); });
    qor::fuzz::writeSeedsIfAsked(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    transport->body.replaceAll(data, size);

    qx::TarnwickServer::setConnectionState(qx::TarnwickServer::ConnectionState::unknown);
    qx::TarnwickServer::VersionInfo info;
    juce::ignoreUnused(server->checkVersionRequest(420, "1.0.2", false, true, true, "en", info));

    qx::TarnwickServer::setConnectionState(qx::TarnwickServer::ConnectionState::online);
    juce::var returned;
    juce::ignoreUnused(server->callServer("chve", {}, returned, 15000));
    return 0;
}
