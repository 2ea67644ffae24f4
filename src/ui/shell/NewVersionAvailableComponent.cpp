#include "ui/shell/NewVersionAvailableComponent.h"

#include "core/net/WebTransport.h"
#include "core/platform/DesktopLauncher.h"
#include "core/threads/LambdaThread.h"
#include "ui/looks/SnowWhiteTheme.h"
#include "ui/shell/PluginDialog.h"

#include "ProductInfo.h"

namespace qx
{

namespace
{

// Stopping the thread ends the exchange under way, so that quitting never waits for the network.
class CancelOnExit : private juce::Thread::Listener
{
public:
    CancelOnExit(juce::Thread* threadToWatch, WebTransport& transportToCancel)
        : thread(threadToWatch)
        , transport(transportToCancel)
    {
        if (thread == nullptr)
            return;
        thread->addListener(this);
        if (thread->threadShouldExit())
            transport.cancel();
    }

    ~CancelOnExit() override
    {
        if (thread != nullptr)
            thread->removeListener(this);
    }

private:
    void exitSignalSent() override { transport.cancel(); }

    juce::Thread* const thread;
    WebTransport& transport;
};

} // namespace

void NewVersionAvailableComponent::enterModalWindowIfNeeded(const EnterModalArgs& args)
{
    auto& launcher = args.launcher != nullptr ? *args.launcher : LambdaThreadLauncher::getInstance();
    LambdaThreadLauncher::LaunchParams params;
    params.threadName = "newVersionCheck";
    params.stopTimeoutMs = stopTimeoutMs;
    // Asked here, on the message thread: a parent that is gone by the time the answer comes shows nothing.
    const bool hadParent = args.parent != nullptr;
    params.function = [args, hadParent]
    {
        auto* thread = juce::Thread::getCurrentThread();
        auto transport = args.transport != nullptr ? args.transport : std::make_shared<JuceWebTransport>();
        const CancelOnExit canceller(thread, *transport);
        const auto shouldExit = [thread] { return thread != nullptr && thread->threadShouldExit(); };

        const auto offer = findOffer(args, *transport, shouldExit);
        if (!offer || shouldExit())
            return;
        juce::MessageManager::callAsync(
            [info = *offer, args, hadParent]
            {
                if (hadParent && args.parent == nullptr)
                    return;
                showOffer(info, args.versionCheckFile, args.parent.getComponent(), args.clock);
            });
    };
    launcher.launch(params);
}

std::optional<TarnwickServer::VersionInfo>
NewVersionAvailableComponent::findOffer(const EnterModalArgs& args, WebTransport& transport,
                                        const std::function<bool()>& shouldExit)
{
    const auto clock = args.clock ? args.clock : systemClock();
    TarnwickServer server(args.endpoint, &transport, clock);
    TarnwickServer::VersionInfo info;
    if (server.checkVersionRequest(args.productCode, qor::build::productVersion, false, true, args.a, args.l, info)
            .failed() ||
        !info.newVersionAvailable)
        return std::nullopt;
    if (shouldExit())
        return std::nullopt;
    {
        const VersionOffers offers(args.versionCheckFile);
        if (!offers.isDue(info.version, clock()))
            return std::nullopt;
    }
    if (shouldExit())
        return std::nullopt;
    return info;
}

PluginDialog* NewVersionAvailableComponent::showOffer(const TarnwickServer::VersionInfo& info,
                                                      const juce::File& versionCheckFile, juce::Component* parent,
                                                      WallClock clock)
{
    auto content = std::make_unique<NewVersionAvailableComponent>("newVersionAvailableComponent", info,
                                                                  versionCheckFile, std::move(clock));
    return PluginDialog::showModal("New version available", juce::DocumentWindow::closeButton, content.release(),
                                   modalId, parent, nullptr);
}

juce::String NewVersionAvailableComponent::messageFor(const juce::String& offeredVersion)
{
    juce::String text = juce::String("A new version of ") + qor::build::productName + " is available";
    if (offeredVersion.isNotEmpty())
        text << " (" << offeredVersion << ")";
    return text + ".\n\nDo you want to download it?";
}

NewVersionAvailableComponent::NewVersionAvailableComponent(const juce::String& name,
                                                           const TarnwickServer::VersionInfo& info,
                                                           const juce::File& versionCheckFile, WallClock clockToUse)
    : ComponentContainer(name, true, false)
    , version(info.version)
    , downloadUrl(info.downloadUrl)
    , changelog(info.changelogText)
    , offers(versionCheckFile)
    , clock(clockToUse ? std::move(clockToUse) : systemClock())
    , textLabel("textLabel", messageFor(info.version))
    , changelogText("changelogText")
    , yesButton("Yes")
    , notNowButton("Not now")
    , skipVersionButton("Skip this version")
{
    constexpr int width = 500, margin = 20, buttonWidth = 140, buttonHeight = 30;

    textLabel.setBounds(margin, margin, 460, 60);
    textLabel.setJustificationType(juce::Justification::centredTop);
    textLabel.setFont(SnowWhiteTheme::getInstance().titleFont);
    addComponent(&textLabel, true);

    changelogText.setMultiLine(true, true);
    changelogText.setReadOnly(true);
    changelogText.setScrollbarsShown(true);
    changelogText.setScrollBarThickness(15);
    changelogText.setBounds(margin, textLabel.getBottom() + margin, 460, 140);
    changelogText.setColour(juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha(0.1f));
    changelogText.setColour(juce::TextEditor::textColourId, juce::Colour(0xff413b33));
    changelogText.setText(changelog, false);
    const bool hasChangelog = changelog.isNotEmpty();
    if (hasChangelog)
        addComponent(&changelogText, true);

    const int y = (hasChangelog ? changelogText.getBottom() : textLabel.getBottom()) + margin;
    yesButton.setName("yesButton");
    yesButton.setButtonText("Yes");
    yesButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    notNowButton.setName("notNowButton");
    notNowButton.setButtonText("Not now");
    notNowButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    skipVersionButton.setName("skipVersionButton");
    skipVersionButton.setButtonText("Skip this version");
    int x = margin;
    for (auto* button : {&yesButton, &notNowButton, &skipVersionButton})
    {
        button->setBounds(x, y, buttonWidth, buttonHeight);
        button->addListener(this);
        addComponent(button, true);
        x += buttonWidth + margin;
    }
    setSize(width, y + buttonHeight + margin);
}

NewVersionAvailableComponent::~NewVersionAvailableComponent()
{
    removeAllComponents(false);
}

void NewVersionAvailableComponent::buttonClicked(juce::Button* button)
{
    if (button == &yesButton)
    {
        // Only a download page on the web; whatever else the reply names is not opened.
        if (isWebAddress(downloadUrl))
            openUrl(downloadUrl).wasOk();
    }
    else if (button == &notNowButton)
        offers.putOff(version, clock());
    else if (button == &skipVersionButton)
        offers.skip(version);
    else
        return;

    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
        window->exitModalState(1);
}

} // namespace qx
