#include "editor/scribbles/QorsScribbleComponent.h"

#include "core/util/ComponentHelpers.h"
#include "core/util/UserDialogs.h"
#include "editor/QorsEditor.h"
#include "product/QorsSetup.h"
#include "ui/box/Box.h"
#include "ui/looks/QorsLookAndFeels.h"

#include <cmath>

namespace
{

constexpr float fontToTapeHeight = 0.75f;
constexpr int resizerSize = 16;
constexpr juce::Point<int> duplicateOffset{5, 5};
const juce::String textEditorName = "scribbleText";

// Far beyond any panel, yet far enough inside the range of int that the note's bounds, and what the window system
// adds to them, cannot overflow: a preset from elsewhere may put a note anywhere. The stored position is kept.
constexpr int farthestCentre = 1 << 24;

juce::Point<int> drawnCentreOf(juce::Point<int> stored)
{
    return {juce::jlimit(-farthestCentre, farthestCentre, stored.x),
            juce::jlimit(-farthestCentre, farthestCentre, stored.y)};
}

bool isMenuRelease(const juce::ModifierKeys& mods)
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}

} // namespace

QorsScribbleComponent::QorsScribbleComponent(int scribbleId, QorsEditor* owner)
    : juce::Component("scribble" + juce::String(scribbleId))
    , id(scribbleId)
    , editor(owner)
    , core(*owner->getQorsCore())
{
    auto& box = editor->getScribbleBox();
    tapeStart = box.getImage("tape_start");
    tapeMid = box.getImage("tape_mid");
    tapeEnd = box.getImage("tape_end");
    naturalBounds = {0, 0, 0, tapeStart.getHeight()};
    font = box.getFont("Marker Felt Thin", fontToTapeHeight * tapeStart.getFloatHeight());

    setOpaque(false);

    resizer = std::make_unique<juce::Component>("resizer");
    resizer->setBounds(0, 0, resizerSize, resizerSize);
    resizer->setInterceptsMouseClicks(true, false);
    resizer->setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
    resizer->addMouseListener(this, false);
    addAndMakeVisible(*resizer);

    core.addListener(this);
}

QorsScribbleComponent::~QorsScribbleComponent()
{
    core.removeListener(this);
    resizer->removeMouseListener(this);
    textDialog.reset();
    resizer.reset();
}

const ScribbleData* QorsScribbleComponent::findRecord(QorsCore& from) const
{
    auto* setup = dynamic_cast<QorsSetup*>(from.getCurrentSetup());
    return setup != nullptr ? setup->getScribble(id) : nullptr;
}

float QorsScribbleComponent::heightOfSizeItem(int item)
{
    return minHeight + static_cast<float>(item - tinyItem) * 0.25f * 25.0f;
}

//==============================================================================
void QorsScribbleComponent::refresh()
{
    const auto* record = findRecord(core);
    if (record == nullptr)
        return;

    // The string is measured only when the text changes.
    if (!textShownOnce || record->text != text)
    {
        textShownOnce = true;
        text = record->text;
        // A text from a file may be of any length, and the toolkit cannot draw a note millions of points wide: a
        // text longer than the dialog lets one type is shown cut to that length, ending in an ellipsis.
        drawnText = text.length() > maxTextLength ? text.substring(0, maxTextLength - 3) + "..." : text;
        naturalBounds.setWidth(tapeStart.getWidth() + font.getStringWidth(drawnText) + tapeEnd.getWidth());
    }

    // Only the drawing is limited; the stored height stays as it is.
    const float drawnHeight =
        std::isnan(record->height) ? minHeight : juce::jlimit(minHeight, maxHeight, record->height);
    const float naturalHeight = tapeStart.getFloatHeight();
    const float scale = naturalHeight > 0.0f ? drawnHeight / naturalHeight : 0.0f;
    const float scaledWidth = static_cast<float>(naturalBounds.getWidth()) * scale;
    const float scaledHeight = static_cast<float>(naturalBounds.getHeight()) * scale;
    const int boundsWidth = static_cast<int>(std::ceil(scaledWidth));
    const int boundsHeight = static_cast<int>(std::ceil(scaledHeight));

    // The stored position is the note's centre.
    const auto centre = drawnCentreOf(record->position);
    setBounds(centre.x - boundsWidth / 2, centre.y - boundsHeight / 2, boundsWidth, boundsHeight);
    transform = naturalBounds.isEmpty()
                    ? juce::AffineTransform()
                    : juce::RectanglePlacement(juce::RectanglePlacement::centred)
                          .getTransformToFit(naturalBounds.toFloat(), {0.0f, 0.0f, scaledWidth, scaledHeight});
    repaint();
}

void QorsScribbleComponent::paint(juce::Graphics& g)
{
    g.addTransform(transform);
    tapeStart.drawAt(g, 0, 0);

    // The middle is laid in unstretched pieces from the image's left part, each overlapping the one before by a
    // point, so that no seam shows; the run is the text's width plus two.
    const int tapeHeight = naturalBounds.getHeight();
    const int step = tapeMid.getWidth() - 1;
    int x = tapeStart.getWidth() - 1;
    int remaining = std::max(0, std::max(0, naturalBounds.getWidth() - x) - tapeEnd.getWidth() + 1);
    if (step > 0)
    {
        while (remaining > 0)
        {
            const int piece = std::min(remaining, step);
            tapeMid.draw(g, {x, 0, piece + 1, tapeHeight}, {0, 0, piece + 1, tapeHeight});
            x += piece;
            remaining -= piece;
        }
        tapeEnd.drawAt(g, x - 1, 0);
    }
    else
    {
        tapeEnd.drawAt(g, naturalBounds.getWidth() - tapeEnd.getWidth(), 0);
    }

    g.setColour(juce::Colour(0xff000000).withAlpha(0.8f));
    g.setFont(font);
    g.drawText(drawnText, naturalBounds, juce::Justification::centred, true);
}

void QorsScribbleComponent::resized()
{
    resizer->setTopLeftPosition(getWidth() - resizer->getWidth(), getHeight() - resizer->getHeight());
}

//==============================================================================
bool QorsScribbleComponent::isOwnEvent(const juce::MouseEvent& e) const
{
    return e.eventComponent == this || e.eventComponent == resizer.get();
}

void QorsScribbleComponent::mouseDown(const juce::MouseEvent& e)
{
    if (!isOwnEvent(e))
        return;
    dragStartBounds = getBounds();
    dragArea = editor->getContentArea();
}

void QorsScribbleComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (!isOwnEvent(e) || !qx::isPlainLeftClick(e.mods))
        return;
    if (e.eventComponent == resizer.get())
        resizeBy(e.getOffsetFromDragStart());
    else
        moveTo(e.getOffsetFromDragStart());
}

void QorsScribbleComponent::mouseUp(const juce::MouseEvent& e)
{
    if (isMenuRelease(e.mods))
        showContextMenu();
}

void QorsScribbleComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (qx::isPlainLeftClick(e.mods))
        showTextDialog();
}

void QorsScribbleComponent::moveTo(juce::Point<int> dragOffset)
{
    // The note stays inside the area; one larger than the area sits on the area's centre.
    const auto moved = dragStartBounds + dragOffset;
    const auto constrain = [](int start, int length, int areaStart, int areaLength)
    {
        const int placed = juce::jlimit(areaStart, areaStart + std::max(0, areaLength - length), start);
        return placed + std::min(length, areaLength) / 2;
    };
    const juce::Point<int> centre{
        constrain(moved.getX(), moved.getWidth(), dragArea.getX(), dragArea.getWidth()),
        constrain(moved.getY(), moved.getHeight(), dragArea.getY(), dragArea.getHeight()),
    };
    core.setScribblePosition(id, centre, true);
}

void QorsScribbleComponent::resizeBy(juce::Point<int> dragOffset)
{
    if (naturalBounds.isEmpty())
        return;
    // The note grows about its centre, so the corner follows the pointer.
    const int width = std::max(0, dragStartBounds.getWidth() + 2 * dragOffset.x);
    const int height = std::max(0, dragStartBounds.getHeight() + 2 * dragOffset.y);
    const float factor = std::max(static_cast<float>(width) / static_cast<float>(naturalBounds.getWidth()),
                                  static_cast<float>(height) / static_cast<float>(naturalBounds.getHeight()));
    core.setScribbleHeight(id, true, juce::jlimit(minHeight, maxHeight, tapeStart.getFloatHeight() * factor));
}

//==============================================================================
void QorsScribbleComponent::showContextMenu()
{
    juce::PopupMenu sizes;
    sizes.addItem(tinyItem, "Tiny");
    sizes.addItem(smallItem, "Small");
    sizes.addItem(normalItem, "Normal");
    sizes.addItem(bigItem, "Big");
    sizes.addItem(hugeItem, "Huge");

    juce::PopupMenu menu;
    menu.setLookAndFeel(&QorsPopupMenuLookAndFeel::getInstance());
    menu.addItem(setTextItem, "Set Text...");
    menu.addSubMenu("Size", sizes);
    menu.addItem(duplicateItem, "Duplicate");
    menu.addSeparator();
    menu.addItem(deleteItem, "Delete");

    // The menu runs a nested loop, in which a new state may rebuild the notes and delete this one.
    const juce::Component::SafePointer<QorsScribbleComponent> self(this);
    const int result = qx::UserDialogs::get().showMenu(menu, juce::PopupMenu::Options().withMousePosition());
    if (self == nullptr || result == 0)
        return;

    // Duplicate and delete rebuild the notes inside the call, deleting this one: nothing is touched afterwards.
    switch (result)
    {
    case setTextItem:
        showTextDialog();
        return;
    case duplicateItem:
        if (const auto* record = findRecord(core))
            core.addScribble(text, getBounds().getCentre() + duplicateOffset, true, record->height);
        return;
    case deleteItem:
        core.removeScribble(id, true);
        return;
    default:
        if (result >= tinyItem && result <= hugeItem)
            core.setScribbleHeight(id, true, heightOfSizeItem(result));
        return;
    }
}

void QorsScribbleComponent::showTextDialog()
{
    textDialog =
        std::make_unique<juce::AlertWindow>("Scribble Text", juce::String(), juce::MessageBoxIconType::NoIcon, this);
    textDialog->setLookAndFeel(&QorsAlertWindowLookAndFeel::getInstance());
    textDialog->addTextEditor(textEditorName, text, {}, false);
    auto* field = textDialog->getTextEditor(textEditorName);

    field->setInputRestrictions(maxTextLength);
    field->setSelectAllWhenFocused(true);
    textDialog->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    textDialog->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));

    // The window system may focus the dialog's window only later, and the focus then goes to the first child in
    // focus order, which would be a button: the field comes first.
    field->setExplicitFocusOrder(1);

    // The callback is skipped once this component is gone; the dialog goes with it then.
    textDialog->enterModalState(true, juce::ModalCallbackFunction::forComponent(textDialogClosed, this), false);
    field->grabKeyboardFocus();
}

void QorsScribbleComponent::textDialogClosed(int result, QorsScribbleComponent* component)
{
    if (component == nullptr)
        return;
    const auto dialog = std::move(component->textDialog);
    if (result != 1 || dialog == nullptr)
        return;
    const auto entered = dialog->getTextEditorContents(textEditorName).trim().substring(0, maxTextLength);
    component->core.setScribbleText(component->id, entered, true);
}

//==============================================================================
void QorsScribbleComponent::scribbleTextChanged(QorsCore*, int changedId)
{
    if (changedId == id)
        refresh();
}

void QorsScribbleComponent::scribbleHeightChanged(QorsCore*, int changedId)
{
    if (changedId == id)
        refresh();
}

void QorsScribbleComponent::scribblePositionChanged(QorsCore* notifying, int changedId)
{
    if (changedId != id || notifying == nullptr)
        return;
    if (const auto* record = findRecord(*notifying))
        setCentrePosition(drawnCentreOf(record->position));
}
