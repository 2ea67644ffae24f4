#pragma once

#include "core/net/TarnwickServer.h"
#include "core/net/VersionOffers.h"
#include "core/net/WebTransport.h"
#include "ui/widgets/ComponentContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace qx
{

class LambdaThreadLauncher;
class PluginDialog;

// Asks the maker's web service, on a thread of its own, whether a newer version exists, and offers it in a modal
// dialog unless the user has put that version off or skipped it. The dialog's content is this component.
class NewVersionAvailableComponent : public ComponentContainer, public juce::Button::Listener
{
public:
    struct EnterModalArgs
    {
        int productCode = -1;
        juce::File versionCheckFile; // keeps the user's answers
        bool a = false;              // passed to the service as it is
        juce::String l;              // passed to the service when not empty
        // The dialog is centred on it; once it is gone, nothing is shown.
        juce::Component::SafePointer<juce::Component> parent;
        LambdaThreadLauncher* launcher = nullptr; // null: the process-wide one

        // The service and how it is reached; by default the maker's endpoint through libcurl and the system clock.
        juce::URL endpoint = TarnwickServer::getMakerEndpoint();
        std::shared_ptr<WebTransport> transport;
        WallClock clock;
    };

    static constexpr int modalId = 5;
    static constexpr int stopTimeoutMs = 60000;

    // Starts the check and returns at once.
    static void enterModalWindowIfNeeded(const EnterModalArgs& args);

    // The check itself, on the calling thread: the offer to make, if any. shouldExit is asked before the answers'
    // file is read and before an offer is returned.
    [[nodiscard]] static std::optional<TarnwickServer::VersionInfo>
    findOffer(const EnterModalArgs& args, WebTransport& transport, const std::function<bool()>& shouldExit);

    // On the message thread: the dialog, which deletes itself when dismissed.
    static PluginDialog* showOffer(const TarnwickServer::VersionInfo& info, const juce::File& versionCheckFile,
                                   juce::Component* parent, WallClock clock = {});

    NewVersionAvailableComponent(const juce::String& name, const TarnwickServer::VersionInfo& info,
                                 const juce::File& versionCheckFile, WallClock clock = {});
    ~NewVersionAvailableComponent() override;

    void buttonClicked(juce::Button* button) override;

    [[nodiscard]] static juce::String messageFor(const juce::String& offeredVersion);

private:
    juce::String version;
    juce::URL downloadUrl;
    juce::String changelog;
    VersionOffers offers;
    WallClock clock;

    juce::Label textLabel;
    juce::TextEditor changelogText;
    juce::TextButton yesButton, notNowButton, skipVersionButton;
};

} // namespace qx
