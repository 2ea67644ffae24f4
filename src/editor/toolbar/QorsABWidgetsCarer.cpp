/*
 * Carries the core's compare slot to the buttons and the clicks on the buttons back to the core.
 * The constructor registers with both sides but shows nothing; update() does that, first when the
 * owner calls it and then on compareSlotChanged(). The core must not be null, and it and the given
 * buttons must outlive this object, since the destructor deregisters from them.
 */
#include "editor/toolbar/QorsABWidgetsCarer.h"

QorsABWidgetsCarer::QorsABWidgetsCarer(const Widgets& caredWidgets) : widgets(caredWidgets)
{
    widgets.core->addListener(static_cast<QorsCoreListener*>(this));
    for (auto* button : buttons())
        button->addListener(this);
}

QorsABWidgetsCarer::~QorsABWidgetsCarer()
{
    const auto cared = buttons();
    for (int i = cared.size(); --i >= 0;)
        cared[i]->removeListener(this);
    widgets.core->removeListener(static_cast<QorsCoreListener*>(this));
}

juce::Array<juce::Button*> QorsABWidgetsCarer::buttons() const
{
    juce::Array<juce::Button*> present;
    for (auto* button : {widgets.aButton, widgets.bButton, widgets.copyAToBButton, widgets.copyBToAButton})
        if (button != nullptr)
            present.add(button);
    return present;
}

void QorsABWidgetsCarer::update()
{
    const bool a = widgets.core->isCompareSlotA();
    // No notification goes out, so showing the slot cannot come back through buttonClicked() as
    // another switch.
    if (widgets.aButton != nullptr)
        widgets.aButton->setToggleState(a, juce::dontSendNotification);
    if (widgets.bButton != nullptr)
        widgets.bButton->setToggleState(!a, juce::dontSendNotification);
    if (widgets.copyAToBButton != nullptr)
        widgets.copyAToBButton->setVisible(a);
    if (widgets.copyBToAButton != nullptr)
        widgets.copyBToAButton->setVisible(!a);
}

void QorsABWidgetsCarer::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == widgets.aButton || button == widgets.bButton)
    {
        // A click that leaves the button off changes nothing; selecting the current slot does nothing either.
        if (button->getToggleState())
            widgets.core->selectCompareSlot(button == widgets.aButton, true);
    }
    else if (button == widgets.copyAToBButton || button == widgets.copyBToAButton)
    {
        // No direction is passed on: update() shows just the copy button of the current slot, so
        // either button means current to other.
        widgets.core->copyCurrentToOtherSlot();
    }
}
