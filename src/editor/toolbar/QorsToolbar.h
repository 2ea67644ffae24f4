#pragma once

#include "core/presets/PresetManager.h"
#include "ui/widgets/SmallWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

class QorsButtonLookAndFeel;
class QorsCore;
class QorsEditor;
class QorsABWidgetsCarer;

namespace qx
{
class CurrentPresetDirtyIndicatorCarer;
class CurrentPresetNameDisplayCarer;
class ParameterSwitchCarer;
class PresetDirtyIndicator;
class UndoRedoButtonCarer;
} // namespace qx

// The strip across the top of the editor: power, previous and next preset, the preset name with its menu, save and
// save-as, A/B compare, undo and redo, and the menu of utilities. Presets live in the user database; in flat mode
// the toolbar works on its first bank and finds presets by name, in bank mode by id across banks.
//
// The class is split by job: layout and widgets here and in QorsToolbar.cpp, the preset actions and their dialogs
// in QorsToolbarPresets.cpp, the menu in QorsToolbarMenu.cpp, export and import in QorsToolbarFiles.cpp and the
// banks-and-presets window in QorsToolbarBanksWindow.cpp.
class QorsToolbar : public juce::Component, public juce::Button::Listener, public qx::PresetManager::Listener
{
public:
    static constexpr int height = 40;
    static constexpr int saveButtonWidth = 75;
    static constexpr int abRadioGroup = 2563;
    // Preset menu item ids; presets follow from the first one on.
    enum PresetMenuItem
    {
        renameItem = 1,
        deleteItem = 2,
        saveInitialItem = 3,
        restoreInitialItem = 4,
        loadInitialItem = 5,
        firstPresetItem = 6
    };

    explicit QorsToolbar(QorsEditor& editor);
    ~QorsToolbar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    void presetInserted(qx::PresetManager*, int, int) override { rebuildPresetIndex(); }
    void presetDeleted(qx::PresetManager*, int, int) override { rebuildPresetIndex(); }
    void presetChanged(qx::PresetManager*, int, int) override { rebuildPresetIndex(); }

    void rebuildPresetIndex();

    // Names compared without regard to case, as the index orders them.
    struct CaseInsensitiveLess
    {
        bool operator()(const juce::String& a, const juce::String& b) const { return a.compareIgnoreCase(b) < 0; }
    };
    using PresetIndex = std::map<juce::String, int, CaseInsensitiveLess>;
    [[nodiscard]] const PresetIndex& getPresetIndex() const { return presetIndex; }

    // The reserved name of the start-up state, which no user preset may take.
    static const juce::String initialPresetName;

private:
    // Preset actions
    void popupPresetMenu();
    [[nodiscard]] juce::PopupMenu createPresetMenu(int current) const;
    void performPresetMenuItem(int itemId, int current);
    // Both answer whether the state was saved.
    bool saveCurrentPreset();
    bool savePresetAs();
    void performPresetLoadOfAdjacent_(bool next);
    void loadPresetConfirmingDiscard(int bankIndex, int presetIndex);
    [[nodiscard]] juce::String renameCurrentPreset(int presetIndex);
    [[nodiscard]] bool deleteCurrentPreset(int presetIndex);
    void saveInitialPreset();
    void restoreInitialPreset();
    void loadInitialPreset();
    [[nodiscard]] bool confirmDiscardingChanges(const juce::String& message);
    [[nodiscard]] int findInIndex(const juce::String& name) const;
    [[nodiscard]] bool findSourcePreset(int& bank, int& preset) const;

    // Dialogs
    [[nodiscard]] bool askYesNo(const juce::String& title, const juce::String& message, const juce::String& yesText,
                                const juce::String& noText);
    void showMessageBox(const juce::String& title, const juce::String& message, const juce::String& buttonText);
    [[nodiscard]] juce::String askPresetName(bool rename, const juce::String& initialName);
    [[nodiscard]] juce::Result writeStateFile(QorsCore& core, const juce::File& file, bool makeCurrent,
                                              const juce::String& presetName, const juce::String& presetId);

    // The menu. Its items carry ids, and the ids lead to the actions once the menu has closed.
    struct MenuWithActions
    {
        juce::PopupMenu menu;
        std::map<int, std::function<void()>> actions;
    };
    void popupBurgerMenu_();
    [[nodiscard]] MenuWithActions createBurgerMenu(bool optionHeld);
    void copyVersionToClipboard();
    void openManual();
    void togglePreferences();
    void showAudioSettings();
    void addScribble();
    void copyStateToClipboard();
    void pasteState(const juce::XmlElement& state);
    [[nodiscard]] std::unique_ptr<juce::XmlElement> readStateFromClipboard() const;

    // Export and import
    [[nodiscard]] juce::File getImportExportFolder() const;
    void rememberImportExportFolder(const juce::File& folder);
    void exportCurrentState();
    void exportAllPresets();
    void importPresets();
    void writeCurrentStateTo(const juce::File& file);
    void writeAllPresetsTo(const juce::File& folder);
    void importFiles(const juce::Array<juce::File>& files);

    // Bank mode
    void showBanksAndPresetsPanel_();

    [[nodiscard]] QorsCore& core() const;
    [[nodiscard]] bool multiBank() const;
    [[nodiscard]] juce::String sourcePresetName() const;
    [[nodiscard]] juce::String sourcePresetId() const;

    QorsEditor& editor;
    const int presetNameWidth;
    const juce::File manualFile;

    std::unique_ptr<QorsButtonLookAndFeel> powerLook;
    std::unique_ptr<juce::TextButton> powerSwitch;
    std::unique_ptr<qx::ParameterSwitchCarer> powerCarer;

    std::unique_ptr<QorsButtonLookAndFeel> previousLook, nextLook, nameButtonLook, saveLook;
    std::unique_ptr<juce::TextButton> loadPreviousPresetButton, loadNextPresetButton, openMenuButton, saveButton,
        saveAsButton;

    qx::PresetManager* userPresets = nullptr;
    PresetIndex presetIndex;

    std::unique_ptr<juce::Component> banksAndPresetsPanel;
    juce::Component panelOverlay;
    tesk::LambdaMouseListener overlayMouseListener;

    std::unique_ptr<juce::Label> presetNameLabel;
    std::unique_ptr<qx::CurrentPresetNameDisplayCarer> nameCarer;
    std::unique_ptr<qx::PresetDirtyIndicator> presetDirtyIndicator;
    std::unique_ptr<qx::CurrentPresetDirtyIndicatorCarer> dirtyCarer;

    std::unique_ptr<QorsButtonLookAndFeel> abLook, aToBLook, bToALook;
    std::unique_ptr<juce::TextButton> aButton, bButton, abCopyButton, baCopyButton;
    std::unique_ptr<QorsABWidgetsCarer> abCarer;

    std::unique_ptr<QorsButtonLookAndFeel> undoLook, redoLook;
    std::unique_ptr<juce::TextButton> undoButton, redoButton;
    std::unique_ptr<qx::UndoRedoButtonCarer> undoCarer, redoCarer;

    std::unique_ptr<QorsButtonLookAndFeel> menuLook;
    juce::TextButton menuButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE(QorsToolbar)
};
