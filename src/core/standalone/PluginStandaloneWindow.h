#pragma once

#include "core/util/SettingsFile.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace qx
{

// A change listener that does nothing itself; the selector below overrides its callback.
class DummyChangeListener : public juce::ChangeListener
{
public:
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}
};

// JUCE's device selector, always as tall as its rows: it fits its height whenever the device manager changes.
class SmartAudioDeviceSelector : public juce::AudioDeviceSelectorComponent, public DummyChangeListener
{
public:
    SmartAudioDeviceSelector(juce::AudioDeviceManager& devices, int minInputs, int maxInputs, int minOutputs,
                             int maxOutputs, bool midiInputs, bool midiOutput, bool stereoPairs, bool hideAdvanced);
    ~SmartAudioDeviceSelector() override;

    void fitHeight();
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

private:
    juce::AudioDeviceManager& manager;
};

// The program's one window: it owns the processor, the audio device and the player between them, and keeps the
// device set-up, the last processor state and its own position in "standalone.xml".
class PluginStandaloneWindow : public juce::DocumentWindow
{
public:
    struct AudioSettingsDialogOptions
    {
        // The dialog is centred on this component and takes its scale.
        juce::Component* centreAround = nullptr;
        // When set, the dialog is a child of this component rather than a window of its own.
        juce::Component* parent = nullptr;
        juce::LookAndFeel* lookAndFeel = nullptr;
    };

    // Which modifier keys to treat as held at start-up; the application asks the window system.
    struct StartupKeys
    {
        // Discards the saved device set-up.
        bool alt = false;
        // Discards the saved processor state.
        bool shift = false;
    };

    PluginStandaloneWindow(const juce::String& title, juce::Colour backgroundColour, StartupKeys keys);
    ~PluginStandaloneWindow() override;

    void closeButtonPressed() override;
    void resized() override;

    void showAudioSettingsDialog(const AudioSettingsDialogOptions& options);
    void showAudioSettingsDialog(juce::Component* centreAround, juce::LookAndFeel* selectorLook);

    // The audio settings dialog's background; the window keeps its own colour.
    void setAudioSettingsDialogColour(juce::Colour colour) { dialogColour = colour; }
    [[nodiscard]] juce::Colour getAudioSettingsDialogColour() const { return dialogColour; }

    [[nodiscard]] juce::AudioProcessor* getProcessor() const { return processor.get(); }
    [[nodiscard]] juce::AudioDeviceManager* getDeviceManager() const { return deviceManager.get(); }

    // "standalone.xml" in the loaded resources' user folder, else in the default one; none when that one is refused.
    [[nodiscard]] static juce::File getSettingsFile();

private:
    void restorePosition();
    void saveSettings();

    juce::Colour backgroundColour;
    juce::Colour dialogColour;
    bool settingsDialogResizable = false;
    int settingsDialogWidth = 500;
    int settingsDialogHeight = 450;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    juce::AudioProcessorPlayer player{false};
    // The device manager must outlive the dialog, so the window deletes the dialog first.
    juce::Component::SafePointer<juce::DialogWindow> settingsDialog;
};

} // namespace qx
