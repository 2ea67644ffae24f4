#include "core/util/UserDialogs.h"

#include <atomic>

namespace qx
{

namespace
{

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
    static DesktopDialogs desktop;
    if (auto* dialogs = installedDialogs.load())
        return *dialogs;
    return desktop;
}

void UserDialogs::install(UserDialogs* dialogs)
{
    installedDialogs.store(dialogs);
}

bool UserDialogs::askOkCancel(Icon icon, const juce::String& title, const juce::String& message,
                              const juce::String& okText, const juce::String& cancelText,
                              juce::Component* associatedComponent)
{
    Question question{icon, title, message, {okText, cancelText}, associatedComponent};
    return ask(question) == 0;
}

void DesktopDialogs::showAlert(Icon icon, const juce::String& title, const juce::String& message,
                               const juce::String& buttonText, juce::Component* associatedComponent)
{
    juce::AlertWindow::showMessageBox(toJuceIcon(icon), title, message, buttonText, associatedComponent);
}

int DesktopDialogs::ask(const Question& question)
{
    if (question.buttons.isEmpty())
        return -1;

    juce::LookAndFeel* look = question.associatedComponent != nullptr ? &question.associatedComponent->getLookAndFeel()
                                                                      : &juce::LookAndFeel::getDefaultLookAndFeel();
    std::unique_ptr<juce::AlertWindow> window(look->createAlertWindow(
        question.title, question.message, {}, {}, {}, toJuceIcon(question.icon), 0, question.associatedComponent));

    // Return codes are index + 1, so that 0 (closed without a button) stays apart.
    const int last = question.buttons.size() - 1;
    for (int i = 0; i <= last; ++i)
    {
        const auto key = i == 0 ? juce::KeyPress(juce::KeyPress::returnKey)
                                : (i == last ? juce::KeyPress(juce::KeyPress::escapeKey) : juce::KeyPress());
        window->addButton(question.buttons[i], i + 1, key);
    }
    const int result = window->runModalLoop();
    return result <= 0 ? last : result - 1;
}

int DesktopDialogs::showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    auto copy = menu;
    return copy.showMenu(options);
}

juce::File DesktopDialogs::chooseFile(const FileRequest& request)
{
    juce::FileChooser chooser(request.title, request.initialFile, request.patterns);
    bool chosen = false;
    switch (request.kind)
    {
    case ChooserKind::openFile:
        chosen = chooser.browseForFileToOpen();
        break;
    case ChooserKind::saveFile:
        chosen = chooser.browseForFileToSave(true);
        break;
    case ChooserKind::chooseFolder:
        chosen = chooser.browseForDirectory();
        break;
    }
    return chosen ? chooser.getResult() : juce::File();
}

juce::String DesktopDialogs::getClipboardText()
{
    return juce::SystemClipboard::getTextFromClipboard();
}

void DesktopDialogs::setClipboardText(const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard(text);
}

ScriptedDialogs::ScriptedDialogs() : previous(installedDialogs.load())
{
    install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    install(previous);
}

void ScriptedDialogs::showAlert(Icon icon, const juce::String& title, const juce::String& message,
                                const juce::String& buttonText, juce::Component*)
{
    alerts.push_back({icon, title, message, buttonText});
}

int ScriptedDialogs::ask(const Question& question)
{
    questions.push_back(question);
    if (!answers.empty())
    {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return question.buttons.size() - 1;
}

int ScriptedDialogs::showMenu(const juce::PopupMenu& menu, const juce::PopupMenu::Options&)
{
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

juce::File ScriptedDialogs::chooseFile(const FileRequest& request)
{
    fileRequests.push_back(request);
    if (files.empty())
        return {};
    auto file = files.front();
    files.pop_front();
    return file;
}

} // namespace qx
