#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <memory>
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
        // The look of the box; null takes the associated component's.
        juce::LookAndFeel* lookAndFeel = nullptr;
    };

    struct FileRequest
    {
        ChooserKind kind = ChooserKind::openFile;
        juce::String title;
        juce::File initialFile;
        juce::String patterns;            // "*.tpr;*.tbk"
        bool multipleFiles = false;       // open only
        bool warnAboutOverwriting = true; // save only
    };

    // A question with one line of text to type.
    struct TextQuestion
    {
        Question question;
        juce::String editorName{"name"};
        juce::String text; // the initial text, and on return what was typed
        int maxLength = 0; // 0: no limit
    };

    using MenuDone = std::function<void(int chosenItemId)>;
    using FilesDone = std::function<void(const juce::Array<juce::File>& chosen)>; // empty when cancelled

    virtual ~UserDialogs() = default;

    virtual void showAlert(Icon icon, const juce::String& title, const juce::String& message,
                           const juce::String& buttonText, juce::Component* associatedComponent) = 0;
    // Returns at once; the alert stays up beside the window, which goes on answering.
    virtual void showAlertAsync(Icon icon, const juce::String& title, const juce::String& message,
                                const juce::String& buttonText, juce::Component* associatedComponent) = 0;
    // The index of the chosen button.
    virtual int ask(const Question& question) = 0;
    // The chosen item id, 0 when dismissed.
    virtual int showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) = 0;
    // An empty File when cancelled.
    virtual juce::File chooseFile(const FileRequest& request) = 0;
    virtual juce::String getClipboardText() = 0;
    virtual void setClipboardText(const juce::String& text) = 0;

    // The index of the chosen button; question.text then holds the typed text.
    virtual int askText(TextQuestion& question);
    // Without blocking: done runs later on the message thread, unless the dialogs go first.
    virtual void showMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, MenuDone done);
    virtual void chooseFilesAsync(const FileRequest& request, FilesDone done);

    // The flags with which a chooser runs the request: what may be chosen, and whether saving over a file asks.
    [[nodiscard]] static int browserFlags(const FileRequest& request);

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
    void showAlertAsync(Icon icon, const juce::String& title, const juce::String& message,
                        const juce::String& buttonText, juce::Component* associatedComponent) override;
    int ask(const Question& question) override;
    int showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    juce::File chooseFile(const FileRequest& request) override;
    juce::String getClipboardText() override;
    void setClipboardText(const juce::String& text) override;
    int askText(TextQuestion& question) override;
    void showMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, MenuDone done) override;
    void chooseFilesAsync(const FileRequest& request, FilesDone done) override;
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
        bool asynchronous = false; // asked for without blocking
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void showAlert(Icon icon, const juce::String& title, const juce::String& message, const juce::String& buttonText,
                   juce::Component* associatedComponent) override;
    void showAlertAsync(Icon icon, const juce::String& title, const juce::String& message,
                        const juce::String& buttonText, juce::Component* associatedComponent) override;
    int ask(const Question& question) override;
    int showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    juce::File chooseFile(const FileRequest& request) override;
    juce::String getClipboardText() override { return clipboard; }
    void setClipboardText(const juce::String& text) override { clipboard = text; }
    // A queued text is typed and confirmed with the first button; with none queued the last button is pressed.
    int askText(TextQuestion& question) override;
    // The choice is made at once, as showMenu makes it, and handed over from the message loop.
    void showMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, MenuDone done) override;
    // Takes a queued set of files, else one queued file, else none; handed over from the message loop.
    void chooseFilesAsync(const FileRequest& request, FilesDone done) override;

    // Queued answers, used first in first out. With none queued: the last button, menu item 0, no file.
    std::deque<int> answers;
    std::deque<int> menuChoices;
    std::deque<juce::File> files;
    std::deque<juce::Array<juce::File>> fileSets;
    std::deque<juce::String> texts;
    // Called instead of the queue when set, with the menu to look at.
    std::function<int(const juce::PopupMenu&)> menuHandler;

    std::vector<Alert> alerts;
    std::vector<Question> questions; // text questions too, in the order asked
    std::vector<TextQuestion> textQuestions;
    std::vector<FileRequest> fileRequests;
    int menusShown = 0;
    juce::String clipboard;

private:
    UserDialogs* previous = nullptr;
    // Hand-overs still queued when the dialogs go are dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace qx
