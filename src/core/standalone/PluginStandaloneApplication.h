#pragma once

#include "core/standalone/PluginStandaloneWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qx
{

namespace platform
{
class EventDispatchRoom;
class QuitSignals;
} // namespace platform

// The stand-alone program: one window on the product's processor. One instance runs per user; the lock is taken
// before JUCE starts (see `runStandaloneApplication`), not by JUCE's own per-user lock file.
class PluginStandaloneApplication : public juce::JUCEApplication
{
public:
    PluginStandaloneApplication();
    ~PluginStandaloneApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override {}
    void anotherInstanceStarted(const juce::String&) override {}
    // Every quit, from the session, a signal or the window: the alerts, menus and choosers that are up are
    // dismissed first.
    void systemRequestedQuit() override;

    [[nodiscard]] PluginStandaloneWindow* getWindow() const { return window.get(); }

private:
    std::unique_ptr<platform::EventDispatchRoom> dispatchRoom;
    std::unique_ptr<platform::QuitSignals> quitSignals;
    std::unique_ptr<PluginStandaloneWindow> window;
};

[[nodiscard]] juce::JUCEApplicationBase* createStandaloneApplication();

// The whole program: checks for a display and the single-instance lock, then runs JUCE's application main.
int runStandaloneApplication(int argc, char* argv[]);

} // namespace qx
