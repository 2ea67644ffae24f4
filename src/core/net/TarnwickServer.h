#pragma once

#include "core/net/WebTransport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace qx
{

// Parses a JSON text that came over the network: longer or more deeply nested texts are refused before JUCE's
// parser, which recurses once per level, sees them.
struct JsonLimits
{
    size_t maxBytes = size_t(1) << 20;
    int maxDepth = 64;
};
[[nodiscard]] juce::Result parseBoundedJson(const juce::String& text, juce::var& result, const JsonLimits& limits = {});

// The maker's web service: a method name and its parameters go as form fields in an HTTP POST, and a JSON object
// comes back. Once the service has proved unreachable, every later call of the process fails at once instead of
// waiting for its time-out. Calls block the calling thread; never call from the message thread.
class TarnwickServer
{
public:
    enum class ConnectionState
    {
        unknown = 0,
        online = 1,
        offline = 2,
        timedOut = 3
    };

    struct VersionInfo
    {
        bool newVersionAvailable = false;
        int productCode = -1;
        juce::String version;
        juce::URL downloadUrl;
        juce::String changelogText;
    };

    using Parameters = std::vector<std::pair<juce::String, juce::String>>;

    static constexpr int pingTimeoutMs = 5000;
    static constexpr int versionTimeoutMs = 15000;
    static constexpr int changelogTimeoutMs = 15000;
    static constexpr size_t maxChangelogBytes = size_t(256) << 10;

    // On the maker's endpoint, through libcurl and the system clock.
    TarnwickServer();
    // The transport, when given, must outlive the client.
    explicit TarnwickServer(juce::URL endpoint, WebTransport* transport = nullptr, WallClock clock = {});
    ~TarnwickServer();

    TarnwickServer(const TarnwickServer&) = delete;
    TarnwickServer& operator=(const TarnwickServer&) = delete;

    [[nodiscard]] juce::Result callServer(const juce::String& method, const Parameters& parameters,
                                          juce::var& returnValue, int timeoutMs);
    bool ping(bool force);
    // a and l are the caller's, passed on unchanged ("l" only when not empty).
    [[nodiscard]] juce::Result checkVersionRequest(int productCode, const juce::String& version, bool w, bool b, bool a,
                                                   const juce::String& l, VersionInfo& out);
    [[nodiscard]] juce::Result postRequest(const juce::URL& urlWithParameters, juce::String& reply, bool usePost,
                                           int timeoutMs);

    [[nodiscard]] const juce::String& getUserAgentLine() const { return userAgentLine; }
    [[nodiscard]] WebTransport& getTransport() const { return *transport; }

    [[nodiscard]] static juce::URL getMakerEndpoint();
    [[nodiscard]] static ConnectionState getConnectionState();
    // The state is process-wide; tests start each case afresh.
    static void setConnectionState(ConnectionState state);

    // How long a failed exchange must have taken to count as a time-out.
    [[nodiscard]] static juce::int64 timeoutThresholdMs(int timeoutMs);

    static const juce::String offlineMessage;
    static const juce::String serverErrorMessage;
    static const juce::String timeoutMessage;
    [[nodiscard]] static juce::String noConnectionMessage();

private:
    juce::URL endpoint;
    std::unique_ptr<WebTransport> ownTransport;
    WebTransport* transport = nullptr;
    WallClock clock;
    juce::String userAgentLine;
};

} // namespace qx
