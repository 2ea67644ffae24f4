#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qx
{

// Opens URLs, files and folders in the desktop's own applications. The target is always handed over as a single
// argument, never through a shell. (JUCE's launchInDefaultBrowser, startAsProcess and revealToUser run "sh -c" on
// Linux, where a quote in a file name becomes a command.)
class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;

    // target is an absolute path or a URL; one starting with "-" is refused, so it cannot pass for an option.
    [[nodiscard]] virtual juce::Result launch(const juce::String& target) = 0;
};

// Starts a program (by default "xdg-open") with the target as its only argument and doesn't wait for it.
class ProcessDesktopLauncher final : public DesktopLauncher
{
public:
    explicit ProcessDesktopLauncher(juce::String programName = "xdg-open");

    [[nodiscard]] juce::Result launch(const juce::String& target) override;

private:
    juce::String program;
};

// http, https and mailto only.
[[nodiscard]] juce::Result openUrl(const juce::URL& url);
// An existing file, opened with its application.
[[nodiscard]] juce::Result openFile(const juce::File& file);
// An existing folder; for a file, the folder that holds it.
[[nodiscard]] juce::Result openFolder(const juce::File& folderOrFile);

// The launcher that the functions above use.
[[nodiscard]] DesktopLauncher& getDesktopLauncher();

// Puts another launcher in place for as long as it lives (tests see what would have been opened).
class ScopedDesktopLauncher
{
public:
    explicit ScopedDesktopLauncher(DesktopLauncher& replacement);
    ~ScopedDesktopLauncher();

    ScopedDesktopLauncher(const ScopedDesktopLauncher&) = delete;
    ScopedDesktopLauncher& operator=(const ScopedDesktopLauncher&) = delete;

private:
    DesktopLauncher* previous = nullptr;
};

} // namespace qx
