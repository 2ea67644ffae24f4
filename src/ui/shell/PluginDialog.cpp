#include "ui/shell/PluginDialog.h"

#include "ui/looks/SnowWhiteTheme.h"
#include "ui/widgets/ComponentContainer.h"
#include "ui/widgets/WaitingWheel.h"

#include <cmath>

namespace qx
{

const juce::Identifier PluginDialog::modalIdProperty{"qx_modalId"};

void PluginDialog::ExitModalStateButton::clicked()
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState(result);
}

PluginDialog::PluginDialog(const juce::String& title, int buttonsWanted)
    : juce::DocumentWindow(title, juce::Colour::fromRGB(90, 90, 90), buttonsWanted, true)
{
    setLookAndFeel(&SnowWhiteTheme::getInstance());
    setUsingNativeTitleBar(true);
}

void PluginDialog::closeButtonPressed()
{
    exitModalState(0);
}

void PluginDialog::inputAttemptWhenModal()
{
    juce::DocumentWindow::inputAttemptWhenModal();
    if (openedAt != 0 && juce::Time::currentTimeMillis() - openedAt >= settleTimeMs && isOnDesktop())
    {
        // A dialog that opened away from the window the user works in comes over to it.
        auto& desktop = juce::Desktop::getInstance();
        if (auto* under = desktop.findComponentAt(desktop.getMainMouseSource().getScreenPosition().roundToInt()))
        {
            const auto window = under->getTopLevelComponent()->getScreenBounds();
            const auto dialog = getScreenBounds();
            if (window.isEmpty() || dialog.isEmpty() || !window.intersects(dialog))
                setTopLeftPosition(window.getX() + window.getWidth() / 2 - dialog.getWidth() / 2,
                                   window.getY() + window.getHeight() / 2 - dialog.getHeight() / 2);
        }
    }
    toFront(true);
}

PluginDialog* PluginDialog::showModal(const juce::String& title, int buttonsWanted, juce::Component* content,
                                      int modalId, juce::Component* parent,
                                      juce::ModalComponentManager::Callback* callback)
{
    auto* dialog = new PluginDialog(title, buttonsWanted);
    dialog->setContentOwned(content, true);
    dialog->setResizable(false, false);
    dialog->setAccessible(false);
    // Hosted as a plug-in, the host's windows would cover it.
    if (juce::JUCEApplicationBase::getInstance() == nullptr)
        dialog->setAlwaysOnTop(true);
    dialog->desktopScale = parent != nullptr ? juce::Component::getApproximateScaleFactorForComponent(parent)
                                             : juce::Desktop::getInstance().getGlobalScaleFactor();
    dialog->centreAroundComponent(parent, dialog->getWidth(), dialog->getHeight());
    dialog->getProperties().set(modalIdProperty, modalId);
    dialog->setVisible(true);
    dialog->enterModalState(true, callback, true);
    dialog->openedAt = juce::Time::currentTimeMillis();
    return dialog;
}

std::unique_ptr<juce::Label> PluginDialog::createMessageLabel(const juce::String& message, int justification)
{
    auto label = std::make_unique<juce::Label>("messageLabel", message);
    const auto font = SnowWhiteTheme::getInstance().messageFont;
    label->setFont(font);
    label->setJustificationType(juce::Justification(justification));
    label->setInterceptsMouseClicks(false, false);
    label->setBorderSize({});

    juce::StringArray lines;
    lines.addLines(message);
    float widest = 0;
    for (const auto& line : lines)
        widest = juce::jmax(widest, font.getStringWidthFloat(line));
    const int width = juce::roundToInt(widest * 1.025f);
    const int height = juce::roundToInt(static_cast<float>(lines.size()) * font.getHeight() * 1.3f);
    label->setSize(width, height);
    return label;
}

PluginDialog* PluginDialog::showWaitingMessage(const juce::String& title, const juce::String& message, int modalId,
                                               juce::Component* parent)
{
    auto label = createMessageLabel(message, juce::Justification::centred);
    const int side = juce::jlimit(40, 70, label->getHeight());
    auto wheel = std::make_unique<WaitingWheel>("waitingWheel");
    wheel->spokeColour = juce::Colours::black;
    wheel->setSize(side, side);

    auto panel = std::make_unique<ComponentContainer>("panel", ComponentContainer::removesChildren,
                                                      ComponentContainer::deletesChildren);
    panel->setSize(side + label->getWidth() + 30, juce::jmax(label->getHeight(), side) + 20);
    wheel->setTopLeftPosition(10, (panel->getHeight() - side) / 2);
    label->setTopLeftPosition(wheel->getRight() + 10, 10);
    wheel->start();
    panel->addComponent(wheel.release(), true);
    panel->addComponent(label.release(), true);
    return showModal(title, 0, panel.release(), modalId, parent, nullptr);
}

PluginDialog* PluginDialog::showMessage(const juce::String& title, const juce::String& message, int justification,
                                        int modalId, juce::Component* parent)
{
    auto label = createMessageLabel(message, justification);
    auto button = std::make_unique<ExitModalStateButton>("OK");
    button->result = 0;
    button->setSize(50, 30);

    auto panel = std::make_unique<ComponentContainer>("panel", ComponentContainer::removesChildren,
                                                      ComponentContainer::deletesChildren);
    panel->setSize(label->getWidth() + 20, label->getHeight() + 30 + 30);
    label->setTopLeftPosition(10, 10);
    button->setTopLeftPosition((label->getWidth() - 50 + 20) / 2, label->getBottom() + 10);
    panel->addComponent(label.release(), true);
    panel->addComponent(button.release(), true);
    return showModal(title, 0, panel.release(), modalId, parent, nullptr);
}

} // namespace qx
