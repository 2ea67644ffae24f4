#include "core/standalone/PluginStandaloneApplication.h"

#include "core/platform/DesktopSession.h"
#include "core/resources/PluginResources.h"
#include "ProductInfo.h"

#include <iostream>

namespace qx
{

namespace
{

// A box that opens another as it is dismissed gets that many rounds; then the program quits regardless.
constexpr int dismissalRounds = 8;

// JUCE deletes the modal boxes still up as it shuts down, even one that is part of another object (a file chooser's
// box is), and the program aborts. So each box is dismissed first, as a cancel would, and the quit waits for the
// answers.
void quitOnceDialogsAreDismissed(int roundsLeft)
{
    auto* modals = juce::ModalComponentManager::getInstanceWithoutCreating();
    if (roundsLeft > 0 && modals != nullptr && modals->cancelAllModalComponents())
    {
        // The answers come from the message loop, ahead of this.
        juce::MessageManager::callAsync([roundsLeft] { quitOnceDialogsAreDismissed(roundsLeft - 1); });
        return;
    }
    juce::JUCEApplicationBase::quit();
}

} // namespace

PluginStandaloneApplication::PluginStandaloneApplication() = default;

PluginStandaloneApplication::~PluginStandaloneApplication()
{
    window.reset();
    quitSignals.reset();
    dispatchRoom.reset();
}

const juce::String PluginStandaloneApplication::getApplicationName()
{
    return qor::build::productName;
}

const juce::String PluginStandaloneApplication::getApplicationVersion()
{
    return qor::build::productVersion;
}

bool PluginStandaloneApplication::moreThanOneInstanceAllowed()
{
    // Answered true so that JUCE skips its own lock file; the lock of `runStandaloneApplication`, among the user's
    // own files, keeps the program to one instance per user.
    return true;
}

void PluginStandaloneApplication::systemRequestedQuit()
{
    quitOnceDialogsAreDismissed(dismissalRounds);
}

void PluginStandaloneApplication::initialise(const juce::String&)
{
    // Before any loop has run, so that a message box shown from an event never outgrows the run loop's room.
    dispatchRoom = std::make_unique<platform::EventDispatchRoom>();
    // After JUCE's start-up, which installs a Ctrl-C handler of its own.
    quitSignals = std::make_unique<platform::QuitSignals>([this] { systemRequestedQuit(); });

    const auto held = platform::getHeldModifiers();
    window.reset();
    window = std::make_unique<PluginStandaloneWindow>(qor::build::productName, juce::Colour(0xffadd8e6),
                                                      PluginStandaloneWindow::StartupKeys{held.alt, held.shift});
    if (window->getProcessor() != nullptr)
        window->setVisible(true);
}

juce::JUCEApplicationBase* createStandaloneApplication()
{
    return new PluginStandaloneApplication();
}

int runStandaloneApplication(int argc, char* argv[])
{
    platform::keepMemoryPoolsFew();
    if (!platform::canOpenDisplay())
    {
        std::cerr << qor::build::productName << ": no display to open a window on (is DISPLAY set?)" << std::endl;
        return 1;
    }
    // The lock lies with the files it guards. A folder that can't be made, or that is refused, is reported by the
    // window that starts anyway; the files there are then never written.
    const PluginResources::Settings defaults;
    const auto userFolder = defaults.getUserDataFolder();
    std::unique_ptr<platform::SingleInstanceLock> instance;
    if (defaults.keepsUserDataApart() && userFolder.createDirectory().wasOk())
        instance = std::make_unique<platform::SingleInstanceLock>(userFolder.getChildFile("instance.lock"));
    if (instance != nullptr && instance->getState() == platform::SingleInstanceLock::State::heldByAnother)
    {
        std::cerr << qor::build::productName << " is already running for this user" << std::endl;
        return 0;
    }

    juce::JUCEApplicationBase::createInstance = &createStandaloneApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}

} // namespace qx
