#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

// The framework's modal dialog window, in the light dialog theme, with its two ready-made dialogs: a message with a
// waiting wheel and a message with an OK button.
class PluginDialog : public juce::DocumentWindow
{
public:
    // Ends the top modal state with its result.
    class ExitModalStateButton : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;

        void clicked() override;

        int result = 0;
    };

    // The component property that holds the dialog's modal id.
    static const juce::Identifier modalIdProperty;
    // How long a dialog stays where it opened before a click elsewhere may bring it over the clicked window.
    static constexpr juce::int64 settleTimeMs = 1000;

    PluginDialog(const juce::String& title, int buttonsWanted);

    void closeButtonPressed() override;
    juce::BorderSize<int> getBorderThickness() override { return {}; }
    float getDesktopScaleFactor() const override { return desktopScale; }
    void inputAttemptWhenModal() override;

    // Opens a dialog owning the content, centred on the parent (or the screen), in a modal state that doesn't block;
    // the dialog deletes itself when dismissed. The callback is owned too.
    static PluginDialog* showModal(const juce::String& title, int buttonsWanted, juce::Component* content, int modalId,
                                   juce::Component* parent, juce::ModalComponentManager::Callback* callback);
    static PluginDialog* showWaitingMessage(const juce::String& title, const juce::String& message, int modalId,
                                            juce::Component* parent);
    static PluginDialog* showMessage(const juce::String& title, const juce::String& message, int justification,
                                     int modalId, juce::Component* parent);

    // A label sized to its lines in the dialog theme's message font.
    [[nodiscard]] static std::unique_ptr<juce::Label> createMessageLabel(const juce::String& message,
                                                                         int justification);

    [[nodiscard]] juce::int64 getOpenedAt() const { return openedAt; }
    void setOpenedAt(juce::int64 milliseconds) { openedAt = milliseconds; }

private:
    juce::int64 openedAt = 0;
    float desktopScale = 1.0f;
};

} // namespace qx
