#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <optional>

namespace qx
{

// Every alert, question, menu, file chooser and clipboard access of the program goes through the current
// UserDialogs, so that a test can install a scripted one and answer them.
class UserDialogs
{
public:
    enum class Icon
    {
        none,
        info,
        question,
        warning
    };

    enum class ChooserKind
    {
        openFile,
        saveFile,
        chooseFolder
    };

    struct Question
    {
        Icon icon = Icon::question;
        juce::String title;
        juce::String message;
        juce::StringArray buttons; // first to last; the last one is what closing the box means
        juce::Component* associatedComponent = nullptr;
    };

    struct FileRequest
    {
        ChooserKind kind = ChooserKind::openFile;
        juce::String title;
        juce::File initialFile;
        juce::String patterns; // "*.tpr;*.tbk"
    };

    virtual ~UserDialogs() = default;

    virtual void showAlert(Icon icon, const juce::String& title, const juce::String& message,
                           const juce::String& buttonText, juce::Component* associatedComponent) = 0;
    // The index of the chosen button.
    virtual int ask(const Question& question) = 0;
    // The chosen item id, 0 when dismissed.
    virtual int showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) = 0;
    // An empty File when cancelled.
    virtual juce::File chooseFile(const FileRequest& request) = 0;
    virtual juce::String getClipboardText() = 0;
    virtual void setClipboardText(const juce::String& text) = 0;

    // The installed dialogs, or the ones that show real windows.
    static UserDialogs& get();
    // Null puts the real ones back. The caller keeps ownership.
    static void install(UserDialogs* dialogs);

    bool askOkCancel(Icon icon, const juce::String& title, const juce::String& message,
                     const juce::String& okText = "OK", const juce::String& cancelText = "Cancel",
                     juce::Component* associatedComponent = nullptr);
};

// Real windows: modal JUCE alerts, menus and choosers, and the system clipboard.
class DesktopDialogs : public UserDialogs
{
public:
    void showAlert(Icon icon, const juce::String& title, const juce::String& message, const juce::String& buttonText,
                   juce::Component* associatedComponent) override;
    int ask(const Question& question) override;
    int showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    juce::File chooseFile(const FileRequest& request) override;
    juce::String getClipboardText() override;
    void setClipboardText(const juce::String& text) override;
};

// Answers from a script and records what was asked; installs itself for its lifetime.
class ScriptedDialogs : public UserDialogs
{
public:
    struct Alert
    {
        Icon icon = Icon::none;
        juce::String title;
        juce::String message;
        juce::String buttonText;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void showAlert(Icon icon, const juce::String& title, const juce::String& message, const juce::String& buttonText,
                   juce::Component* associatedComponent) override;
    int ask(const Question& question) override;
    int showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    juce::File chooseFile(const FileRequest& request) override;
    juce::String getClipboardText() override { return clipboard; }
    void setClipboardText(const juce::String& text) override { clipboard = text; }

    // Queued answers, used first in first out. With none queued: the last button, menu item 0, no file.
    std::deque<int> answers;
    std::deque<int> menuChoices;
    std::deque<juce::File> files;
    // Called instead of the queue when set, with the menu to look at.
    std::function<int(const juce::PopupMenu&)> menuHandler;

    std::vector<Alert> alerts;
    std::vector<Question> questions;
    std::vector<FileRequest> fileRequests;
    int menusShown = 0;
    juce::String clipboard;

private:
    UserDialogs* previous = nullptr;
};

} // namespace qx
