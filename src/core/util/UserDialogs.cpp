/*
 * Sends alerts, questions, menus, choosers and clipboard access to one process-wide object, either
 * the installed one or a built-in desktop one. The base class has fallbacks that build the
 * asynchronous calls on the blocking ones, and both concrete classes override them. The desktop
 * class runs JUCE windows and turns their return codes into button indices. The scripted class
 * takes its answers from queues, records the requests, and puts itself in place on construction
 * and its predecessor back on destruction.
 */
#include "core/util/UserDialogs.h"

#include <atomic>

namespace qx
{

namespace
{

// Not owned; null stands for the desktop dialogs. The atomic covers only the swap of the pointer,
// so whoever installs an object must keep it alive while others may still use it.
std::atomic<UserDialogs*> installedDialogs{nullptr};

juce::MessageBoxIconType toJuceIcon(UserDialogs::Icon icon)
{
    switch (icon)
    {
    case UserDialogs::Icon::info:
        return juce::MessageBoxIconType::InfoIcon;
    case UserDialogs::Icon::question:
        return juce::MessageBoxIconType::QuestionIcon;
    case UserDialogs::Icon::warning:
        return juce::MessageBoxIconType::WarningIcon;
    case UserDialogs::Icon::none:
        break;
    }
    return juce::MessageBoxIconType::NoIcon;
}

} // namespace

UserDialogs& UserDialogs::get()
{
    // Built on the first call and kept until the program ends, so this reference stays valid. A
    // reference to an installed object lasts only as long as its owner keeps it.
    static DesktopDialogs desktop;
    if (auto* dialogs = installedDialogs.load())
        return *dialogs;
    return desktop;
}

void UserDialogs::install(UserDialogs* dialogs)
{
    installedDialogs.store(dialogs);
}

int UserDialogs::browserFlags(const FileRequest& request)
{
    // JUCE's own browser needs an open or a save mode even where only folders are chosen.
    switch (request.kind)
    {
    case ChooserKind::openFile:
        return juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
               (request.multipleFiles ? juce::FileBrowserComponent::canSelectMultipleItems : 0);
    case ChooserKind::saveFile:
        return juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
               (request.warnAboutOverwriting ? juce::FileBrowserComponent::warnAboutOverwriting : 0);
    case ChooserKind::chooseFolder:
        break;
    }
    return juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
}

bool UserDialogs::askOkCancel(Icon icon, const juce::String& title, const juce::String& message,
                              const juce::String& okText, const juce::String& cancelText,
                              juce::Component* associatedComponent)
{
    // OK is index 0 and Cancel index 1. Closing the box counts as the last button, so that gives
    // false as well.
    Question question{icon, title, message, {okText, cancelText}, associatedComponent};
    return ask(question) == 0;
}

int UserDialogs::askText(TextQuestion& question)
{
    // The fallback has no text field: it asks only the inner question, and question.text keeps its
    // initial value.
    return ask(question.question);
}

void UserDialogs::showMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, MenuDone done)
{
    // The menu, the options and the callback are captured by value, because the caller's
    // references may be gone when the loop gets here. The menu then blocks inside this callback,
    // and done follows directly after it.
    juce::MessageManager::callAsync(
        [this, menu, options, done]
        {
            const int chosen = showMenu(menu, options);
            if (done)
                done(chosen);
        });
}

void UserDialogs::chooseFilesAsync(const FileRequest& request, FilesDone done)
{
    juce::MessageManager::callAsync(
        [this, request, done]
        {
            juce::Array<juce::File> chosen;
            // chooseFile returns a single file, so this fallback hands over one file at most, even
            // when multipleFiles is set.
            if (const auto file = chooseFile(request); file != juce::File())
                chosen.add(file);
            if (done)
                done(chosen);
        });
}

void DesktopDialogs::showAlert(Icon icon, const juce::String& title, const juce::String& message,
                               const juce::String& buttonText, juce::Component* associatedComponent)
{
    juce::AlertWindow::showMessageBox(toJuceIcon(icon), title, message, buttonText, associatedComponent);
}

void DesktopDialogs::showAlertAsync(Icon icon, const juce::String& title, const juce::String& message,
                                    const juce::String& buttonText, juce::Component* associatedComponent)
{
    juce::AlertWindow::showMessageBoxAsync(toJuceIcon(icon), title, message, buttonText, associatedComponent);
}

int DesktopDialogs::ask(const Question& question)
{
    // Without buttons there is no index to return, so no window opens and -1 comes back.
    if (question.buttons.isEmpty())
        return -1;

    // The question's own look comes first, then that of the associated component, then the default
    // one. The look also creates the window, so it must be settled before anything else.
    juce::LookAndFeel* look = question.lookAndFeel != nullptr ? question.lookAndFeel
                              : question.associatedComponent != nullptr
                                  ? &question.associatedComponent->getLookAndFeel()
                                  : &juce::LookAndFeel::getDefaultLookAndFeel();
    // The three empty texts and the count of 0 ask for a box without buttons; the loop below adds
    // as many as the question has.
    std::unique_ptr<juce::AlertWindow> window(look->createAlertWindow(
        question.title, question.message, {}, {}, {}, toJuceIcon(question.icon), 0, question.associatedComponent));

    // Return codes are index + 1, so that 0 (closed without a button) stays apart.
    const int last = question.buttons.size() - 1;
    for (int i = 0; i <= last; ++i)
    {
        // Return presses the first button and Escape the last. A single button is both, and gets
        // Return.
        const auto key = i == 0 ? juce::KeyPress(juce::KeyPress::returnKey)
                                : (i == last ? juce::KeyPress(juce::KeyPress::escapeKey) : juce::KeyPress());
        window->addButton(question.buttons[i], i + 1, key);
    }
    const int result = window->runModalLoop();
    // With Yes, No and Cancel, a result of 2 becomes index 1, which is No. A result of 0 becomes
    // index 2, so closing the box means Cancel.
    return result <= 0 ? last : result - 1;
}

int DesktopDialogs::showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    // JUCE's call is not const, so the menu is shown from a copy.
    auto copy = menu;
    return copy.showMenu(options);
}

juce::File DesktopDialogs::chooseFile(const FileRequest& request)
{
    juce::FileChooser chooser(request.title, request.initialFile, request.patterns);
    // One file comes back, so one is all that may be chosen.
    const int flags = browserFlags(request) & ~juce::FileBrowserComponent::canSelectMultipleItems;
    return chooser.showDialog(flags, nullptr) ? chooser.getResult() : juce::File();
}

int DesktopDialogs::askText(TextQuestion& question)
{
    const auto& asked = question.question;
    if (asked.buttons.isEmpty())
        return -1;
    juce::LookAndFeel* look = asked.lookAndFeel != nullptr           ? asked.lookAndFeel
                              : asked.associatedComponent != nullptr ? &asked.associatedComponent->getLookAndFeel()
                                                                     : &juce::LookAndFeel::getDefaultLookAndFeel();
    std::unique_ptr<juce::AlertWindow> window(look->createAlertWindow(
        asked.title, asked.message, {}, {}, {}, toJuceIcon(asked.icon), 0, asked.associatedComponent));
    // The name is the key by which the editor is found again below, both to set it up and to read
    // the text back.
    window->addTextEditor(question.editorName, question.text, {}, false);
    if (auto* editor = window->getTextEditor(question.editorName); editor != nullptr && question.maxLength > 0)
        editor->setInputRestrictions(question.maxLength);

    const int last = asked.buttons.size() - 1;
    for (int i = 0; i <= last; ++i)
    {
        const auto key = i == 0 ? juce::KeyPress(juce::KeyPress::returnKey)
                                : (i == last ? juce::KeyPress(juce::KeyPress::escapeKey) : juce::KeyPress());
        window->addButton(asked.buttons[i], i + 1, key);
    }
    // The field takes the keys once the box is on screen, which the modal loop brings about.
    if (auto* editor = window->getTextEditor(question.editorName))
        juce::MessageManager::callAsync(
            [field = juce::Component::SafePointer<juce::TextEditor>(editor)]
            {
                if (field != nullptr)
                {
                    field->toFront(true);
                    field->grabKeyboardFocus();
                    field->selectAll();
                }
            });
    const int result = window->runModalLoop();
    // Read while the window still exists, and whichever button was pressed. After a cancel the
    // field holds whatever was typed so far, so a caller must look at the returned index before
    // using it.
    question.text = window->getTextEditorContents(question.editorName);
    return result <= 0 ? last : result - 1;
}

void DesktopDialogs::showMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, MenuDone done)
{
    auto copy = menu;
    copy.showMenuAsync(options,
                       [done](int chosen)
                       {
                           // Calling an empty std::function throws, so a caller that passes no
                           // callback is handled here.
                           if (done)
                               done(chosen);
                       });
}

void DesktopDialogs::chooseFilesAsync(const FileRequest& request, FilesDone done)
{
    // The system's own chooser where one is installed, JUCE's otherwise.
    auto* chooser = new juce::FileChooser(request.title, request.initialFile, request.patterns, true, false, nullptr);
    chooser->launchAsync(browserFlags(request),
                         [chooser, done](const juce::FileChooser& finished)
                         {
                             // Copied out and stripped of empty entries, so that done gets a list
                             // of its own that does not depend on the chooser.
                             juce::Array<juce::File> chosen;
                             for (const auto& file : finished.getResults())
                                 if (file != juce::File())
                                     chosen.add(file);
                             // The chooser is still running this callback; it goes once the callback has returned.
                             juce::MessageManager::callAsync([chooser] { delete chooser; });
                             if (done)
                                 done(chosen);
                         });
}

juce::String DesktopDialogs::getClipboardText()
{
    return juce::SystemClipboard::getTextFromClipboard();
}

void DesktopDialogs::setClipboardText(const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard(text);
}

// The predecessor is read in the initialiser, before install replaces the pointer; read
// afterwards, it would be this object itself.
ScriptedDialogs::ScriptedDialogs() : previous(installedDialogs.load())
{
    install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Nested scripted dialogs must go in reverse order of creation. If the outer one went first,
    // the inner one would put back a pointer to a destroyed object.
    install(previous);
}

void ScriptedDialogs::showAlert(Icon icon, const juce::String& title, const juce::String& message,
                                const juce::String& buttonText, juce::Component*)
{
    alerts.push_back({icon, title, message, buttonText, false});
}

void ScriptedDialogs::showAlertAsync(Icon icon, const juce::String& title, const juce::String& message,
                                     const juce::String& buttonText, juce::Component*)
{
    alerts.push_back({icon, title, message, buttonText, true});
}

int ScriptedDialogs::ask(const Question& question)
{
    // The copy keeps the raw component and look-and-feel pointers, so these may be followed later
    // only while their objects still live.
    questions.push_back(question);
    if (!answers.empty())
    {
        // The queued number is returned as it is, without a check against the buttons of the
        // question.
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return question.buttons.size() - 1;
}

int ScriptedDialogs::showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options&)
{
    // Counted before the handler is looked at, so handled menus count too. While a handler is set,
    // menuChoices is not used up.
    ++menusShown;
    if (menuHandler)
        return menuHandler(menu);
    if (!menuChoices.empty())
    {
        const int choice = menuChoices.front();
        menuChoices.pop_front();
        return choice;
    }
    return 0;
}

int ScriptedDialogs::askText(TextQuestion& question)
{
    questions.push_back(question.question);
    // The answers queue plays no part here: whether a text is queued decides between the first and
    // the last button. On the cancelling path the recorded question still holds its initial text.
    if (texts.empty())
    {
        textQuestions.push_back(question);
        return question.question.buttons.size() - 1;
    }
    question.text = texts.front();
    texts.pop_front();
    // Does what the input limit of a real field would do: with a maxLength of 3, a queued "abcd"
    // arrives as "abc".
    if (question.maxLength > 0)
        question.text = question.text.substring(0, question.maxLength);
    // Recorded only now, so that textQuestions shows the text as the caller gets it, after the
    // cut.
    textQuestions.push_back(question);
    return 0;
}

void ScriptedDialogs::showMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, MenuDone done)
{
    // Chosen during the call, so queued choices are used in the order of the calls, even if the
    // hand-over is dropped later.
    const int chosen = showMenu(menu, options);
    juce::MessageManager::callAsync(
        [done, chosen, stillAlive = std::weak_ptr<bool>(alive)]
        {
            if (!stillAlive.expired() && done)
                done(chosen);
        });
}

void ScriptedDialogs::chooseFilesAsync(const FileRequest& request, FilesDone done)
{
    fileRequests.push_back(request);
    juce::Array<juce::File> chosen;
    // The test is on the queue and not on the set, so a queued empty set plays a cancelled chooser
    // and does not fall back to files.
    if (!fileSets.empty())
    {
        chosen = fileSets.front();
        fileSets.pop_front();
    }
    else if (!files.empty())
    {
        chosen.add(files.front());
        files.pop_front();
    }
    juce::MessageManager::callAsync(
        [done, chosen, stillAlive = std::weak_ptr<bool>(alive)]
        {
            if (!stillAlive.expired() && done)
                done(chosen);
        });
}

juce::File ScriptedDialogs::chooseFile(const FileRequest& request)
{
    fileRequests.push_back(request);
    // Only files is used here; sets queued in fileSets stay there for chooseFilesAsync.
    if (files.empty())
        return {};
    auto file = files.front();
    files.pop_front();
    return file;
}

} // namespace qx
