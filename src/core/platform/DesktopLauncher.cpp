#include "core/platform/DesktopLauncher.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace qx
{
namespace
{
std::atomic<DesktopLauncher*> replacementLauncher{nullptr};
} // namespace

ProcessDesktopLauncher::ProcessDesktopLauncher(juce::String programName) : program(std::move(programName)) {}

juce::Result ProcessDesktopLauncher::launch(const juce::String& target)
{
    if (target.isEmpty() || target.startsWithChar('-'))
        return juce::Result::fail("Cannot open \"" + target + "\"");

    const std::string programText = program.toStdString();
    const std::string targetText = target.toStdString();
    char* const argv[] = {const_cast<char*>(programText.c_str()), const_cast<char*>(targetText.c_str()), nullptr};

    pid_t child = 0;
    const int error = ::posix_spawnp(&child, programText.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0)
        return juce::Result::fail("Cannot start " + program + ": " + juce::String(std::strerror(error)));

    // The opener usually hands over and exits at once; reaping it elsewhere keeps the caller from waiting.
    std::thread(
        [child]
        {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
    return juce::Result::ok();
}

juce::Result openUrl(const juce::URL& url)
{
    const auto text = url.toString(true);
    const auto scheme = text.upToFirstOccurrenceOf(":", false, false).toLowerCase();
    if (!text.containsChar(':') || (scheme != "http" && scheme != "https" && scheme != "mailto"))
        return juce::Result::fail("Cannot open \"" + text + "\"");
    return getDesktopLauncher().launch(text);
}

juce::Result openFile(const juce::File& file)
{
    if (!file.existsAsFile())
        return juce::Result::fail("Cannot open \"" + file.getFullPathName() + "\" because it does not exist");
    return getDesktopLauncher().launch(file.getFullPathName());
}

juce::Result openFolder(const juce::File& folderOrFile)
{
    const auto folder = folderOrFile.existsAsFile() ? folderOrFile.getParentDirectory() : folderOrFile;
    if (!folder.isDirectory())
        return juce::Result::fail("Cannot open \"" + folder.getFullPathName() + "\" because it does not exist");
    return getDesktopLauncher().launch(folder.getFullPathName());
}

DesktopLauncher& getDesktopLauncher()
{
    if (auto* replacement = replacementLauncher.load())
        return *replacement;
    static ProcessDesktopLauncher standard;
    return standard;
}

ScopedDesktopLauncher::ScopedDesktopLauncher(DesktopLauncher& replacement)
    : previous(replacementLauncher.exchange(&replacement))
{
}

ScopedDesktopLauncher::~ScopedDesktopLauncher()
{
    replacementLauncher.store(previous);
}

} // namespace qx
