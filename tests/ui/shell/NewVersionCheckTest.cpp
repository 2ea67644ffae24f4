/*
 * Drives the new-version check from request to dialog, with a fake transport for the server and a
 * temporary properties file for stored answers. findOffer sends its request through the transport
 * and weighs the reply against the next-offer time in the file, and the dialog's buttons write
 * that time or open the download. The fixture hands one clock to both sides, so a test moves time
 * by setting nowMs on the transport. The connection state is static and shared by the tests, so it
 * is put back to unknown around each one. The threaded tests at the end need a launcher and, for
 * the dialog, a running message loop.
 */
#include "core/net/FakeTransport.h"
#include "core/net/VersionOffers.h"
#include "core/platform/DesktopLauncher.h"
#include "core/threads/LambdaThread.h"
#include "ui/shell/NewVersionAvailableComponent.h"
#include "ui/shell/PluginDialog.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

namespace
{

using qx::NewVersionAvailableComponent;
using qx::TarnwickServer;
using qx::VersionOffers;

// One day in milliseconds (24 * 60 * 60 * 1000), the unit of nowMs and of the stored offer times.
constexpr juce::int64 day = 86400000;

// Installed through ScopedDesktopLauncher, it keeps the targets in call order instead of opening
// them. It reports success, so the caller goes on as after a real launch.
struct RecordingLauncher : qx::DesktopLauncher
{
    juce::Result launch(const juce::String& target) override
    {
        launched.add(target);
        return juce::Result::ok();
    }
    juce::StringArray launched;
};

class NewVersionCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The state is static and outlives the fixture, so a result left by an earlier test would
        // otherwise carry over into this one.
        TarnwickServer::setConnectionState(TarnwickServer::ConnectionState::unknown);
        offerVersion("1.1.0");
        args.productCode = 3016;
        args.versionCheckFile = file.getFile();
        // findOffer and the dialog both read time through this clock, so setting transport->nowMs
        // moves it for both.
        args.clock = transport->clock();
        args.transport = transport;
    }
    void TearDown() override { TarnwickServer::setConnectionState(TarnwickServer::ConnectionState::unknown); }

    // Replaces the whole answer function, so the latest call wins. The strings are captured by
    // value because the function runs long after this call has returned.
    void offerVersion(const juce::String& version, const juce::String& url = "https://www.example.invalid/get")
    {
        transport->answerFor = [=](const fixtures::FakeTransport::Request& request)
        {
            // Only "chve" requests carry the version record; other requests made along the way get
            // a bare success.
            if (fixtures::FakeTransport::method(request) == "chve")
                return fixtures::FakeTransport::Answer{true,
                                                       R"({"success":true,"returnValue":{"new":true,"version":")" +
                                                           version + R"(","url":")" + url + "\"}}"};
            return fixtures::FakeTransport::Answer{true, R"({"success":true})"};
        };
    }

    // Runs the check on the calling thread with a stop callback that never asks to stop. Only the
    // presence of an offer is reported; its contents are dropped.
    [[nodiscard]] bool offered()
    {
        return NewVersionAvailableComponent::findOffer(args, *transport, [] { return false; }).has_value();
    }

    // The dialog's content, answered with the named button.
    void answer(const juce::String& buttonName, const juce::String& version = "1.1.0")
    {
        // The info is built by hand rather than taken from findOffer, so a test can press a button
        // without a check first, and with an address the fake server never sent.
        TarnwickServer::VersionInfo info;
        info.newVersionAvailable = true;
        info.version = version;
        info.downloadUrl = juce::URL(downloadUrl);
        NewVersionAvailableComponent content("newVersionAvailableComponent", info, file.getFile(), args.clock);
        // Buttons are matched by component name and the handler is called directly, so its effects
        // are complete when answer returns. A name that matches no button does nothing.
        for (auto* child : content.getChildren())
            if (child->getName() == buttonName)
                if (auto* button = dynamic_cast<juce::Button*>(child))
                    content.buttonClicked(button);
    }

    // This is only a path until something writes to it, which is why the tests ask existsAsFile
    // first. TemporaryFile deletes the file along with the fixture.
    juce::TemporaryFile file{".xml"};
    std::shared_ptr<fixtures::FakeTransport> transport = std::make_shared<fixtures::FakeTransport>();
    NewVersionAvailableComponent::EnterModalArgs args;
    juce::String downloadUrl = "https://www.example.invalid/get";
};

TEST_F(NewVersionCheckTest, NotNowPutsTheOfferOffForADay)
{
    ASSERT_TRUE(offered());
    // The time is read before the answer, so the stored value can be compared exactly instead of
    // within a tolerance.
    const auto t = transport->nowMs;
    answer("notNowButton");
    EXPECT_EQ(VersionOffers(file.getFile()).getNextOfferTime("1.1.0"), t + day);
    // Pins the key as it is written to disk: with another spelling, answers stored earlier would
    // no longer be found.
    EXPECT_TRUE(file.getFile().loadFileAsString().contains("nextUpdateFrom_1.0.2_To_1.1.0"));

    // One second before the stored time there is no offer; at exactly that time there is one, so
    // the bound is inclusive.
    transport->nowMs = t + day - 1000;
    EXPECT_FALSE(offered());
    transport->nowMs = t + day;
    EXPECT_TRUE(offered());
}

TEST_F(NewVersionCheckTest, SkippingAVersionNeverOffersItAgainButALaterOne)
{
    answer("skipVersionButton");
    EXPECT_EQ(VersionOffers(file.getFile()).getNextOfferTime("1.1.0"), VersionOffers::never);
    transport->nowMs += 1000 * day;
    EXPECT_FALSE(offered());
    // Answers are stored per offered version, so the entry for 1.1.0 does not hold back 1.2.0.
    offerVersion("1.2.0");
    EXPECT_TRUE(offered());
}

TEST_F(NewVersionCheckTest, YesOpensAWebDownloadAndStoresNothing)
{
    RecordingLauncher launcher;
    const qx::ScopedDesktopLauncher scoped(launcher);
    answer("yesButton");
    // answer reads downloadUrl on each call, so the second press uses the http address.
    downloadUrl = "http://www.example.invalid/get";
    answer("yesButton");
    EXPECT_EQ(launcher.launched,
              juce::StringArray("https://www.example.invalid/get", "http://www.example.invalid/get"));
    // Passes with no file at all as well as with a file that has no offer entry.
    EXPECT_FALSE(file.getFile().existsAsFile() && file.getFile().loadFileAsString().contains("nextUpdateFrom"));
    EXPECT_TRUE(offered()) << "the offer comes again at the next check";
}

TEST_F(NewVersionCheckTest, HostileDownloadAddressesAreNotOpened)
{
    RecordingLauncher launcher;
    const qx::ScopedDesktopLauncher scoped(launcher);
    // Covers other schemes, an http address without a host, a bare path, option-like text and an
    // empty string. One launcher serves the whole loop, so a single check afterwards covers every
    // entry.
    for (const char* hostile : {"file:///etc/passwd", "http:///etc/passwd", "ftp://www.example.invalid/get",
                                "mailto:x@example.invalid", "javascript:alert(1)", "/usr/bin/xterm", "-e xterm", ""})
    {
        downloadUrl = hostile;
        answer("yesButton");
    }
    EXPECT_TRUE(launcher.launched.isEmpty()) << launcher.launched.joinIntoString(" | ");

    // A command substitution stays part of one https address: no shell ever sees it.
    downloadUrl = "https://x/$(touch /tmp/pwned)";
    answer("yesButton");
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_EQ(launcher.launched[0], juce::URL(downloadUrl).toString(true));
}

TEST_F(NewVersionCheckTest, AStoredAnswerIsReadAsItsLeadingNumber)
{
    // Now is late in 2023; "12abc" reads as 12 ms after 1970.
    for (const auto& [stored, due] :
         {std::pair{"", true}, {"soon", true}, {"12abc", true}, {"-5", false}, {"99999999999999", false}})
    {
        {
            // The inner block ends the PropertiesFile before the check runs: its destructor saves
            // the pending value, which findOffer then reads from disk.
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            juce::PropertiesFile properties(file.getFile(), options);
            properties.setValue(VersionOffers::keyFor("1.1.0"), stored);
        }
        // Text without a leading number counts as 0 and is long due. -5 gives no offer although it
        // is less than now, and 99999999999999 ms lies more than 3000 years after 1970.
        EXPECT_EQ(offered(), due) << stored;
    }
}

TEST_F(NewVersionCheckTest, FailuresAndStopRequestsEndTheCheckSilently)
{
    // The exchange itself succeeds here; it is the body that cannot be parsed.
    transport->answerFor = [](const fixtures::FakeTransport::Request&) {
        return fixtures::FakeTransport::Answer{true, "not json"};
    };
    EXPECT_FALSE(offered());

    // Starts the second half from a fresh state, so that its result depends on the stop callback
    // and not on the failed check above.
    TarnwickServer::setConnectionState(TarnwickServer::ConnectionState::unknown);
    offerVersion("1.1.0");
    EXPECT_FALSE(NewVersionAvailableComponent::findOffer(args, *transport, [] { return true; }).has_value());
    EXPECT_FALSE(file.getFile().existsAsFile() && file.getFile().getSize() > 0) << "the file is not touched";
}

TEST(NewVersionDialog, TheLayoutFollowsTheChangeLogAndTheVersion)
{
    juce::TemporaryFile file(".xml");
    TarnwickServer::VersionInfo info;
    info.version = "1.1.0";
    info.changelogText = "Faster meters.";
    {
        NewVersionAvailableComponent content("c", info, file.getFile());
        auto* label = dynamic_cast<juce::Label*>(content.findComponent("textLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), "A new version of Qor PLIX is available (1.1.0).\n\nDo you want to download it?");
        auto* log = content.findComponent("changelogText");
        ASSERT_NE(log, nullptr);
        // The heights add up: the log ends at 100 + 140 = 240, a gap of 20 puts the buttons at
        // 260, and 260 + 30 + 20 gives the height of 310. Across, 140 wide buttons with gaps of 20
        // start at 20, 180 and 340, and 340 + 140 + 20 gives 500.
        EXPECT_EQ(log->getBounds(), juce::Rectangle<int>(20, 100, 460, 140));
        auto* yes = content.findComponent("yesButton");
        ASSERT_NE(yes, nullptr);
        EXPECT_EQ(yes->getBounds(), juce::Rectangle<int>(20, 260, 140, 30));
        EXPECT_EQ(content.findComponent("notNowButton")->getX(), 180);
        EXPECT_EQ(content.findComponent("skipVersionButton")->getX(), 340);
        EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 500, 310));
    }
    info.version.clear();
    info.changelogText.clear();
    NewVersionAvailableComponent content("c", info, file.getFile());
    EXPECT_EQ(dynamic_cast<juce::Label*>(content.findComponent("textLabel"))->getText(),
              "A new version of Qor PLIX is available.\n\nDo you want to download it?");
    EXPECT_EQ(content.findComponent("changelogText"), nullptr);
    // Without a change log the buttons move up to where it would have started, and the height
    // shrinks to 100 + 30 + 20 = 150.
    EXPECT_EQ(content.findComponent("yesButton")->getY(), 100);
    EXPECT_EQ(content.getHeight(), 150);
}

class NewVersionCheckThreaded : public NewVersionCheckTest
{
};

TEST_F(NewVersionCheckThreaded, TheOfferIsShownCentredOnTheParentOnlyWhileTheParentLives)
{
    if (!fixtures::hasDisplay())
        GTEST_SKIP() << "needs a display";
    const auto findDialog = []
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<qx::PluginDialog*>(juce::Desktop::getInstance().getComponent(i)))
                return dialog;
        // The cast gives both returns the same type; a plain nullptr would break the deduction of
        // the lambda's return type.
        return static_cast<qx::PluginDialog*>(nullptr);
    };
    qx::LambdaThreadLauncher launcher;
    args.launcher = &launcher;
    {
        // The editor closes before the answer comes.
        auto parent = std::make_unique<juce::Component>();
        args.parent = parent.get();
        NewVersionAvailableComponent::enterModalWindowIfNeeded(args);
    }
    ASSERT_TRUE(fixtures::pumpUntil([&] { return launcher.getNumRunning() == 0; }));
    // The thread is done, but a message it posted may still be queued. Running the loop a little
    // longer gives a dialog the chance to appear; otherwise its absence would prove nothing.
    fixtures::pumpUntil([] { return false; }, 100);
    EXPECT_EQ(findDialog(), nullptr) << "the parent went before the answer came";

    juce::Component parent;
    args.parent = &parent;
    NewVersionAvailableComponent::enterModalWindowIfNeeded(args);
    ASSERT_TRUE(fixtures::pumpUntil([&] { return findDialog() != nullptr; }));
    auto* dialog = findDialog();
    EXPECT_EQ(dialog->getName(), "New version available");
    EXPECT_NE(dynamic_cast<NewVersionAvailableComponent*>(dialog->getContentComponent()), nullptr);
    EXPECT_EQ(static_cast<int>(dialog->getProperties()[qx::PluginDialog::modalIdProperty]), 5);
    // The dialog deletes itself from the message loop, so the pointer must not be used after this
    // call and the test searches the desktop again.
    dialog->exitModalState(0);
    EXPECT_TRUE(fixtures::pumpUntil([&] { return findDialog() == nullptr; })) << "it deletes itself";
}

TEST_F(NewVersionCheckThreaded, StoppingTheLauncherCancelsTheExchange)
{
    auto launcher = std::make_unique<qx::LambdaThreadLauncher>();
    // Set on the launcher's thread and polled on the test's thread, hence atomic.
    std::atomic<bool> entered{false};
    struct Blocking : fixtures::FakeTransport
    {
        std::atomic<bool>* entered = nullptr;
        std::atomic<bool> stop{false};
        juce::Result exchange(const Request&, juce::String&) override
        {
            *entered = true;
            // Holds the launcher's thread until cancel is called, like an exchange whose server
            // does not answer.
            while (!stop)
                juce::Thread::sleep(1);
            return juce::Result::fail("cancelled");
        }
        void cancel() override { stop = true; }
    };
    auto blocking = std::make_shared<Blocking>();
    blocking->entered = &entered;
    args.transport = blocking;
    args.launcher = launcher.get();
    NewVersionAvailableComponent::enterModalWindowIfNeeded(args);
    // Waits until the exchange has begun, so that the reset below lands in the middle of it and
    // not before the thread has started.
    while (!entered)
        juce::Thread::sleep(1);
    // Stopping waits for the thread; without the cancel it would wait for the exchange's time-out.
    launcher.reset();
    // The test's own shared_ptr keeps the transport alive after the launcher is gone, so the flag
    // can still be read.
    EXPECT_TRUE(blocking->stop.load());
}

} // namespace
