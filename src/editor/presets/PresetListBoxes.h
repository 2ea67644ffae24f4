#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

class PluginPresetManagerComponent;
class PresetManager;

// The bank list: rows drag to reorder, bank files dropped insert banks, preset files dropped make a new bank.
class BankListBox : public juce::ListBox, public juce::FileDragAndDropTarget, public juce::DragAndDropTarget
{
public:
    BankListBox(const juce::String& name, PluginPresetManagerComponent& owner);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void paintOverChildren(juce::Graphics& g) override;

    void updateDropIndicator(int x, int y);
    [[nodiscard]] int getDropInsertionRow() const noexcept { return dropInsertionRow; }

private:
    [[nodiscard]] int insertionBankIndex() const;
    void clearDropIndicator();

    PluginPresetManagerComponent* owner = nullptr;
    PresetManager* userPresets = nullptr;
    int dropInsertionRow = -1;
};

// The preset list: rows drag to reorder, preset files dropped insert presets (or replace the slot under the mouse
// where banks have a fixed number of slots).
class PresetListBox : public juce::ListBox, public juce::FileDragAndDropTarget, public juce::DragAndDropTarget
{
public:
    PresetListBox(const juce::String& name, PluginPresetManagerComponent& owner);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void paintOverChildren(juce::Graphics& g) override;

    [[nodiscard]] int findDropTarget(int x, int y) const;
    [[nodiscard]] int getDropTarget() const noexcept { return dropTarget; }

private:
    [[nodiscard]] bool isReplaceMode() const;
    // The preset index that the drop target row stands for, or after the last shown preset.
    [[nodiscard]] int targetPresetIndex() const;
    void setDropTarget(int target);

    PluginPresetManagerComponent* owner = nullptr;
    PresetManager* userPresets = nullptr;
    bool fixedSizeBanks = false;
    int dropTarget = -1;
};

} // namespace qx
