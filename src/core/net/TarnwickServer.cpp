/*
 * Calls a remote web service by HTTP and keeps one connection state for the whole process.
 * callServer builds the form, postRequest runs the exchange through the transport,
 * parseBoundedJson reads the reply, and the outcome is stored as the state. Methods other than
 * "chco" first ask ping, which sends "chco" only while the state is unknown, so the first call of
 * a process can cost two exchanges. After a failure, such calls return the offline message without
 * using the network until a forced ping succeeds or the state is set anew. checkVersionRequest
 * builds on callServer and fetches the change log in a separate exchange that leaves the state
 * alone.
 */
#include "core/net/TarnwickServer.h"

#include "core/util/JsonText.h"

#include "ProductInfo.h"

#include <mutex>

namespace qx
{

namespace
{

// Atomic because the state is read and written without holding the exchange lock.
std::atomic<int> connectionState{static_cast<int>(TarnwickServer::ConnectionState::unknown)};

// One exchange at a time in the process.
std::mutex& exchangeLock()
{
    // Built on first use, which C++ guards against two threads arriving together.
    static std::mutex lock;
    return lock;
}

void storeState(TarnwickServer::ConnectionState state)
{
    connectionState.exchange(static_cast<int>(state));
}

juce::String userAgentText()
{
    const auto application = juce::File::getSpecialLocation(juce::File::currentApplicationFile).getFileName();
    return application + "/" + qor::build::productVersion + ", Standalone, " +
           juce::SystemStats::getOperatingSystemName();
}

} // namespace

const juce::String TarnwickServer::offlineMessage =
    "A network problem has been detected before, working in offline mode to avoid performance degradation";
const juce::String TarnwickServer::serverErrorMessage =
    "Server error. This condition is being reported to Tarnwick. It will be fixed as soon as possible!";
const juce::String TarnwickServer::timeoutMessage = "Connection timeout";

juce::String TarnwickServer::noConnectionMessage()
{
    return juce::String("No connection") + "\n" + "Check that your internet connection is working" + "\n" +
           "and that the " + qor::build::websiteHost + " website is reachable.";
}

juce::Result parseBoundedJson(const juce::String& text, juce::var& result, const JsonLimits& limits)
{
    // Cleared first, so that a refused text leaves an empty value and not the caller's old one.
    result = juce::var();
    if (text.getNumBytesAsUTF8() > limits.maxBytes)
        return juce::Result::fail("The reply is too long");
    if (!isReadableByJuceJson(text, limits.maxDepth))
        return juce::Result::fail("The reply is nested too deeply or holds too long a number");
    return juce::JSON::parse(text, result);
}

TarnwickServer::TarnwickServer() : TarnwickServer(getMakerEndpoint()) {}

TarnwickServer::TarnwickServer(juce::URL endpointToCall, WebTransport* transportToUse, WallClock clockToUse)
    : endpoint(std::move(endpointToCall))
    , clock(clockToUse ? std::move(clockToUse) : systemClock())
    , userAgentLine("User-Agent: " + userAgentText())
{
    // A given transport is only borrowed. Without one, ownTransport keeps the default alive for as
    // long as this object, and all exchanges go through the plain pointer in both cases.
    if (transportToUse == nullptr)
        ownTransport = std::make_unique<JuceWebTransport>();
    transport = transportToUse != nullptr ? transportToUse : ownTransport.get();
}

TarnwickServer::~TarnwickServer() = default;

juce::URL TarnwickServer::getMakerEndpoint()
{
    return juce::URL(juce::String("https://") + qor::build::serviceHost + "/api/rpc2.php");
}

TarnwickServer::ConnectionState TarnwickServer::getConnectionState()
{
    return static_cast<ConnectionState>(connectionState.load());
}

void TarnwickServer::setConnectionState(ConnectionState state)
{
    storeState(state);
}

juce::int64 TarnwickServer::timeoutThresholdMs(int timeoutMs)
{
    // Allows for a transport that gives up a little early: 4000 ms gives 3200 and 15000 ms gives
    // 14000. The branches meet at 5000, where both rules give 4000.
    return timeoutMs < 5000 ? 4 * timeoutMs / 5 : timeoutMs - 1000;
}

bool TarnwickServer::ping(bool force)
{
    // Forcing asks again even after a failure. The plain form asks only while nothing is known and
    // otherwise repeats the stored answer.
    if (force || getConnectionState() == ConnectionState::unknown)
    {
        juce::var ignored;
        // The result is dropped because callServer has already stored the state that is read
        // below. "chco" skips the ping in callServer, which keeps the two methods from calling
        // each other without end.
        callServer("chco", {}, ignored, pingTimeoutMs).wasOk();
    }
    return getConnectionState() == ConnectionState::online;
}

juce::Result TarnwickServer::callServer(const juce::String& method, const Parameters& parameters,
                                        juce::var& returnValue, int timeoutMs)
{
    if (method != "chco" && !ping(false))
        return juce::Result::fail(offlineMessage);

    auto url = endpoint;
    // A caller's "qx_m" is left out, since that field carries the method name.
    for (const auto& [name, value] : parameters)
        if (name != "qx_m")
            url = url.withParameter(name, value);
    url = url.withParameter("qx_m", method);

    const auto start = clock();
    juce::String reply;
    const auto exchanged = postRequest(url, reply, true, timeoutMs);
    if (exchanged.failed())
    {
        // The elapsed time decides what kind of failure it was: with a time-out of 15000 ms, a
        // failure after 3000 ms means offline, one after 14500 ms timed out.
        if (clock() - start < timeoutThresholdMs(timeoutMs))
        {
            storeState(ConnectionState::offline);
            return exchanged;
        }
        storeState(ConnectionState::timedOut);
        return juce::Result::fail(timeoutMessage);
    }

    // Trimmed before the test, so that a reply of nothing but white space counts as empty.
    reply = reply.trim();
    if (reply.isEmpty())
    {
        storeState(ConnectionState::offline);
        return juce::Result::fail(serverErrorMessage);
    }
    juce::var parsed;
    if (const auto result = parseBoundedJson(reply, parsed); result.failed())
    {
        // A reply that cannot be read as JSON, such as an HTML page, counts as offline too,
        // although the exchange itself worked.
        storeState(ConnectionState::offline);
        return result;
    }
    // A readable reply proves that the service was reached. The state is therefore online even if
    // "success" is false and the call fails, and returnValue is filled in either case.
    storeState(ConnectionState::online);
    returnValue = parsed.getProperty("returnValue", juce::var());
    if (static_cast<bool>(parsed.getProperty("success", false)))
        return juce::Result::ok();
    return juce::Result::fail(parsed.getProperty("errorMessage", juce::var()).toString());
}

juce::Result TarnwickServer::postRequest(const juce::URL& urlWithParameters, juce::String& reply, bool usePost,
                                         int timeoutMs)
{
    // Held for the whole exchange, so that a second caller waits here, whichever client it uses.
    // The mutex is not recursive: checkVersionRequest can take it for the change log only because
    // callServer has let go of it by then.
    const std::lock_guard<std::mutex> held(exchangeLock());
    // Built in place: assigning a URL copies its empty post data through a null pointer.
    const WebTransport::Request request{urlWithParameters, usePost, userAgentLine, timeoutMs};
    if (transport->exchange(request, reply).wasOk())
        return juce::Result::ok();
    reply.clear();
    return juce::Result::fail(noConnectionMessage());
}

juce::Result TarnwickServer::checkVersionRequest(int productCode, const juce::String& version, bool w, bool b, bool a,
                                                 const juce::String& l, VersionInfo& out)
{
    const auto flag = [](bool value) { return juce::String(value ? "1" : "0"); };
    Parameters parameters{
        {"i", juce::String(productCode)},
        {"v", version},
        {"w", flag(w)},
        {"b", flag(b)},
        {"o", juce::SystemStats::getOperatingSystemName()},
        {"pp", juce::File::getSpecialLocation(juce::File::currentApplicationFile).getFullPathName()},
        {"hp", juce::File::getSpecialLocation(juce::File::hostApplicationPath).getFullPathName()},
        {"a", flag(a)},
    };
    if (l.isNotEmpty())
        parameters.emplace_back("l", l);

    juce::var returnValue;
    const auto result = callServer("chve", parameters, returnValue, versionTimeoutMs);
    // Reset before the result is looked at, so that a failed check leaves no details of an earlier
    // one.
    out = {};
    if (result.failed())
        return result;

    out.newVersionAvailable = static_cast<bool>(returnValue.getProperty("new", false));
    // Without a newer version the other fields keep their defaults, productCode -1 among them, and
    // no change log is fetched.
    if (!out.newVersionAvailable)
        return result;
    out.downloadUrl = juce::URL(returnValue.getProperty("url", {}).toString());
    out.version = returnValue.getProperty("version", {}).toString();
    out.productCode = productCode;

    // Only a change log on the web, never a local file, and never for long nor much.
    const juce::URL changelog(returnValue.getProperty("changelogUrl", {}).toString());
    if (isWebAddress(changelog))
    {
        // A GET without the user agent line, sent straight to the transport. A failure here
        // neither fails the check nor changes the connection state; the text just stays empty.
        const WebTransport::Request request{changelog, false, {}, changelogTimeoutMs, maxChangelogBytes};
        juce::String text;
        const std::lock_guard<std::mutex> held(exchangeLock());
        if (transport->exchange(request, text).wasOk())
            out.changelogText = text;
    }
    return result;
}

} // namespace qx
