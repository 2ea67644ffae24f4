/*
 * Turns drags of rows and files over the two lists into moves and insertions in the user preset
 * database. Both lists work in the same steps: the mouse position becomes a marked row, the
 * panel's array of visible indices turns that row into a database index, and the drop hands the
 * index to PresetManager. The mark is what gets painted and also what the drop reads, so a drop
 * first updates it and finally sets it back to -1. Dialogs can open while files are handled, and
 * the list may be gone when they close, so the file code checks for that before it touches a
 * member again.
 */
#include "editor/presets/PresetListBoxes.h"

#include "core/presets/PresetManager.h"
#include "core/util/ForeignXml.h"
#include "core/util/UserDialogs.h"
#include "editor/presets/PluginPresetManagerComponent.h"

namespace qx
{

namespace
{

// The row before which dropped items go: 0 above the list, the row count below the last row, -1 on no row.
// With clampToRows a position on no row counts as row 0, one beyond the last row as the last row.
int insertionRowAt(const juce::ListBox& list, int x, int y, bool clampToRows)
{
    const int rows = list.getModel() != nullptr ? list.getModel()->getNumRows() : 0;
    // An empty list gives 0, not -1, so that something can still be dropped into it.
    if (y < 0 || rows == 0)
        return 0;
    // The position is relative to the list component and so takes scrolling into account. This
    // test has to come before the row lookup, which finds no row below the last one.
    const auto last = list.getRowPosition(rows - 1, true);
    if (last.getBottom() <= y)
        return rows;
    int row = list.getRowContainingPosition(x, y);
    if (row < 0 || row >= rows)
    {
        if (!clampToRows)
            return -1;
        row = row >= rows ? rows - 1 : 0;
    }
    const auto bounds = list.getRowPosition(row, true);
    // The middle of the row decides. For row 1 at y 20 with height 20 the middle is 30: y 30 still
    // gives 1, before the row, and y 31 gives 2, after it.
    return bounds.getY() + bounds.getHeight() / 2 < y ? row + 1 : row;
}

juce::String extensionOf(const juce::String& fileName)
{
    const int dot = fileName.lastIndexOfChar('.');
    // The dot is kept, so the result compares with ".tbk". A name without a dot gives an empty
    // string, which matches neither accepted type.
    return dot >= 0 ? fileName.substring(dot) : juce::String();
}

bool allEndWith(const juce::StringArray& files, const juce::String& ending)
{
    // An empty array gives true, so callers test for that themselves.
    for (const auto& file : files)
        if (!file.endsWithIgnoreCase(ending))
            return false;
    return true;
}

void paintInsertionLine(juce::Graphics& g, const juce::ListBox& list, int row, juce::Colour colour)
{
    const int rows = list.getModel() != nullptr ? list.getModel()->getNumRows() : 0;
    // No row exists at the row count, so the line after the last row is taken from that row's
    // bottom edge.
    const int y = row >= rows && rows > 0 ? list.getRowPosition(rows - 1, true).getBottom()
                                          : list.getRowPosition(row, true).getY();
    g.setColour(colour);
    // Three pixels centred on the row boundary: for y 40 they cover 39 to 41.
    g.fillRect(0, y - 1, list.getWidth(), 3);
}

} // namespace

// Bank list

BankListBox::BankListBox(const juce::String& name, PluginPresetManagerComponent& panel)
    : juce::ListBox(name, nullptr)
    , owner(&panel)
    , userPresets(&panel.getUserPresets())
{
}

bool BankListBox::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;
    // The first file sets the type and the others must share it, so banks and presets cannot be
    // mixed in one drop. filesDropped relies on this and looks only at the first file.
    const auto extension = extensionOf(juce::File(files[0]).getFileName());
    if (!extension.equalsIgnoreCase(".tbk") && !extension.equalsIgnoreCase(".tpr"))
        return false;
    return allEndWith(files, extension);
}

void BankListBox::fileDragMove(const juce::StringArray&, int x, int y)
{
    updateDropIndicator(x, y);
}
void BankListBox::fileDragExit(const juce::StringArray&)
{
    clearDropIndicator();
}
void BankListBox::itemDragMove(const SourceDetails& details)
{
    updateDropIndicator(details.localPosition.x, details.localPosition.y);
}
void BankListBox::itemDragExit(const SourceDetails&)
{
    clearDropIndicator();
}

bool BankListBox::isInterestedInDragSource(const SourceDetails& details)
{
    // Accepts only rows of this list. A preset row dragged here would otherwise be read as a bank
    // row, since both descriptions are plain ints.
    return details.sourceComponent.get() == this;
}

void BankListBox::updateDropIndicator(int x, int y)
{
    // Mouse moves arrive far more often than the row changes, so repaint only on a change. Without
    // clamping, a position on no row gives -1 and a drop there does nothing.
    if (const int row = insertionRowAt(*this, x, y, false); row != dropInsertionRow)
    {
        dropInsertionRow = row;
        repaint();
    }
}

void BankListBox::clearDropIndicator()
{
    if (dropInsertionRow != -1)
    {
        dropInsertionRow = -1;
        repaint();
    }
}

int BankListBox::insertionBankIndex() const
{
    const auto& banks = owner->getVisibleBanks();
    if (dropInsertionRow < 0)
        return -1;
    if (dropInsertionRow < banks.size())
        return banks[dropInsertionRow];
    // Below the last row means after all banks in the database, including hidden ones. An empty
    // list also ends here, with its mark at 0.
    return userPresets->getNumBanks();
}

void BankListBox::itemDropped(const SourceDetails& details)
{
    updateDropIndicator(details.localPosition.x, details.localPosition.y);
    const auto& banks = owner->getVisibleBanks();
    // The description holds the row where the drag began. It becomes a bank index through the
    // visible banks, and an outdated or foreign value fails the range check and gives -1.
    const int row = details.description.isInt() ? static_cast<int>(details.description) : -1;
    const int from = juce::isPositiveAndBelow(row, banks.size()) ? banks[row] : -1;
    const int target = insertionBankIndex();
    if (from >= 0 && target >= 0)
    {
        // The target counts the banks with the dragged one still in place. Moving down, its
        // removal shifts the target up by one: bank 1 dropped before bank 3 goes to 2. Moving up
        // needs no correction.
        const int to = from < target ? target - 1 : target;
        if (to >= 0)
            userPresets->moveBank(from, to, true);
    }
    clearDropIndicator();
}

void BankListBox::filesDropped(const juce::StringArray& files, int x, int y)
{
    updateDropIndicator(x, y);
    int target = insertionBankIndex();
    // An alert below may run the message loop, during which the editor can close and delete this
    // list. The pointer then turns null.
    juce::Component::SafePointer<BankListBox> alive(this);
    auto* alertParent = owner->alertParent;
    auto& dialogs = UserDialogs::get();
    const auto extension = files.isEmpty() ? juce::String() : juce::File(files[0]).getFileExtension().substring(1);

    if (target >= 0 && extension.equalsIgnoreCase("tbk"))
    {
        for (const auto& path : files)
        {
            const juce::File file(path);
            auto xml = readForeignXmlFile(file).element;
            // The target advances only after a successful insertion, so the banks keep the order
            // of the files without gaps: two files dropped at 2 become banks 2 and 3. An
            // unreadable file stops at the null test and is never passed on.
            if (xml != nullptr && userPresets->insertBankFromXml(target, std::move(xml), {}, true))
                ++target;
            else
                dialogs.showAlert(UserDialogs::Icon::none, "Invalid bank",
                                  file.getFileName() + " does not contain a valid bank for this product", "OK",
                                  alertParent);
            if (alive == nullptr)
                return;
        }
    }
    else if (target >= 0 && extension.equalsIgnoreCase("tpr"))
    {
        const int perBank = userPresets->getPresetsPerBank();
        // With fixed slots, no more files are tried than the bank can hold: of 10 files for 8
        // slots, the first 8.
        const int count = perBank > 0 ? std::min(files.size(), perBank) : files.size();
        // Without the new bank the presets would go into the bank that stands at that place.
        if (!userPresets->insertBank(target, "New bank", {}, true))
        {
            dialogs.showAlert(UserDialogs::Icon::none, "New bank", "The bank could not be created", "OK", alertParent);
        }
        else
        {
            int stored = 0;
            for (int i = 0; i < count; ++i)
            {
                const juce::File file(files[i]);
                auto xml = readForeignXmlFile(file).element;
                // The first argument is true when banks can grow and false when they have fixed
                // slots, where the preset goes into an existing slot. As stored counts successes
                // only, a skipped file leaves no hole.
                if (xml != nullptr && userPresets->storePresetFromXml(perBank <= 0, target, stored, std::move(xml),
                                                                      file.getFileNameWithoutExtension(), true))
                {
                    ++stored;
                    continue;
                }
                UserDialogs::Question question;
                question.icon = UserDialogs::Icon::none;
                question.title = "Invalid preset";
                question.message = file.getFullPathName().quoted() +
                                   "\ndoes not contain a valid preset for this product and will be skipped";
                question.buttons = {"Continue with next file", "Abort"};
                question.associatedComponent = alertParent;
                // The answer is the index of the button, so everything except 0, "Continue with
                // next file", ends the import. The new bank and the presets stored so far remain.
                const bool abort = dialogs.ask(question) != 0;
                if (alive == nullptr)
                    return;
                if (abort)
                    break;
            }
        }
    }
    // Both branches can get here after an alert, so the list is checked once more before its mark
    // is cleared.
    if (alive != nullptr)
        clearDropIndicator();
}

void BankListBox::paintOverChildren(juce::Graphics& g)
{
    juce::ListBox::paintOverChildren(g);
    if (dropInsertionRow >= 0)
        paintInsertionLine(g, *this, dropInsertionRow,
                           findColour(PluginPresetManagerComponent::dropIndicatorColourId, true));
}

// Preset list

PresetListBox::PresetListBox(const juce::String& name, PluginPresetManagerComponent& panel)
    : juce::ListBox(name, nullptr)
    , owner(&panel)
    , userPresets(&panel.getUserPresets())
    , fixedSizeBanks(panel.getUserPresets().getPresetsPerBank() > 0)
{
}

bool PresetListBox::isInterestedInFileDrag(const juce::StringArray& files)
{
    // With fixed slots a drop replaces the one slot under the mouse, so several files would have
    // no clear destination.
    if (files.isEmpty() || (fixedSizeBanks && files.size() > 1))
        return false;
    return allEndWith(files, ".tpr");
}

bool PresetListBox::isReplaceMode() const
{
    // The lookup takes a non-const component, hence the cast. Nothing is changed through it.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(const_cast<PresetListBox*>(this));
    const bool rowDrag = container != nullptr && container->isDragAndDropActive();
    // Even with fixed slots, a row being dragged is inserted between others, because reordering
    // overwrites nothing. Files replace a slot only when no drag inside the window is active.
    return !rowDrag && fixedSizeBanks;
}

int PresetListBox::findDropTarget(int x, int y) const
{
    const int rows = getModel() != nullptr ? getModel()->getNumRows() : 0;
    if (isReplaceMode())
    {
        const int row = getRowContainingPosition(x, y);
        // Replacing needs a real slot, so empty space gives -1 here, whereas insertion mode below
        // clamps to the nearest end.
        return juce::isPositiveAndBelow(row, rows) ? row : -1;
    }
    return insertionRowAt(*this, x, y, true);
}

void PresetListBox::setDropTarget(int target)
{
    if (target != dropTarget)
    {
        dropTarget = target;
        repaint();
    }
}

void PresetListBox::fileDragMove(const juce::StringArray&, int x, int y)
{
    const int bank = owner->getCurrentBank();
    // No mark appears while no bank is shown or the bank is disabled.
    setDropTarget(bank >= 0 && owner->isBankEnabled(bank) ? findDropTarget(x, y) : -1);
}

void PresetListBox::fileDragExit(const juce::StringArray&)
{
    setDropTarget(-1);
}
void PresetListBox::itemDragMove(const SourceDetails& details)
{
    setDropTarget(findDropTarget(details.localPosition.x, details.localPosition.y));
}
void PresetListBox::itemDragExit(const SourceDetails&)
{
    setDropTarget(-1);
}

bool PresetListBox::isInterestedInDragSource(const SourceDetails& details)
{
    return details.sourceComponent.get() == this;
}

int PresetListBox::targetPresetIndex() const
{
    const auto& presets = owner->getVisiblePresets();
    if (dropTarget < 0)
        return -1;
    if (dropTarget < presets.size())
        return presets[dropTarget];
    // Below the last row means just after the last visible preset, not at the end of the bank:
    // with presets {0, 1, 4} shown, the result is 5. Only when none is shown does the bank's
    // preset count serve.
    return presets.isEmpty() ? userPresets->getNumPresets(owner->getCurrentBank()) : presets.getLast() + 1;
}

void PresetListBox::itemDropped(const SourceDetails& details)
{
    const auto& presets = owner->getVisiblePresets();
    const int row = details.description.isInt() ? static_cast<int>(details.description) : -1;
    const int from = juce::isPositiveAndBelow(row, presets.size()) ? presets[row] : -1;
    const int bank = owner->getCurrentBank();
    setDropTarget(findDropTarget(details.localPosition.x, details.localPosition.y));
    const int target = targetPresetIndex();
    // As with banks, the removal of the dragged preset shifts later places: preset 1 dropped
    // before preset 4 goes to 3.
    if (bank >= 0 && dropTarget >= 0 && from >= 0 && target >= 0)
        userPresets->movePreset(bank, from, from < target ? target - 1 : target, true);
    setDropTarget(-1);
}

void PresetListBox::filesDropped(const juce::StringArray& files, int x, int y)
{
    setDropTarget(findDropTarget(x, y));
    const int bank = owner->getCurrentBank();
    int slot = targetPresetIndex();
    juce::Component::SafePointer<PresetListBox> alive(this);
    auto& dialogs = UserDialogs::get();
    auto* alertParent = owner->alertParent;

    const auto invalid = [&](const juce::File& file)
    {
        dialogs.showAlert(UserDialogs::Icon::none, "Invalid preset",
                          file.getFileName() + " does not contain a valid preset for this product", "OK", alertParent);
    };

    // The slot may be one past the last preset when inserting, so isPresetEnabled is asked about a
    // place that holds nothing yet.
    if (bank >= 0 && slot >= 0 && owner->isPresetEnabled(bank, slot))
    {
        if (fixedSizeBanks)
        {
            if (files.size() == 1)
            {
                bool go = true;
                // Only an occupied slot needs the question. An empty one is filled at once.
                if (!userPresets->isPresetEmpty(bank, slot))
                {
                    UserDialogs::Question question;
                    question.icon = UserDialogs::Icon::none;
                    question.title = "Overwrite preset";
                    question.message = "The preset will be overwritten. Continue?";
                    question.buttons = {"Yes", "No"};
                    question.associatedComponent = owner;
                    go = dialogs.ask(question) == 0;
                }
                // Must come before userPresets is used, since the question may have outlived this
                // list.
                if (alive == nullptr)
                    return;
                if (go)
                {
                    const juce::File file(files[0]);
                    auto xml = readForeignXmlFile(file).element;
                    // False stores into the existing slot instead of inserting. An unreadable file
                    // and a preset that the manager refuses lead to the same alert.
                    if (xml == nullptr || !userPresets->storePresetFromXml(false, bank, slot, std::move(xml),
                                                                           file.getFileNameWithoutExtension(), true))
                        invalid(file);
                }
            }
        }
        else
        {
            for (const auto& path : files)
            {
                const juce::File file(path);
                auto xml = readForeignXmlFile(file).element;
                // Inserts, so presets from this slot on move down. The slot advances only on
                // success: of three files dropped at 2 with the second invalid, the others become
                // presets 2 and 3.
                if (xml != nullptr && userPresets->storePresetFromXml(true, bank, slot, std::move(xml),
                                                                      file.getFileNameWithoutExtension(), true))
                    ++slot;
                else
                    invalid(file);
                if (alive == nullptr)
                    return;
            }
        }
    }
    if (alive != nullptr)
        setDropTarget(-1);
}

void PresetListBox::paintOverChildren(juce::Graphics& g)
{
    juce::ListBox::paintOverChildren(g);
    if (dropTarget < 0)
        return;
    const auto colour = findColour(PluginPresetManagerComponent::dropIndicatorColourId, true);
    // The mark shows what a drop would do: a frame around the slot to be replaced, or a line where
    // the preset would be inserted.
    if (isReplaceMode())
    {
        g.setColour(colour);
        g.drawRect(getRowPosition(dropTarget, true), 1);
    }
    else
    {
        paintInsertionLine(g, *this, dropTarget, colour);
    }
}

} // namespace qx
