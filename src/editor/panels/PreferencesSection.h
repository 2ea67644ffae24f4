#pragma once

#include "editor/QorsEditor.h"

#include "core/resources/PreferencesSet.h"

#include <array>
#include <memory>

// The preferences panel: three check boxes and two choices, each stored into the preference set as soon as it is
// made, in a window that the toolbar shows inside the editor.
struct PreferenceToggle
{
    std::unique_ptr<juce::ToggleButton> button;
    std::unique_ptr<qx::PreferencesSet::SwitchCarer> carer;
};

struct PreferencesSection
{
    std::unique_ptr<juce::Component> panel;
    // Before the window, which keeps a pointer to it.
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<QorsEditor::PreferencesWindow> window;
    std::array<PreferenceToggle, 3> toggles;
    std::unique_ptr<juce::Label> calibrationCaption;
    std::unique_ptr<juce::ComboBox> calibrationComboBox;
    std::unique_ptr<qx::PreferencesSet::ComboBoxCarer> calibrationCarer;
    std::unique_ptr<juce::Label> zoomCaption;
    std::unique_ptr<juce::ComboBox> zoomComboBox;
    std::unique_ptr<qx::PreferencesSet::ComboBoxCarer> zoomCarer;

    // Builds the panel and its hidden window as a child of the editor.
    void build(QorsEditor& editor, qx::PreferencesSet& preferences);
};

void addPreferenceToggle(juce::Component& parent, PreferenceToggle& toggle, qx::PreferencesSet& preferences,
                         const juce::String& text, int preferenceId, juce::Rectangle<int> bounds);

// The calibration choices: the level that reads 0 on the meters, stored as its calibration code.
inline constexpr std::array meterCalibrationChoicesDb{-8.0f, -14.0f, -16.0f, -18.0f, -21.0f};
inline constexpr std::array zoomChoicesPercent{50, 75, 100, 125, 150, 175, 200};
