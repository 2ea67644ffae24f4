#pragma once

#include "product/QorsCore.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the toolbar's A and B buttons and its two copy buttons in step with the core's compare slot, and turns
// clicks on them into slot switches and copies. It owns none of the buttons; any of them may be null.
class QorsABWidgetsCarer : public juce::Button::Listener, public QorsCoreListener
{
public:
    struct Widgets
    {
        QorsCore* core = nullptr;
        juce::Button* aButton = nullptr;
        juce::Button* bButton = nullptr;
        // Shown while A is current, and the other while B is.
        juce::Button* copyAToBButton = nullptr;
        juce::Button* copyBToAButton = nullptr;
    };

    explicit QorsABWidgetsCarer(const Widgets& widgets);
    ~QorsABWidgetsCarer() override;

    QorsABWidgetsCarer(const QorsABWidgetsCarer&) = delete;
    QorsABWidgetsCarer& operator=(const QorsABWidgetsCarer&) = delete;

    // Shows the current slot; the editor calls it once after construction.
    void update();

    void compareSlotChanged(QorsCore*) override { update(); }
    void buttonClicked(juce::Button* button) override;

private:
    [[nodiscard]] juce::Array<juce::Button*> buttons() const;

    const Widgets widgets;
};
