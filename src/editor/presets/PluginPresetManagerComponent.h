/*
 * Shows one preset database as two linked lists and translates between list rows and database
 * indices. Both lists call this component through proxies that pass themselves along, and rowsOf
 * uses that argument to find the handler for the right list. Database callbacks come in through
 * PresetManager::Listener. The shared state is the bank held in the preset model and the two
 * arrays of visible indices, which the list boxes also read to turn a drop position into a bank or
 * preset.
 */
#pragma once

#include "core/presets/PresetManager.h"
#include "ui/widgets/ComponentContainer.h"
#include "ui/widgets/ListBoxModelProxy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qx
{

class PluginCore;
class PresetDirtyIndicator;
class BankListBox;
class PresetListBox;

// The model of the preset list: also knows which bank the list shows.
class PresetListBoxModel : public ListBoxModelProxy
{
public:
    // An index into the database, not a row of the bank list: the drop code passes it straight to
    // PresetManager. -1 means that no bank is shown, so test for it before use.
    int currentBank = -1;
};

// A browser of the user preset database: banks above, the presets of the selected bank below, with buttons,
// context menus, clipboard, file import and export, and drag and drop. Follows every change of the database.
class PluginPresetManagerComponent : public ComponentContainer,
                                     public PresetManager::Listener,
                                     public juce::Button::Listener,
                                     public ListBoxModelProxy::Delegate
{
public:
    // Each value is a separate bit, so they combine with | into the constructor's options
    // argument: 1 | 4 = 5 makes the clear and bank remove buttons drawable and leaves the bank add
    // button as it is.
    enum Options
    {
        clearButtonIsDrawable = 1,
        bankAddButtonIsDrawable = 2,
        bankRemoveButtonIsDrawable = 4,
    };

    // JUCE looks colours up by number alone, so a new id must not repeat one already used by
    // another component that shares the LookAndFeel.
    enum ColourIds
    {
        rowBackgroundColourId = 0x20002310,
        rowNameColourId = 0x20002320,
        rowNumberColourId = 0x20002328,
        selectedRowBackgroundColourId = 0x20002330,
        selectedRowNameColourId = 0x20002340,
        selectedRowNumberColourId = 0x20002348,
        flagOffColourId = 0x20002389,
        flagOnColourId = 0x2000238a,
        modifiedIndicatorColourId = 0x20002390,
        // Both list boxes look this up with inheritance from their parents switched on, so setting
        // it once on this component is enough for the two of them.
        dropIndicatorColourId = 0x20002400,
    };

    enum class NameMode
    {
        rename = 0,
        create = 1,
    };

    enum class NameKind
    {
        bank = 0,
        preset = 1,
    };

    PluginPresetManagerComponent(const juce::String& name, PluginCore& core, int options);
    // Must be defined where ListRows is a complete type. The unique_ptr members below hold a class
    // that is only forward declared here, and an inline default destructor could not delete it.
    ~PluginPresetManagerComponent() override;

    // Hooks for a product's own browser.
    virtual bool isBankVisible(int bankIndex);
    // The preset list also asks this while files are dragged over it: a disabled current bank
    // shows no drop mark.
    virtual bool isBankEnabled(int bankIndex);
    virtual bool isPresetVisible(int bankIndex, int presetIndex);
    // The preset index may lie one past the last preset. When files are dropped below the last
    // row, the preset list asks about the slot they would go into, for example 5 in a bank with
    // presets 0 to 4, so an override must not index with it unchecked.
    virtual bool isPresetEnabled(int bankIndex, int presetIndex);
    virtual void layoutComponents();
    virtual void paintBankRow(juce::Graphics& g, int bankIndex, int width, int height, bool selected, bool enabled,
                              int row);
    virtual void paintPresetRow(juce::Graphics& g, int bankIndex, int presetIndex, int width, int height, bool selected,
                                bool enabled);
    virtual bool isOverPresetFlag(juce::Point<int> position, int rowWidth, int rowHeight);
    virtual void disabledBankActivated(int bankIndex);
    virtual void disabledPresetActivated(int bankIndex, int presetIndex);

    // PresetManager::Listener
    void databaseOpened(PresetManager*) override;
    void databaseClosed(PresetManager*) override;
    void bankInserted(PresetManager*, int bank) override;
    void bankDeleted(PresetManager*, int bank) override;
    // The empty body means that this callback alone refreshes nothing in the lists.
    void bankChanged(PresetManager*, int) override {}
    void bankRenamed(PresetManager*, int bank) override;
    void bankMoved(PresetManager*, int from, int to) override;
    void presetInserted(PresetManager*, int bank, int preset) override;
    void presetDeleted(PresetManager*, int bank, int preset) override;
    void presetChanged(PresetManager*, int bank, int preset) override;
    void presetMoved(PresetManager*, int bank, int from, int to) override;

    void buttonClicked(juce::Button* button) override;

    // ListBoxModelProxy::Delegate
    int getNumRows(juce::ListBoxModel* proxy) override;
    void paintListBoxItem(juce::ListBoxModel* proxy, int row, juce::Graphics& g, int width, int height,
                          bool selected) override;
    void selectedRowsChanged(juce::ListBoxModel* proxy, int lastRowSelected) override;
    void backgroundClicked(juce::ListBoxModel* proxy, const juce::MouseEvent& e) override;
    void listBoxItemClicked(juce::ListBoxModel* proxy, int row, const juce::MouseEvent& e) override;
    void listBoxItemClickedAgain(juce::ListBoxModel* proxy, int row) override;
    void listBoxItemDoubleClicked(juce::ListBoxModel* proxy, int row, const juce::MouseEvent& e) override;
    void deleteKeyPressed(juce::ListBoxModel* proxy, int row) override;
    void returnKeyPressed(juce::ListBoxModel* proxy, int row) override;
    // Both lists accept a drop only if the description is an int, and they read it as a row of the
    // list, not as a bank or preset index. Any other type makes the drop do nothing.
    juce::var getDragSourceDescription(juce::ListBoxModel* proxy, const juce::SparseSet<int>& rows) override;

    void resized() override;

    void selectPresetById(const juce::String& presetIdText);
    void setShowPresetFlags(bool show);

    // Bank actions; an index of -1 means after the last bank.
    void createBank(int atIndex);
    void deleteBank(int bankIndex, bool askFirst);
    void renameBank(int bankIndex);
    void copyBank(bool cut, int bankIndex);
    void pasteBank(int atIndex);
    void importBank(int atIndex);
    void exportBank(int bankIndex, bool inlineXml);
    void copyFactoryBank(int atIndex, int factoryBankIndex);
    void restoreFactoryBank(int bankIndex, int factoryBankIndex);

    // Preset actions; a preset index of -1 means after the last preset.
    void savePreset(int bankIndex, int presetIndex);
    void addPreset(int bankIndex, int atIndex);
    void loadPreset(int bankIndex, int presetIndex);
    void renamePreset(int bankIndex, int presetIndex);
    void clearPreset(int bankIndex, int presetIndex, bool askFirst);
    void deletePreset(int bankIndex, int presetIndex, bool askFirst);
    void clearOrDeletePreset(int bankIndex, int presetIndex, bool askFirst);
    void copyPreset(bool cut, int bankIndex, int presetIndex);
    void pastePreset(int bankIndex, int presetIndex);
    void importPreset(int bankIndex, int presetIndex);
    void exportPreset(int bankIndex, int presetIndex, bool inlineXml);

    // The modal name dialog; true with the trimmed name when confirmed.
    virtual bool askForName(juce::String& name, NameMode mode, NameKind kind, bool withCancelButton);

    // The menus; alt turns the export entries into their inline form. The bank row menu does not block.
    void showBankBackgroundMenu();
    void showPresetBackgroundMenu();
    void showBankRowMenu(int bankIndex, bool altHeld);
    void showPresetRowMenu(int bankIndex, int presetIndex, bool altHeld);

    // The bank is kept in the preset model alone, so the list and this component cannot disagree
    // about it. Needs presetModel to exist.
    [[nodiscard]] int getCurrentBank() const noexcept { return presetModel->currentBank; }
    // A positive count means that banks have a fixed number of slots. Zero or less means that
    // banks grow and shrink, and dropped presets are inserted instead of replacing a slot.
    [[nodiscard]] bool hasFixedSizeBanks() const noexcept { return userPresets.getPresetsPerBank() > 0; }
    // Position is the row, value is the bank index. With {0, 2, 5}, row 1 shows bank 2. This is
    // the live array, so copy a value out before changing the database.
    [[nodiscard]] const juce::Array<int>& getVisibleBanks() const noexcept { return visibleBanks; }
    // The same mapping for the presets of the current bank. The preset list takes the last entry
    // plus one as the place after the last row, so the indices must be in ascending order.
    [[nodiscard]] const juce::Array<int>& getVisiblePresets() const noexcept { return visiblePresets; }
    [[nodiscard]] const juce::Array<int>& getRememberedPresets() const noexcept { return rememberedPresets; }
    [[nodiscard]] PresetManager& getUserPresets() noexcept { return userPresets; }
    [[nodiscard]] BankListBox& getBankListBox() noexcept { return *bankListBox; }
    [[nodiscard]] PresetListBox& getPresetListBox() noexcept { return *presetListBox; }
    [[nodiscard]] juce::ListBoxModel& getBankModel() noexcept { return *bankModel; }
    [[nodiscard]] juce::ListBoxModel& getPresetModel() noexcept { return *presetModel; }
    [[nodiscard]] juce::Button* findButton(const juce::String& name) const;

    // Empty until someone sets it. Calling an empty std::function throws, so test it first.
    std::function<void(int, int)> onPresetLoaded;
    std::function<void(int, int)> onPresetSaved;

    // Not owned and may stay null. The list boxes pass it to their alerts as the component to
    // attach to.
    juce::Component* alertParent = nullptr;
    // Not owned, so it must outlive its use by the menus.
    juce::LookAndFeel* menuLookAndFeel = nullptr;
    juce::Label* loadedPresetLabel = nullptr;
    PresetDirtyIndicator* presetDirtyIndicator = nullptr;

    bool loadsEmptyPresets = false;
    int menuItemHeight = -1;

protected:
    // Must be bound before the list boxes are created, because their constructors call
    // getUserPresets and keep the address.
    PresetManager& userPresets;
    // Null unless set, so test it before use.
    PresetManager* factoryPresets = nullptr;
    PluginCore& core;

private:
    // What each list does with its rows; every delegate call above goes to the list it came from.
    class ListRows;
    class BankRows;
    class PresetRows;
    // Returns a reference so that callers can forward without a null test, which is why a model
    // that belongs to neither list needs noRows to land on.
    [[nodiscard]] ListRows& rowsOf(juce::ListBoxModel* proxy);

    void rebuildBankRows();
    void rebuildPresetRows();
    void storeSelection();
    void restoreSelection();
    void selectBankRow(int row);
    void selectPresetRow(int row);
    [[nodiscard]] int selectedBankIndex() const;
    [[nodiscard]] int selectedPresetIndex() const;
    // The reverse of visibleBanks, by linear search. With {0, 2, 5}, bank 5 gives row 2, while the
    // hidden bank 1 gives -1.
    [[nodiscard]] int bankRowOf(int bankIndex) const { return visibleBanks.indexOf(bankIndex); }
    [[nodiscard]] int presetRowOf(int presetIndex) const { return visiblePresets.indexOf(presetIndex); }
    [[nodiscard]] bool hasFactoryBanks() const;
    [[nodiscard]] juce::PopupMenu::Options menuOptions() const;
    [[nodiscard]] juce::PopupMenu createMenu();
    // The caller chooses the ids. Neither may be 0, because PopupMenu reports 0 when it is closed
    // without a choice.
    void addCreateBankItems(juce::PopupMenu& menu, int emptyBankId, int firstFactoryId) const;
    void performBankRowMenuItem(int itemId, int bankIndex, bool altHeld);
    [[nodiscard]] int bankAtRow(int row) const;
    [[nodiscard]] int presetAtRow(int row) const;
    [[nodiscard]] juce::String startingName(int slotIndex) const;
    [[nodiscard]] bool askYesNo(const juce::String& title, const juce::String& message);
    void showMessage(const juce::String& title, const juce::String& message);
    [[nodiscard]] juce::File chooseFile(bool save, const juce::String& title, const juce::String& extension,
                                        const juce::String& suggestedName);
    void writeExport(const juce::File& file, const juce::XmlElement& xml, const juce::String& title);
    void limitRemembered(int bankIndex);

    BankListBox* bankListBox = nullptr;
    // A juce::ListBox keeps only a raw pointer to its model, so the list must be gone or have its
    // model reset before this is destroyed. The same holds for presetModel.
    std::unique_ptr<ListBoxModelProxy> bankModel;
    juce::Button* bankAddButton = nullptr;
    juce::Button* bankRemoveButton = nullptr;
    PresetListBox* presetListBox = nullptr;
    // Held by its own type, not as the base class, so that currentBank can be reached without a
    // cast.
    std::unique_ptr<PresetListBoxModel> presetModel;
    std::unique_ptr<ListRows> bankRows;
    std::unique_ptr<ListRows> presetRows;
    std::unique_ptr<ListRows> noRows; // for a call from any other model
    juce::Button* presetLoadButton = nullptr;
    juce::Button* presetSaveButton = nullptr;
    juce::Button* presetAddButton = nullptr;
    juce::Button* presetClearButton = nullptr;

    bool showPresetFlags = true;
    juce::Array<int> rememberedPresets;
    juce::Array<int> visibleBanks;
    juce::Array<int> visiblePresets;

    JUCE_DECLARE_NON_COPYABLE(PluginPresetManagerComponent)
};

} // namespace qx
