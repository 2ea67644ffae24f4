/*
 * Checks how TarnwickServer turns calls into requests, and replies into results and a connection
 * state, over a FakeTransport with a simulated clock. A test scripts the answers, makes a call and
 * then examines transport.sent, the result and the state. In the unknown state a call sends a ping
 * first, so the positions in sent depend on the state a test starts from. That state is static,
 * which is why the fixture resets it before and after each test.
 */
#include "core/net/TarnwickServer.h"
#include "core/net/FakeTransport.h"

#include "ProductInfo.h"

#include <gtest/gtest.h>

namespace
{

using qx::TarnwickServer;
using State = TarnwickServer::ConnectionState;
using fixtures::FakeTransport;

// The .invalid domain is reserved and never resolves, so a request that bypassed the fake could
// not reach a real host.
const juce::URL endpoint("https://service.example.invalid/api/rpc2.php");

class TarnwickServerTest : public ::testing::Test
{
protected:
    void SetUp() override { TarnwickServer::setConnectionState(State::unknown); }
    void TearDown() override { TarnwickServer::setConnectionState(State::unknown); }

    // The ping answers online; the call under test gets the body.
    void answerCallWith(const juce::String& body, juce::int64 takesMs = 10, bool connected = true)
    {
        // Captures by value, because the function is called after this one has returned and its
        // arguments are gone.
        transport.answerFor = [=](const FakeTransport::Request& request)
        {
            // The ping needs a good answer of its own; given a broken body, it would fail and the
            // call under test would not be sent.
            if (FakeTransport::method(request) == "chco")
                return FakeTransport::Answer{true, R"({"success":true})"};
            return FakeTransport::Answer{connected, body, takesMs};
        };
    }

    // Declared before the server, which uses its address and its clock, so it is built first and
    // destroyed last.
    FakeTransport transport;
    TarnwickServer server{endpoint, &transport, transport.clock()};
};

TEST_F(TarnwickServerTest, FirstCallPingsThenPostsItsParametersWithTheUserAgent)
{
    answerCallWith(R"({"success":true,"returnValue":{"x":5}})");
    juce::var returned;
    // The caller's own "qx_m" must not win: the request carries that name once, with the method
    // "abcd".
    ASSERT_TRUE(server.callServer("abcd", {{"k", "v"}, {"qx_m", "spoofed"}}, returned, 3000).wasOk());

    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(FakeTransport::method(transport.sent[0]), "chco");
    // The ping has its own time-out of 5000 ms, independent of the 3000 ms given to the call.
    EXPECT_EQ(transport.sent[0].timeoutMs, 5000);
    const auto& call = transport.sent[1];
    EXPECT_TRUE(call.usePost);
    EXPECT_EQ(call.timeoutMs, 3000);
    EXPECT_EQ(call.url.toString(false), endpoint.toString(false)) << "parameters go in the body";
    EXPECT_EQ(FakeTransport::parameter(call, "k"), "v");
    EXPECT_EQ(call.url.getParameterNames().joinIntoString(","), "k,qx_m");
    EXPECT_EQ(FakeTransport::method(call), "abcd");
    EXPECT_TRUE(call.extraHeaders.startsWith("User-Agent: "));
    EXPECT_TRUE(call.extraHeaders.contains("/1.0.2, Standalone, ")) << call.extraHeaders;
    EXPECT_EQ(static_cast<int>(returned.getProperty("x", 0)), 5);
    EXPECT_EQ(TarnwickServer::getConnectionState(), State::online);
}

TEST_F(TarnwickServerTest, RepliesSetTheStateAndTheResult)
{
    struct Case
    {
        const char* body;
        State state;
        const char* message; // empty: success; null: the parser's own message
    };
    // A readable reply leaves the state online even when it reports an error, whereas a blank or
    // unparsable one sets it offline. The last body lacks its closing brace.
    const Case cases[] = {
        {R"({"success":true})", State::online, ""},
        {R"({"success":false,"errorMessage":"Product unknown"})", State::online, "Product unknown"},
        {"  \n ", State::offline, TarnwickServer::serverErrorMessage.toRawUTF8()},
        {"<html>502</html>", State::offline, nullptr},
        {R"({"success":true)", State::offline, nullptr},
    };
    for (const auto& c : cases)
    {
        // Starting online avoids the ping, and keeps the offline state left by one case from
        // stopping the next call.
        TarnwickServer::setConnectionState(State::online);
        answerCallWith(c.body);
        juce::var returned;
        const auto result = server.callServer("chve", {}, returned, 15000);
        EXPECT_EQ(TarnwickServer::getConnectionState(), c.state) << c.body;
        if (c.message == nullptr)
            EXPECT_TRUE(result.failed()) << c.body;
        else
            EXPECT_EQ(result.getErrorMessage(), juce::String(c.message)) << c.body;
    }
}

TEST_F(TarnwickServerTest, AfterTheServiceFailedLaterCallsFailAtOnceUntilAForcedPing)
{
    // The ping succeeds and the call gets an empty reply, which sets the state to offline. The
    // second call is then refused with a different message, before anything is sent.
    answerCallWith("");
    juce::var returned;
    EXPECT_EQ(server.callServer("chve", {}, returned, 15000).getErrorMessage(), TarnwickServer::serverErrorMessage);
    const auto sent = transport.sent.size();

    EXPECT_EQ(server.callServer("chve", {}, returned, 15000).getErrorMessage(), TarnwickServer::offlineMessage);
    EXPECT_FALSE(server.ping(false));
    EXPECT_EQ(transport.sent.size(), sent) << "offline sends nothing";

    // Forcing sends the ping in spite of the offline state, and its good answer brings the state
    // back to online. The unforced ping after it returns true from that state alone.
    EXPECT_TRUE(server.ping(true));
    EXPECT_EQ(transport.sent.size(), sent + 1);
    EXPECT_TRUE(server.ping(false));
    EXPECT_EQ(transport.sent.size(), sent + 1) << "a known state needs no ping";
}

TEST_F(TarnwickServerTest, AFailedExchangeIsATimeOutOnlyWhenItTookNearlyTheWholeTime)
{
    // The three values fit the larger of the time-out less 1000 ms and 80 % of it: 15000 gives
    // 14000, 3000 gives 2400, and at 5000 both give 4000.
    EXPECT_EQ(TarnwickServer::timeoutThresholdMs(15000), 14000);
    EXPECT_EQ(TarnwickServer::timeoutThresholdMs(5000), 4000);
    EXPECT_EQ(TarnwickServer::timeoutThresholdMs(3000), 2400);

    struct Case
    {
        int timeoutMs;
        juce::int64 tookMs;
        State state;
    };
    // The cases sit on either side of the threshold, which itself counts as a time-out: 14000 ms
    // does and 13999 ms does not.
    for (const auto& c :
         {Case{15000, 14000, State::timedOut}, Case{15000, 13999, State::offline}, Case{15000, 2000, State::offline},
          Case{3000, 2400, State::timedOut}, Case{3000, 2399, State::offline}})
    {
        TarnwickServer::setConnectionState(State::online);
        // The exchange fails after tookMs on the fake clock, so even the 14 s case takes no real
        // time.
        answerCallWith({}, c.tookMs, false);
        juce::var returned;
        const auto result = server.callServer("chve", {}, returned, c.timeoutMs);
        EXPECT_EQ(TarnwickServer::getConnectionState(), c.state) << c.timeoutMs << " " << c.tookMs;
        EXPECT_EQ(result.getErrorMessage(),
                  c.state == State::timedOut ? TarnwickServer::timeoutMessage : TarnwickServer::noConnectionMessage());
    }
    EXPECT_TRUE(TarnwickServer::noConnectionMessage().startsWith(
        "No connection\nCheck that your internet connection is working\nand that the "));
    EXPECT_TRUE(TarnwickServer::noConnectionMessage().endsWith(" website is reachable."));
}

TEST_F(TarnwickServerTest, AnUnreachableServiceFailsThePingAndTheCall)
{
    // The ping fails as well, so the version request is not sent and the caller gets the offline
    // message, not the one about the connection.
    transport.answerFor = [](const FakeTransport::Request&) { return FakeTransport::Answer{false, {}, 50}; };
    TarnwickServer::VersionInfo info;
    // Set by hand, so that an offer left over from an earlier answer would be noticed.
    info.newVersionAvailable = true;
    const auto result = server.checkVersionRequest(3016, "1.0.2", false, true, false, {}, info);
    EXPECT_EQ(result.getErrorMessage(), TarnwickServer::offlineMessage);
    EXPECT_EQ(transport.sent.size(), 1u) << "only the ping went out";
    EXPECT_FALSE(info.newVersionAvailable) << "the answer is reset";
}

TEST_F(TarnwickServerTest, TheVersionRequestSendsItsFieldsAndReadsTheOffer)
{
    // Tells the requests apart: the version request by its method, the change log by its address,
    // and whatever remains, here the ping, gets a plain success.
    transport.answerFor = [](const FakeTransport::Request& request)
    {
        if (FakeTransport::method(request) == "chve")
            return FakeTransport::Answer{true, R"({"success":true,"returnValue":{"new":true,"version":"1.1.0",
                          "url":"https://www.example.invalid/get","changelogUrl":"https://www.example.invalid/log"}})"};
        if (request.url.toString(false) == "https://www.example.invalid/log")
            return FakeTransport::Answer{true, "Faster meters."};
        return FakeTransport::Answer{true, R"({"success":true})"};
    };
    TarnwickServer::VersionInfo info;
    ASSERT_TRUE(server.checkVersionRequest(3016, "1.0.2", false, true, true, "de", info).wasOk());

    // The ping is at 0, the version request at 1 and the change log at 2.
    const auto& call = transport.sent[1];
    // Numbers and flags travel as text, with a flag sent as "0" or "1".
    for (const auto& [name, value] : {std::pair<const char*, juce::String>{"i", "3016"},
                                      {"v", "1.0.2"},
                                      {"w", "0"},
                                      {"b", "1"},
                                      {"a", "1"},
                                      {"l", "de"},
                                      {"o", juce::SystemStats::getOperatingSystemName()}})
        EXPECT_EQ(FakeTransport::parameter(call, name), value) << name;
    // The path depends on the machine, so the expected value is computed here in the same way; for
    // "hp" only its presence is checked.
    EXPECT_EQ(FakeTransport::parameter(call, "pp"),
              juce::File::getSpecialLocation(juce::File::currentApplicationFile).getFullPathName());
    EXPECT_TRUE(call.url.getParameterNames().contains("hp"));

    EXPECT_TRUE(info.newVersionAvailable);
    EXPECT_EQ(info.version, "1.1.0");
    EXPECT_EQ(info.productCode, 3016);
    EXPECT_EQ(info.downloadUrl.toString(false), "https://www.example.invalid/get");
    EXPECT_EQ(info.changelogText, "Faster meters.");

    ASSERT_EQ(transport.sent.size(), 3u);
    const auto& log = transport.sent[2];
    // The log is fetched with a plain GET that has its own time-out and a cap on the size of the
    // reply.
    EXPECT_FALSE(log.usePost);
    EXPECT_EQ(log.timeoutMs, 15000);
    EXPECT_EQ(log.maxReplyBytes, TarnwickServer::maxChangelogBytes);
}

TEST_F(TarnwickServerTest, NoOfferLeavesTheInfoAtItsDefaultsAndOmitsAnEmptyL)
{
    // The reply names a version although it offers nothing new; that version must not reach the
    // info, whose product code also stays at -1.
    answerCallWith(R"({"success":true,"returnValue":{"new":false,"version":"9"}})");
    TarnwickServer::VersionInfo info;
    ASSERT_TRUE(server.checkVersionRequest(3016, "1.0.2", false, true, false, {}, info).wasOk());
    EXPECT_FALSE(info.newVersionAvailable);
    EXPECT_EQ(info.productCode, -1);
    EXPECT_TRUE(info.version.isEmpty());
    // With no offer there is no change log to fetch, so the last request is the version request.
    EXPECT_FALSE(transport.sent.back().url.getParameterNames().contains("l"));
}

TEST_F(TarnwickServerTest, AChangeLogIsFetchedOnlyFromAWebHostAndWithinItsLimits)
{
    for (const auto& [changelog, fetched] : {std::pair{"https://www.example.invalid/log", true},
                                             {"http://www.example.invalid/log", true},
                                             {"HTTP://www.example.invalid/log", true},
                                             {"http:///log", false},
                                             {"file:///etc/passwd", false},
                                             {"ftp://x/y", false},
                                             {"javascript:alert(1)", false},
                                             {"/etc/passwd", false},
                                             {"", false}})
    {
        // Online means no ping, so the version request is at 0 and a fetched log at 1.
        TarnwickServer::setConnectionState(State::online);
        transport.sent.clear();
        // The link is pasted into the JSON unescaped, so a new case must not contain quotes or
        // backslashes.
        const auto offer = juce::String(R"({"success":true,"returnValue":{"new":true,"version":"2","changelogUrl":")") +
                           changelog + "\"}}";
        transport.answerFor = [offer](const FakeTransport::Request& request)
        {
            if (FakeTransport::method(request) == "chve")
                return FakeTransport::Answer{true, offer};
            return FakeTransport::Answer{true, "Faster meters."};
        };
        TarnwickServer::VersionInfo info;
        // A refused link costs only the log: the version request itself still succeeds.
        ASSERT_TRUE(server.checkVersionRequest(3016, "1.0.2", false, true, false, {}, info).wasOk());
        ASSERT_EQ(transport.sent.size(), fetched ? 2u : 1u) << changelog;
        EXPECT_EQ(info.changelogText, fetched ? "Faster meters." : "") << changelog;
        if (!fetched)
            continue;
        const auto& log = transport.sent[1];
        EXPECT_FALSE(log.usePost) << changelog;
        EXPECT_EQ(log.timeoutMs, 15000) << changelog;
        EXPECT_EQ(log.maxReplyBytes, TarnwickServer::maxChangelogBytes) << changelog;
    }
}

TEST_F(TarnwickServerTest, HugeOrDeeplyNestedRepliesAreRefusedWithoutParsing)
{
    // A parser that calls itself for each level would go 100000 calls deep on this text.
    const auto deep = juce::String::repeatedString("[", 100000) + juce::String::repeatedString("]", 100000);
    // 2 << 20 is 2097152 characters, so this reply is too large though its nesting is shallow.
    const auto huge = "{\"success\":true,\"returnValue\":\"" + juce::String::repeatedString("x", 2 << 20) + "\"}";
    // Brackets inside a string are text and add no depth, so 500 of them must be accepted.
    const auto stringsDoNotCount =
        "{\"success\":true,\"returnValue\":\"" + juce::String::repeatedString("[", 500) + "\"}";
    for (const auto& [body, accepted] : {std::pair{deep, false}, {huge, false}, {stringsDoNotCount, true}})
    {
        TarnwickServer::setConnectionState(State::online);
        answerCallWith(body);
        juce::var returned;
        // The failure message shows only the first 40 characters, as a body can be megabytes long.
        EXPECT_EQ(server.callServer("chve", {}, returned, 15000).wasOk(), accepted) << body.substring(0, 40);
        EXPECT_EQ(TarnwickServer::getConnectionState(), accepted ? State::online : State::offline);
    }

    juce::var parsed;
    // Object, two arrays and object make four levels, just the limit. The escaped quote does not
    // end the string, so the brackets behind it must not be counted as closing anything.
    EXPECT_TRUE(qx::parseBoundedJson(R"({"a":[[{"b":"\"]]]]"}]]})", parsed, {1024, 4}).wasOk());
    // The array inside the inner object is a fifth level, one more than allowed.
    EXPECT_FALSE(qx::parseBoundedJson(R"({"a":[[{"b":[]}]]})", parsed, {1024, 4}).wasOk());
}

TEST(TarnwickServerEndpoint, TheMakersEndpointIsHttpsOnTheConfiguredHost)
{
    const auto url = TarnwickServer::getMakerEndpoint();
    EXPECT_EQ(url.getScheme(), "https");
    EXPECT_TRUE(url.toString(false).endsWith("/api/rpc2.php"));
    // The host is compared with the build's own setting, so another configured host needs no
    // change here.
    EXPECT_EQ(url.getDomain(), juce::String(qor::build::serviceHost));
}

} // namespace
