/*
 * Shows the user preset database as two linked lists, banks above and the presets of the chosen
 * bank below, with buttons that work on the selection. The list models forward their calls to the
 * panel, which passes them to BankRows or PresetRows; these turn a row into a database index and
 * act on it. Choosing a bank sets presetModel->currentBank and rebuilds the preset list, where
 * rememberedPresets brings back the preset last selected in that bank. Database notifications keep
 * that memory in step with the banks before they rebuild the rows.
 */
#include "editor/presets/PluginPresetManagerComponent.h"

#include "core/platform/FileReplacement.h"
#include "core/processor/PluginCore.h"
#include "core/processor/PluginSetup.h"
#include "core/processor/PresetDirtyIndicator.h"
#include "core/resources/PluginResources.h"
#include "core/resources/PreferencesSet.h"
#include "core/util/ComponentHelpers.h"
#include "core/util/FileNames.h"
#include "core/util/ForeignXml.h"
#include "core/util/UserDialogs.h"
#include "editor/presets/PresetListBoxes.h"

namespace qx
{

namespace
{

// Keys in the core's transient properties, where a closing panel leaves its selection for the next
// panel on the same core.
const juce::Identifier lastSelectedBankKey{"lastSelectedBank"};
const juce::Identifier presetsSelectedInBanksKey{"presetsSelectedInBanks"};

// The resources and their user preset manager must exist before a panel is built: the result is a
// reference, and jassert checks this in debug builds only.
PresetManager& userManagerOfResources()
{
    auto* resources = PluginResources::getInstance();
    jassert(resources != nullptr && resources->getUserPresetManager() != nullptr);
    return *resources->getUserPresetManager();
}

// The text goes to a text button only; a drawable button comes back without images.
std::unique_ptr<juce::Button> makeButton(const juce::String& name, const juce::String& text, bool drawable)
{
    if (drawable)
        return std::make_unique<juce::DrawableButton>(name, juce::DrawableButton::ImageOnButtonBackground);
    auto button = std::make_unique<juce::TextButton>(name);
    button->setButtonText(text);
    return button;
}

// The same entry of an array when it exists, with set semantics for writes.
void setEntry(juce::Array<int>& entries, int index, int value)
{
    // An index past the end makes juce::Array::set append: index 5 on three entries writes entry
    // 3. The array therefore has to be sized before entries are set by bank.
    if (index >= 0)
        entries.set(index, value);
}

} // namespace

// What one list does with its rows. The models forward every call to the panel, and the panel hands it to the list
// it came from; as it stands, this is a list that has no rows and answers nothing.
class PluginPresetManagerComponent::ListRows
{
public:
    explicit ListRows(PluginPresetManagerComponent& owner) : panel(owner) {}
    virtual ~ListRows() = default;

    [[nodiscard]] virtual int count() const { return 0; }
    virtual void paint(juce::Graphics&, int, int, int, bool) {}
    virtual void selectionChanged(int) {}
    virtual void backgroundClicked() {}
    virtual void clicked(int, const juce::MouseEvent&) {}
    virtual void clickedAgain(int) {}
    // A double click (with its event) or Return (without).
    virtual void activated(int, const juce::MouseEvent*) {}
    virtual void deletePressed(int) {}
    [[nodiscard]] virtual juce::var dragDescription(int) { return {}; }

protected:
    // The panel owns its row objects, so it outlives this reference.
    PluginPresetManagerComponent& panel;
};

// A row is a position in visibleBanks, not a bank index. Each action converts it with bankAtRow
// and gives up on -1, which stands for a row that has no bank.
class PluginPresetManagerComponent::BankRows final : public ListRows
{
public:
    using ListRows::ListRows;

    int count() const override { return panel.visibleBanks.size(); }

    void paint(juce::Graphics& g, int row, int width, int height, bool selected) override
    {
        if (const int b = panel.bankAtRow(row); b >= 0)
            panel.paintBankRow(g, b, width, height, selected, panel.isBankEnabled(b), row);
    }

    void selectionChanged(int lastRowSelected) override
    {
        // Without a selection the row is -1 and so is the bank, which empties the preset list.
        // currentBank has to be set before the rebuild, because rebuildPresetRows reads it.
        const int bank = panel.bankAtRow(lastRowSelected);
        panel.core.transientProperties.set(lastSelectedBankKey, bank);
        panel.presetModel->currentBank = bank;
        panel.rebuildPresetRows();
    }

    void backgroundClicked() override { panel.showBankBackgroundMenu(); }

    void clicked(int row, const juce::MouseEvent& e) override
    {
        if (const int b = panel.bankAtRow(row); b >= 0 && isPopupMenuClick(e.mods))
            panel.showBankRowMenu(b, e.mods.isAltDown());
    }

    void clickedAgain(int row) override
    {
        if (const int b = panel.bankAtRow(row); b >= 0 && panel.isBankEnabled(b))
            panel.renameBank(b);
    }

    // A bank opens nothing: activating one only turns a disabled bank away.
    void activated(int row, const juce::MouseEvent*) override
    {
        if (const int b = panel.bankAtRow(row); b >= 0 && !panel.isBankEnabled(b))
            panel.disabledBankActivated(b);
    }

    void deletePressed(int row) override
    {
        if (const int b = panel.bankAtRow(row); b >= 0)
            panel.deleteBank(b, true);
    }

    // The description is the row, so whoever receives the drop has to convert it to a bank. The
    // empty var for a disabled bank keeps JUCE from starting a drag.
    juce::var dragDescription(int row) override
    {
        if (const int b = panel.bankAtRow(row); b >= 0 && panel.isBankEnabled(b))
            return row;
        return {};
    }
};

// Works like BankRows, but within the current bank: a row is a position in visiblePresets, and a
// disabled preset mostly answers with disabledPresetActivated in place of the action.
class PluginPresetManagerComponent::PresetRows final : public ListRows
{
public:
    using ListRows::ListRows;

    int count() const override { return panel.visiblePresets.size(); }

    void paint(juce::Graphics& g, int row, int width, int height, bool selected) override
    {
        if (const int p = panel.presetAtRow(row); p >= 0)
            panel.paintPresetRow(g, bank(), p, width, height, selected, panel.isPresetEnabled(bank(), p));
    }

    void selectionChanged(int lastRowSelected) override
    {
        // A deselection is ignored on purpose: rebuildPresetRows may deselect the rows, and the
        // bank's remembered preset must survive that.
        if (const int p = panel.presetAtRow(lastRowSelected); p >= 0)
            panel.rememberedPresets.set(bank(), p);
    }

    void backgroundClicked() override
    {
        // Banks of fixed size get no background menu here, just as the constructor gives them no
        // ADD button.
        if (bank() >= 0 && !panel.hasFixedSizeBanks())
            panel.showPresetBackgroundMenu();
    }

    void clicked(int row, const juce::MouseEvent& e) override
    {
        const int p = panel.presetAtRow(row);
        if (p < 0)
            return;
        // The star is tested first, and on filled slots only, because paintPresetRow draws no star
        // on an empty one.
        if (panel.showPresetFlags && !panel.userPresets.isPresetEmpty(bank(), p) && isPlainLeftClick(e.mods) &&
            isOverFlag(e))
        {
            // The exclusive or flips bit 0, the bit the painter tests, and keeps the others: 6
            // becomes 7, and 7 becomes 6 again.
            if (panel.isPresetEnabled(bank(), p))
                panel.userPresets.setPresetFlag(bank(), p, panel.userPresets.getPresetFlag(bank(), p) ^ 1, true);
            else
                panel.disabledPresetActivated(bank(), p);
        }
        else if (isPopupMenuClick(e.mods))
        {
            if (panel.isPresetEnabled(bank(), p))
                panel.showPresetRowMenu(bank(), p, e.mods.isAltDown());
            else
                panel.disabledPresetActivated(bank(), p);
        }
    }

    void clickedAgain(int row) override
    {
        if (const int p = panel.presetAtRow(row);
            p >= 0 && panel.isPresetEnabled(bank(), p) && !panel.userPresets.isPresetEmpty(bank(), p))
            panel.renamePreset(bank(), p);
    }

    // Loads the preset: a double click with the plain left button away from the star, or Return on a filled slot.
    void activated(int row, const juce::MouseEvent* click) override
    {
        const int p = panel.presetAtRow(row);
        if (p < 0)
            return;
        // The slot's content is tested for Return but not for a double click, so loadPreset can be
        // called with an empty slot, as it can from the LOAD button.
        if (!panel.isPresetEnabled(bank(), p))
            panel.disabledPresetActivated(bank(), p);
        else if (click == nullptr ? !panel.userPresets.isPresetEmpty(bank(), p)
                                  : isPlainLeftClick(click->mods) && !(panel.showPresetFlags && isOverFlag(*click)))
            panel.loadPreset(bank(), p);
    }

    void deletePressed(int row) override
    {
        if (const int p = panel.presetAtRow(row); p < 0)
            return;
        else if (!panel.isPresetEnabled(bank(), p))
            panel.disabledPresetActivated(bank(), p);
        else
            panel.clearOrDeletePreset(bank(), p, true);
    }

    juce::var dragDescription(int row) override
    {
        if (const int p = panel.presetAtRow(row); p >= 0 && panel.isPresetEnabled(bank(), p))
            return row;
        return {};
    }

private:
    [[nodiscard]] int bank() const { return panel.presetModel->currentBank; }

    // The point where the button went down counts, so a small drift before the release changes
    // nothing. The width and height must be those the row is painted with, or the hit area leaves
    // the star.
    [[nodiscard]] bool isOverFlag(const juce::MouseEvent& e) const
    {
        return panel.isOverPresetFlag(e.getMouseDownPosition(), panel.presetListBox->getVisibleRowWidth(),
                                      panel.presetListBox->getRowHeight());
    }
};

PluginPresetManagerComponent::PluginPresetManagerComponent(const juce::String& name, PluginCore& pluginCore,
                                                           int options)
    : ComponentContainer(name, removesChildren, deletesChildren)
    , userPresets(userManagerOfResources())
    , core(pluginCore)
{
    if (auto* resources = PluginResources::getInstance())
        factoryPresets = resources->getFactoryPresetManager();

    // Defaults set on the panel. The row painters look their colours up through the list boxes
    // with inheritance, so a colour set on a list box takes precedence over these.
    setColour(rowBackgroundColourId, juce::Colours::transparentBlack);
    setColour(rowNameColourId, juce::Colours::black);
    setColour(rowNumberColourId, juce::Colours::black);
    setColour(selectedRowBackgroundColourId, juce::Colours::blue);
    setColour(selectedRowNameColourId, juce::Colours::white);
    setColour(selectedRowNumberColourId, juce::Colours::white);
    setColour(flagOffColourId, juce::Colours::grey.withAlpha(0.4f));
    setColour(flagOnColourId, juce::Colours::orange);
    setColour(modifiedIndicatorColourId, juce::Colours::black);
    setColour(dropIndicatorColourId, juce::Colours::yellow);

    // Models, delegates and row objects come before the list boxes: ListBox::setModel asks for the
    // number of rows at once, and that call ends in rowsOf.
    bankModel = std::make_unique<ListBoxModelProxy>();
    presetModel = std::make_unique<PresetListBoxModel>();
    bankModel->delegate = this;
    presetModel->delegate = this;
    bankRows = std::make_unique<BankRows>(*this);
    presetRows = std::make_unique<PresetRows>(*this);
    noRows = std::make_unique<ListRows>(*this);

    auto label = std::make_unique<juce::Label>("loadedPresetLabel", "Last Loaded Preset");
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(true, false);
    label->setTooltip("This is the name of the latest loaded preset");
    // The container takes ownership through release(), and the panel keeps a plain pointer for
    // layout and updates. The other child components follow the same pattern.
    loadedPresetLabel = label.get();
    addComponent(label.release(), true);

    auto indicator = std::make_unique<PresetDirtyIndicator>("presetDirtyIndicator");
    indicator->setJustification(juce::Justification::topLeft);
    indicator->setTooltip("Indicates whether the current preset has been changed since its latest save");
    presetDirtyIndicator = indicator.get();
    addComponent(indicator.release(), core.isSetupDirty());

    auto banks = std::make_unique<BankListBox>("bankListBox", *this);
    banks->setModel(bankModel.get());
    bankListBox = banks.get();
    addComponent(banks.release(), true);

    // The button's name is also the key that findButton searches for.
    const auto addButton =
        [this](const juce::String& buttonName, const juce::String& text, const juce::String& tip, bool drawable)
    {
        auto button = makeButton(buttonName, text, drawable);
        button->setTooltip(tip);
        button->addListener(this);
        auto* raw = button.get();
        addComponent(button.release(), true);
        return raw;
    };

    bankAddButton =
        addButton("bankAddButton", "+", "Create a new empty bank", (options & bankAddButtonIsDrawable) != 0);
    bankRemoveButton =
        addButton("bankRemoveButton", "-", "Delete the highlighted bank", (options & bankRemoveButtonIsDrawable) != 0);

    auto presets = std::make_unique<PresetListBox>("presetListBox", *this);
    presets->setModel(presetModel.get());
    presetListBox = presets.get();
    addComponent(presets.release(), true);

    presetLoadButton = addButton("presetLoadButton", "LOAD", "Load the highlighted preset", false);
    presetSaveButton = addButton("presetSaveButton", "SAVE", "Save the current state in the highlighted slot", false);
    // With fixed banks there is no ADD button, which is why layoutComponents and findButton test
    // presetAddButton for null.
    if (!hasFixedSizeBanks())
        presetAddButton =
            addButton("presetAddButton", "ADD", "Store the current state in a new preset at the end", false);
    presetClearButton = addButton("presetClearButton", "X", "Clear the content of the highlighted preset",
                                  (options & clearButtonIsDrawable) != 0);

    // Registered once the child components exist, because the notifications reach straight into
    // the list boxes.
    userPresets.addListener(this);
    bankModel->setClicksEnabled(true);
    presetModel->setClicksEnabled(true);

    // The rows must exist before restoreSelection can select one. During construction the
    // visibility hooks resolve to this class's own versions, so no bank is filtered out yet; an
    // override would take effect from the next rebuild.
    rebuildBankRows();
    restoreSelection();
}

PluginPresetManagerComponent::~PluginPresetManagerComponent()
{
    // Comes first, since it reads the selected row and the remembered presets, which need the list
    // box and its model intact.
    storeSelection();
    bankModel->setClicksEnabled(false);
    presetModel->setClicksEnabled(false);
    userPresets.removeListener(this);

    // The list boxes outlive their models (the container deletes them), so they must stop pointing at them first.
    presetListBox->setModel(nullptr);
    bankListBox->setModel(nullptr);
    presetModel.reset();
    bankModel.reset();
    onPresetSaved = nullptr;
    onPresetLoaded = nullptr;
}

// Hooks

bool PluginPresetManagerComponent::isBankVisible(int)
{
    return true;
}
// A disabled bank stays in the list and can be selected, but it cannot be dragged or renamed by a
// click, and activating it goes to disabledBankActivated.
bool PluginPresetManagerComponent::isBankEnabled(int)
{
    return true;
}
// Asked during a rebuild only, so a changed answer shows after the next one. Hiding makes rows and
// indices differ: with preset 1 hidden, row 1 is preset 2.
bool PluginPresetManagerComponent::isPresetVisible(int, int)
{
    return true;
}
// A disabled preset stays selectable, but loading, saving, clearing, renaming, flagging and
// dragging from this panel all stop here.
bool PluginPresetManagerComponent::isPresetEnabled(int, int)
{
    return true;
}
void PluginPresetManagerComponent::disabledBankActivated(int) {}
void PluginPresetManagerComponent::disabledPresetActivated(int, int) {}

void PluginPresetManagerComponent::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        layoutComponents();
}

// At 200 by 400 the bank list takes y 20 to 180, its two buttons 180 to 200, the preset list 203
// to 380 and the button strip the last 20 pixels.
void PluginPresetManagerComponent::layoutComponents()
{
    const int w = getWidth();
    const int h = getHeight();
    const int halfW = w / 2;
    const int halfH = h / 2;

    loadedPresetLabel->setBounds(0, 0, w - 10, 20);
    presetDirtyIndicator->setBounds(w - 10, 5, 10, 10);
    bankListBox->setBounds(0, 20, w, halfH - 40);
    bankAddButton->setBounds(0, halfH - 20, halfW, 20);
    bankRemoveButton->setBounds(halfW, halfH - 20, halfW, 20);
    presetListBox->setBounds(0, halfH + 3, w, h - halfH - 23);

    auto strip = juce::Rectangle<int>(0, presetListBox->getBottom(), w, 20);
    presetClearButton->setBounds(strip.removeFromRight(std::min(strip.getWidth(), 20)));
    // Shared out after the X button has taken its 20 pixels: of 200, 180 remain, which gives three
    // buttons 60 each. LOAD gets whatever is left, so it absorbs the rounding.
    const int part = strip.getWidth() / (presetAddButton != nullptr ? 3 : 2);
    if (presetAddButton != nullptr)
        presetAddButton->setBounds(strip.removeFromRight(std::min(strip.getWidth(), part)));
    presetSaveButton->setBounds(strip.removeFromRight(std::min(strip.getWidth(), part)));
    presetLoadButton->setBounds(strip);
}

// Rows

void PluginPresetManagerComponent::rebuildBankRows()
{
    visibleBanks.clearQuick();
    const int count = userPresets.getNumBanks();
    for (int b = 0; b < count; ++b)
        if (isBankVisible(b))
            visibleBanks.add(b);

    // Kept in a local because deselecting calls BankRows::selectionChanged, which sets currentBank
    // to -1. Clearing the selection first also makes selecting the same row again count as a
    // change, so the preset list follows.
    const int current = presetModel->currentBank;
    bankListBox->deselectAllRows();
    bankListBox->updateContent();

    if (const int row = bankRowOf(current); row >= 0)
        selectBankRow(row);
    else
        bankListBox->deselectAllRows();
    // Repeated here because the selection may not have changed, for instance when no bank was
    // selected before or after.
    rebuildPresetRows();
}

void PluginPresetManagerComponent::rebuildPresetRows()
{
    visiblePresets.clearQuick();
    const int bank = presetModel->currentBank;
    if (bank >= 0)
    {
        const int count = userPresets.getNumPresets(bank);
        for (int p = 0; p < count; ++p)
            if (isPresetVisible(bank, p))
                visiblePresets.add(p);
    }
    presetListBox->updateContent();

    // The range is checked because the memory can be shorter than the bank index, as it is after
    // databaseClosed has cleared it.
    const int remembered = (bank >= 0 && bank < rememberedPresets.size()) ? rememberedPresets[bank] : -1;
    if (const int row = remembered >= 0 ? presetRowOf(remembered) : -1; row >= 0)
    {
        selectPresetRow(row);
    }
    else
    {
        // Nothing is remembered, or the remembered preset is hidden. In the second case the memory
        // stays, so the preset is selected again once it is visible.
        presetListBox->deselectAllRows();
        if (presetListBox->getHeight() > 0)
            presetListBox->scrollToEnsureRowIsOnscreen(0);
    }
    // The number of rows can be the same for two banks while the names behind them differ.
    presetListBox->repaint();
}

// The arguments let the list scroll to the row and drop any other selection, so one bank at most
// is selected through here.
void PluginPresetManagerComponent::selectBankRow(int row)
{
    bankListBox->selectRow(row, false, true);
}

void PluginPresetManagerComponent::selectPresetRow(int row)
{
    presetListBox->selectRow(row, false, true);
}

int PluginPresetManagerComponent::selectedBankIndex() const
{
    const int row = bankListBox->getSelectedRow();
    return juce::isPositiveAndBelow(row, visibleBanks.size()) ? visibleBanks[row] : -1;
}

// Returns a database index, or -1 when no row is selected or the row lies past the visible
// presets.
int PluginPresetManagerComponent::selectedPresetIndex() const
{
    const int row = presetListBox->getSelectedRow();
    return juce::isPositiveAndBelow(row, visiblePresets.size()) ? visiblePresets[row] : -1;
}

void PluginPresetManagerComponent::storeSelection()
{
    juce::Array<juce::var> ids;
    // Presets are stored by id, not by position, so the memory still fits if presets are moved
    // before it is read back. The order of the ids does not matter, since each one leads to its
    // own bank.
    for (int b = rememberedPresets.size(); --b >= 0;)
        if (const int p = rememberedPresets[b]; p >= 0)
            ids.add(juce::var(userPresets.getPresetId(b, p)));
    core.transientProperties.set(presetsSelectedInBanksKey, ids);

    // Removing the key lets restoreSelection fall back to the setup's source preset or, failing
    // that, to the first row.
    if (const int row = bankListBox->getSelectedRow(); row >= 0)
        core.transientProperties.set(lastSelectedBankKey, row);
    else
        core.transientProperties.remove(lastSelectedBankKey);
}

void PluginPresetManagerComponent::restoreSelection()
{
    // One entry per bank, with -1 for "nothing remembered". They are filled before a bank is
    // selected, because that selection rebuilds the preset list from them.
    rememberedPresets.clearQuick();
    const int banks = userPresets.getNumBanks();
    rememberedPresets.insertMultiple(0, -1, banks);

    if (const auto* stored = core.transientProperties.getVarPointer(presetsSelectedInBanksKey))
        if (const auto* ids = stored->getArray())
            for (int i = ids->size(); --i >= 0;)
            {
                int b = -1;
                int p = -1;
                // An id that the database no longer finds is skipped, and its bank stays at -1.
                if (userPresets.findPresetPosition(static_cast<juce::int64>(ids->getReference(i)), b, p) && b >= 0)
                    setEntry(rememberedPresets, b, p);
            }

    auto* setup = core.getCurrentSetup();
    if (const auto* last = core.transientProperties.getVarPointer(lastSelectedBankKey))
    {
        // A stored value that is not a number counts as row 0; a number outside the range selects
        // nothing.
        const int row = last->isInt() || last->isInt64() || last->isDouble() ? static_cast<int>(*last) : 0;
        if (row >= 0 && row < banks)
            selectBankRow(row);
    }
    else if (setup != nullptr && setup->getSourcePresetId().isNotEmpty())
    {
        selectPresetById(setup->getSourcePresetId());
    }
    else
    {
        selectBankRow(0);
    }

    loadedPresetLabel->setText(setup != nullptr ? setup->getSourcePresetName() : juce::String(),
                               juce::dontSendNotification);
}

void PluginPresetManagerComponent::selectPresetById(const juce::String& presetIdText)
{
    if (presetIdText.isEmpty() || !userPresets.isOpen())
        return;

    int b = -1;
    int p = -1;
    // An unknown id leaves the current selection as it is.
    if (!userPresets.findPresetPosition(presetIdText.getLargeIntValue(), b, p))
        return;

    const int bankRow = bankRowOf(b);
    if (bankRow < 0)
    {
        bankListBox->deselectAllRows();
        return;
    }
    // The bank goes first: selecting it fills visiblePresets, which the search for the preset's
    // row depends on.
    selectBankRow(bankRow);
    if (const int presetRow = presetRowOf(p); presetRow >= 0)
    {
        selectPresetRow(presetRow);
    }
    else
    {
        // The preset is hidden, so no row is selected, but it is remembered for a rebuild that
        // shows it. The size check keeps set from appending an entry that belongs to no bank.
        presetListBox->deselectAllRows();
        if (b < rememberedPresets.size())
            rememberedPresets.set(b, p);
    }
}

void PluginPresetManagerComponent::setShowPresetFlags(bool show)
{
    showPresetFlags = show;
    // The rebuild ends in a repaint of the preset list, which shows or hides the stars.
    rebuildBankRows();
}

// Pulls the memory back into the bank's range: with 7 remembered and five presets left it becomes
// 4, and in an empty bank -1.
void PluginPresetManagerComponent::limitRemembered(int bankIndex)
{
    if (juce::isPositiveAndBelow(bankIndex, rememberedPresets.size()))
        rememberedPresets.set(bankIndex,
                              juce::jlimit(-1, userPresets.getNumPresets(bankIndex) - 1, rememberedPresets[bankIndex]));
}

// Database notifications

void PluginPresetManagerComponent::databaseOpened(PresetManager*)
{
    rebuildBankRows();
    restoreSelection();
    bankListBox->repaint();
    presetListBox->repaint();
}

void PluginPresetManagerComponent::databaseClosed(PresetManager*)
{
    // Runs before the clearing, because it collects the ids from rememberedPresets.
    storeSelection();
    rememberedPresets.clearQuick();
    rebuildBankRows();
    bankListBox->repaint();
    presetListBox->repaint();
}

void PluginPresetManagerComponent::bankInserted(PresetManager*, int bank)
{
    // Keeps one entry per bank in step with the database: a bank inserted at 1 moves the memory of
    // the old bank 1 to entry 2. It must precede the rebuild, which reads the entry of the current
    // bank.
    rememberedPresets.insert(bank, -1);
    rebuildBankRows();
    bankListBox->repaint();
    if (const int row = bankRowOf(bank); row >= 0)
        selectBankRow(row);
    if (bank == presetModel->currentBank)
        rebuildPresetRows();
}

void PluginPresetManagerComponent::bankDeleted(PresetManager*, int bank)
{
    // Removed before the rebuild, so that the bank that moves up into this index brings its own
    // remembered preset. After deleting the current bank 2, the selection falls on the new bank 2
    // if there is one.
    if (juce::isPositiveAndBelow(bank, rememberedPresets.size()))
        rememberedPresets.remove(bank);
    rebuildBankRows();
    bankListBox->repaint();
    if (bank == presetModel->currentBank)
        rebuildPresetRows();
}

void PluginPresetManagerComponent::bankRenamed(PresetManager*, int bank)
{
    if (const int row = bankRowOf(bank); row >= 0)
        bankListBox->repaintRow(row);
    if (bank == presetModel->currentBank)
    {
        rebuildBankRows();
        presetListBox->repaint();
    }
}

void PluginPresetManagerComponent::bankMoved(PresetManager*, int from, int to)
{
    // Read before the rebuild, which can change currentBank. A current bank moved from 0 to 2 is
    // then selected again at its new place.
    const bool wasCurrent = from == presetModel->currentBank;
    if (from != to && juce::isPositiveAndBelow(from, rememberedPresets.size()))
        rememberedPresets.move(from, std::min(to, rememberedPresets.size() - 1));
    rebuildBankRows();
    bankListBox->repaint();
    if (wasCurrent)
        if (const int row = bankRowOf(to); row >= 0)
            selectBankRow(row);
}

void PluginPresetManagerComponent::presetInserted(PresetManager*, int bank, int preset)
{
    if (bank != presetModel->currentBank)
        return;
    // Remembering the new preset is what selects it, since the rebuild below picks the remembered
    // one.
    if (juce::isPositiveAndBelow(bank, rememberedPresets.size()))
        rememberedPresets.set(bank, juce::jlimit(-1, userPresets.getNumPresets(bank) - 1, preset));
    rebuildPresetRows();
}

void PluginPresetManagerComponent::presetDeleted(PresetManager*, int bank, int)
{
    if (bank != presetModel->currentBank)
        return;
    // The index stays, so the next preset moves into the selection; deleting the last of five
    // turns a remembered 4 into 3.
    limitRemembered(bank);
    rebuildPresetRows();
}

void PluginPresetManagerComponent::presetChanged(PresetManager*, int bank, int preset)
{
    if (bank == presetModel->currentBank)
        if (const int row = presetRowOf(preset); row >= 0)
            presetListBox->repaintRow(row);
}

void PluginPresetManagerComponent::presetMoved(PresetManager*, int bank, int from, int to)
{
    if (bank != presetModel->currentBank)
        return;
    // The memory follows the moved preset: remembered at 2 and moved to 5, it is selected at 5
    // after the rebuild.
    if (juce::isPositiveAndBelow(bank, rememberedPresets.size()) && rememberedPresets[bank] == from)
        rememberedPresets.set(bank, to);
    rebuildPresetRows();
}

// Buttons

juce::Button* PluginPresetManagerComponent::findButton(const juce::String& name) const
{
    for (auto* button :
         {bankAddButton, bankRemoveButton, presetLoadButton, presetSaveButton, presetAddButton, presetClearButton})
        if (button != nullptr && button->getName() == name)
            return button;
    return nullptr;
}

void PluginPresetManagerComponent::buttonClicked(juce::Button* button)
{
    // The bank buttons and ADD are handled first, as they need no selected preset.
    const int bank = presetModel->currentBank;

    if (button == bankAddButton)
    {
        createBank(-1);
        return;
    }
    if (button == bankRemoveButton)
    {
        if (const int selected = selectedBankIndex(); selected >= 0)
            deleteBank(selected, true);
        return;
    }
    if (button == presetAddButton)
    {
        // The count is the index just after the last preset, so the new one goes to the end.
        if (bank >= 0)
            addPreset(bank, userPresets.getNumPresets(bank));
        return;
    }

    // From here on an enabled preset must be selected. An empty slot passes as well, which lets
    // SAVE fill it.
    const int preset = selectedPresetIndex();
    if (bank < 0 || preset < 0 || !isPresetEnabled(bank, preset))
        return;
    if (button == presetSaveButton)
        savePreset(bank, preset);
    else if (button == presetLoadButton)
        loadPreset(bank, preset);
    else if (button == presetClearButton)
        clearOrDeletePreset(bank, preset, true);
}

int PluginPresetManagerComponent::bankAtRow(int row) const
{
    return juce::isPositiveAndBelow(row, visibleBanks.size()) ? visibleBanks[row] : -1;
}

// Also gives -1 while no bank is current, so a result of 0 or more means that the current bank can
// be used with it.
int PluginPresetManagerComponent::presetAtRow(int row) const
{
    return presetModel->currentBank >= 0 && juce::isPositiveAndBelow(row, visiblePresets.size()) ? visiblePresets[row]
                                                                                                 : -1;
}

// An unknown model gets noRows, so callers always have an object to call and need no null test.
PluginPresetManagerComponent::ListRows& PluginPresetManagerComponent::rowsOf(juce::ListBoxModel* proxy)
{
    if (proxy == bankModel.get())
        return *bankRows;
    if (proxy == presetModel.get())
        return *presetRows;
    return *noRows;
}

// List model delegate

int PluginPresetManagerComponent::getNumRows(juce::ListBoxModel* proxy)
{
    return rowsOf(proxy).count();
}

void PluginPresetManagerComponent::paintListBoxItem(juce::ListBoxModel* proxy, int row, juce::Graphics& g, int width,
                                                    int height, bool selected)
{
    rowsOf(proxy).paint(g, row, width, height, selected);
}

void PluginPresetManagerComponent::selectedRowsChanged(juce::ListBoxModel* proxy, int lastRowSelected)
{
    rowsOf(proxy).selectionChanged(lastRowSelected);
}

void PluginPresetManagerComponent::backgroundClicked(juce::ListBoxModel* proxy, const juce::MouseEvent& e)
{
    // A click with Ctrl counts like the right button; a plain left click on the background does
    // nothing.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        rowsOf(proxy).backgroundClicked();
}

void PluginPresetManagerComponent::listBoxItemClicked(juce::ListBoxModel* proxy, int row, const juce::MouseEvent& e)
{
    rowsOf(proxy).clicked(row, e);
}

void PluginPresetManagerComponent::listBoxItemClickedAgain(juce::ListBoxModel* proxy, int row)
{
    rowsOf(proxy).clickedAgain(row);
}

void PluginPresetManagerComponent::listBoxItemDoubleClicked(juce::ListBoxModel* proxy, int row,
                                                            const juce::MouseEvent& e)
{
    rowsOf(proxy).activated(row, &e);
}

void PluginPresetManagerComponent::returnKeyPressed(juce::ListBoxModel* proxy, int row)
{
    rowsOf(proxy).activated(row, nullptr);
}

void PluginPresetManagerComponent::deleteKeyPressed(juce::ListBoxModel* proxy, int row)
{
    rowsOf(proxy).deletePressed(row);
}

juce::var PluginPresetManagerComponent::getDragSourceDescription(juce::ListBoxModel* proxy,
                                                                 const juce::SparseSet<int>& rows)
{
    // The lists are used with a single selection, so the first row stands for the drag. No rows
    // give an empty var, which means no drag.
    return rows.isEmpty() ? juce::var() : rowsOf(proxy).dragDescription(rows[0]);
}

// Row painters

void PluginPresetManagerComponent::paintBankRow(juce::Graphics& g, int bankIndex, int width, int height, bool selected,
                                                bool, int)
{
    // The colour id of a selected row must lie exactly 0x20 above the plain one, for all three row
    // colours.
    const int shift = selected ? 0x20 : 0;
    g.setColour(bankListBox->findColour(rowBackgroundColourId + shift, true));
    g.fillRect(0, 0, width, height);
    g.setColour(bankListBox->findColour(rowNumberColourId + shift, true));
    // Numbers count from 1 and follow the database, so a hidden bank leaves a gap: banks 0 and 2
    // show as "1." and "3.".
    g.drawText(juce::String(bankIndex + 1) + ".", 0, 0, 30, height, juce::Justification::centredRight, false);
    g.setColour(bankListBox->findColour(rowNameColourId + shift, true));
    g.drawText(userPresets.getBankName(bankIndex), 35, 0, width - 35, height, juce::Justification::centredLeft, false);
}

void PluginPresetManagerComponent::paintPresetRow(juce::Graphics& g, int bankIndex, int presetIndex, int width,
                                                  int height, bool selected, bool)
{
    const bool empty = userPresets.isPresetEmpty(bankIndex, presetIndex);
    const auto text = empty ? juce::String("<empty>") : userPresets.getPresetName(bankIndex, presetIndex);
    const float alpha = empty ? 0.5f : 1.0f;
    const int shift = selected ? 0x20 : 0;

    g.setColour(presetListBox->findColour(rowBackgroundColourId + shift, true));
    g.fillRect(0, 0, width, height);
    g.setColour(presetListBox->findColour(rowNumberColourId + shift, true).withMultipliedAlpha(alpha));
    g.drawText(juce::String(presetIndex + 1) + ".", 0, 0, 30, height, juce::Justification::centredRight, false);
    g.setColour(presetListBox->findColour(rowNameColourId + shift, true).withMultipliedAlpha(alpha));
    // With stars on, the name gives up 20 pixels: in a row 200 wide it ends at 180, and the star
    // covers about 184 to 196.
    g.drawText(text, 35, 0, width - (showPresetFlags ? 55 : 35), height, juce::Justification::centredLeft, false);

    if (showPresetFlags && !empty)
    {
        juce::Path star;
        // Built around the origin with an outer radius of 6, then moved to 10 pixels from the
        // right edge and half the row height.
        star.addStar({0.0f, 0.0f}, 5, 3.0f, 6.0f, 0.0f);
        const bool on = (userPresets.getPresetFlag(bankIndex, presetIndex) & 1) != 0;
        // Looked up on the panel itself, unlike the row colours, so a flag colour set on the list
        // box has no effect.
        g.setColour(findColour(on ? flagOnColourId : flagOffColourId, false));
        g.fillPath(star, juce::AffineTransform::translation(static_cast<float>(width - 10),
                                                            static_cast<float>(height) / 2.0f));
    }
}

// The centre has to match the one in paintPresetRow. In a row of 200 by 20 it is (190, 10): a
// press at (183, 10) is 7 away and hits, one at (182, 10) is 8 away and misses. The area reaches
// slightly beyond the star's tips.
bool PluginPresetManagerComponent::isOverPresetFlag(juce::Point<int> position, int rowWidth, int rowHeight)
{
    const auto centre = juce::Point<float>(static_cast<float>(rowWidth - 10), static_cast<float>(rowHeight) / 2.0f);
    return static_cast<int>(position.toFloat().getDistanceFrom(centre)) < 8;
}

} // namespace qx
