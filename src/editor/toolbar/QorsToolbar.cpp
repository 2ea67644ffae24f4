/*
 * Builds the toolbar's widgets, lays them out in a row and keeps a map from preset names to slots
 * of the first bank. The constructor works in groups: a look, the button that uses it, then a
 * carer that ties the button to the core and is brought up to date at once. Clicks on the preset
 * buttons arrive in buttonClicked(), those on the A/B buttons go to their carer, and the menu
 * button has its own lambda. Changes in the preset manager lead back to rebuildPresetIndex().
 */
#include "editor/toolbar/QorsToolbar.h"

#include "core/parameters/ParameterAddress.h"
#include "core/processor/PresetDirtyIndicator.h"
#include "core/resources/PluginResources.h"
#include "editor/QorsEditor.h"
#include "editor/toolbar/QorsABWidgetsCarer.h"
#include "editor/toolbar/ToolbarIcons.h"
#include "ui/carers/PresetCarers.h"
#include "ui/carers/WidgetCarers.h"
#include "ui/looks/QorsLookAndFeels.h"

const juce::String QorsToolbar::initialPresetName{"Initial Preset"};

namespace
{

std::unique_ptr<QorsButtonLookAndFeel> iconLook(const juce::Path& icon, int placement)
{
    auto look = std::make_unique<QorsButtonLookAndFeel>();
    look->setIcon(icon, juce::PathStrokeType(toolbar_icons::strokeWidth),
                  {0.0f, 0.0f, toolbar_icons::boxSize, toolbar_icons::boxSize}, juce::RectanglePlacement(placement));
    return look;
}

std::unique_ptr<QorsButtonLookAndFeel> textLook()
{
    auto look = std::make_unique<QorsButtonLookAndFeel>();
    look->setTextHeightRatio(2.0f / 3.0f);
    return look;
}

// The button does not own the look, so the caller must keep the look alive for as long as the
// button uses it.
std::unique_ptr<juce::TextButton> makeButton(const juce::String& name, const juce::String& text,
                                             juce::LookAndFeel& look)
{
    auto button = std::make_unique<juce::TextButton>(name);
    button->setButtonText(text);
    button->setLookAndFeel(&look);
    return button;
}

constexpr int centred = juce::RectanglePlacement::centred;
// Puts the name button's chevron at its right end, in the strip that resized() keeps free of the
// name label.
constexpr int rightEdgeCentred = juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid;

} // namespace

QorsToolbar::QorsToolbar(QorsEditor& owner)
    : editor(owner)
    , presetNameWidth(owner.getEditorOptions().presetNameWidth)
    , manualFile(owner.getEditorOptions().manualFile)
    , menuButton("burger menu")
{
    // A promise to JUCE that paint() covers the whole area, so nothing behind the toolbar needs
    // drawing.
    setOpaque(true);
    auto* qorsCore = owner.getQorsCore();

    powerLook = iconLook(toolbar_icons::power(), centred);
    powerSwitch = makeButton("powerSwitch", {}, *powerLook);
    powerSwitch->setClickingTogglesState(true);
    addAndMakeVisible(*powerSwitch);
    powerCarer = std::make_unique<qx::ParameterSwitchCarer>(qorsCore, qx::ParameterAddress("power"), powerSwitch.get());
    powerCarer->refresh();

    if (auto* resources = qx::PluginResources::getInstance())
        userPresets = resources->getUserPresetManager();
    if (userPresets != nullptr)
    {
        // In flat mode the index is read from bank 0, so a database without banks gets one before
        // the index is built.
        if (userPresets->getNumBanks() < 1)
            userPresets->insertBank(0, "Presets", {}, true);
        userPresets->removeListener(this);
        userPresets->addListener(this);
    }
    // Also runs without a preset manager, and then leaves the index empty.
    rebuildPresetIndex();

    previousLook = iconLook(toolbar_icons::chevronLeft(), centred);
    loadPreviousPresetButton = makeButton("loadPreviousPresetButton", {}, *previousLook);
    nextLook = iconLook(toolbar_icons::chevronRight(), centred);
    loadNextPresetButton = makeButton("loadNextPresetButton", {}, *nextLook);
    nameButtonLook = iconLook(toolbar_icons::chevronDown(), rightEdgeCentred);
    openMenuButton = makeButton("openMenuButton", {}, *nameButtonLook);
    saveLook = textLook();
    saveButton = makeButton("saveButton", "SAVE", *saveLook);
    saveAsButton = makeButton("saveAsButton", "SAVE AS", *saveLook);
    for (auto* button : {loadPreviousPresetButton.get(), loadNextPresetButton.get(), openMenuButton.get(),
                         saveButton.get(), saveAsButton.get()})
    {
        button->addListener(this);
        // In bank mode the save-as button is made but not added here, and resized() gives its half
        // of the column to the save button.
        if (button != saveAsButton.get() || !multiBank())
            addAndMakeVisible(*button);
    }

    presetNameLabel = std::make_unique<juce::Label>("presetName", juce::String());
    presetNameLabel->setBorderSize({});
    presetNameLabel->setJustificationType(juce::Justification::centredLeft);
    // The label lies on top of the name button, so clicks must fall through it to open the menu.
    presetNameLabel->setInterceptsMouseClicks(false, false);
    presetNameLabel->setColour(juce::Label::textColourId, QorsColours::text);
    presetNameLabel->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    presetNameLabel->setEditable(false);
    if (auto typeface = getQorsTypeface("Myriad Pro Regular"))
        presetNameLabel->setFont(juce::Font(typeface));
    addAndMakeVisible(*presetNameLabel);
    nameCarer = std::make_unique<qx::CurrentPresetNameDisplayCarer>(qorsCore, presetNameLabel.get());
    nameCarer->showBankName = multiBank();
    nameCarer->separator = " - ";
    nameCarer->refresh();

    presetDirtyIndicator = std::make_unique<qx::PresetDirtyIndicator>("presetDirtyIndicator");
    presetDirtyIndicator->setJustification(juce::Justification::centred);
    presetDirtyIndicator->setColour(qx::PresetDirtyIndicator::dotColourId, QorsColours::text);
    addAndMakeVisible(*presetDirtyIndicator);
    dirtyCarer = std::make_unique<qx::CurrentPresetDirtyIndicatorCarer>(qorsCore, presetDirtyIndicator.get());
    dirtyCarer->refresh();

    abLook = textLook();
    aButton = makeButton("aButton", "A", *abLook);
    bButton = makeButton("bButton", "B", *abLook);
    for (auto* button : {aButton.get(), bButton.get()})
    {
        button->setClickingTogglesState(true);
        // Within a radio group a click turns its button on and the other off, and a click on the
        // lit one leaves it lit. JUCE looks for the group among the children of one parent, so
        // both buttons must be added to this toolbar.
        button->setRadioGroupId(abRadioGroup, juce::sendNotification);
        addAndMakeVisible(*button);
    }
    aToBLook = iconLook(toolbar_icons::chevronRight(), centred);
    abCopyButton = makeButton("abCopyButton", {}, *aToBLook);
    addAndMakeVisible(*abCopyButton);
    bToALook = iconLook(toolbar_icons::chevronLeft(), centred);
    baCopyButton = makeButton("baCopyButton", {}, *bToALook);
    addAndMakeVisible(*baCopyButton);
    // The fields are filled by position and the four buttons share one type, so two in the wrong
    // order would still compile.
    abCarer = std::make_unique<QorsABWidgetsCarer>(
        QorsABWidgetsCarer::Widgets{qorsCore, aButton.get(), bButton.get(), abCopyButton.get(), baCopyButton.get()});
    // Until this call neither A nor B is lit and both copy buttons are visible, one on top of the
    // other.
    abCarer->update();

    undoLook = iconLook(toolbar_icons::undo(), centred);
    undoButton = makeButton("undoButton", {}, *undoLook);
    addAndMakeVisible(*undoButton);
    undoCarer = std::make_unique<qx::UndoRedoButtonCarer>(qorsCore, undoButton.get(), qx::UndoRedoButtonCarer::undo);
    undoCarer->refresh();
    redoLook = iconLook(toolbar_icons::redo(), centred);
    redoButton = makeButton("redoButton", {}, *redoLook);
    addAndMakeVisible(*redoButton);
    redoCarer = std::make_unique<qx::UndoRedoButtonCarer>(qorsCore, redoButton.get(), qx::UndoRedoButtonCarer::redo);
    redoCarer->refresh();

    menuLook = iconLook(toolbar_icons::menu(), centred);
    menuButton.setButtonText({});
    menuButton.setLookAndFeel(menuLook.get());
    menuButton.onClick = [this] { popupBurgerMenu_(); };
    addAndMakeVisible(menuButton);
}

// The manager comes from PluginResources, not from this class, and must not go on calling a
// toolbar that is gone.
QorsToolbar::~QorsToolbar()
{
    // The members then go in reverse order: each carer before its widget, each button before its look.
    if (userPresets != nullptr)
        userPresets->removeListener(this);
}

void QorsToolbar::paint(juce::Graphics& g)
{
    g.fillAll(QorsColours::background);
}

void QorsToolbar::resized()
{
    const int w = getWidth();
    // Margin and button size follow from the height: at 40, m is 5 and s is 30. The power switch
    // then spans 5 to 35, the previous button 40 to 70, the next button 71 to 101, and the name
    // starts at 102.
    const int m = getHeight() / 8;
    const int s = getHeight() - 2 * m;

    menuButton.setBounds(w - m - s, m, s, s);
    powerSwitch->setBounds(m, m, s, s);
    loadPreviousPresetButton->setBounds(powerSwitch->getRight() + m, m, s, s);
    loadNextPresetButton->setBounds(loadPreviousPresetButton->getRight() + 1, m, s, s);
    openMenuButton->setBounds(loadNextPresetButton->getRight() + 1, m, presetNameWidth, s);

    const int saveX = openMenuButton->getRight() + 1;
    if (!multiBank())
    {
        saveButton->setBounds(saveX, m, saveButtonWidth, s / 2);
        // Measured from the bottom, so an odd s leaves its spare pixel between the two buttons: 31
        // gives 15, a gap of 1, and 15.
        saveAsButton->setBounds(saveX, m + s - s / 2, saveButtonWidth, s / 2);
    }
    else
        saveButton->setBounds(saveX, m, saveButtonWidth, s);

    const auto name = openMenuButton->getBounds();
    presetDirtyIndicator->setBounds(name.getX() + m, name.getY(), std::max(0, s / 3), name.getHeight());
    const int labelX = presetDirtyIndicator->getRight() + m;
    // The s taken off the right is room for the chevron. At height 40 with a name width of 200,
    // the button spans 102 to 302, the dot 107 to 117 and the label 122 to 272. A name too narrow
    // for all this gives a label of width 0.
    presetNameLabel->setBounds(labelX, name.getY(), std::max(0, std::max(0, name.getRight() - labelX) - s),
                               name.getHeight());
    // The ascender fills 70 per cent of the label's height.
    auto font = presetNameLabel->getFont();
    // A typeface states its ascent as a fraction of the font height, hence the division, and the
    // test keeps zero out of it. A label 30 high and an ascent of 0.75 give a height of 28, whose
    // ascent is 21.
    if (const auto ascent = font.getTypefacePtr() != nullptr ? font.getTypefacePtr()->getAscent() : 0.0f; ascent > 0)
        presetNameLabel->setFont(font.withHeight(0.7f * static_cast<float>(presetNameLabel->getHeight()) / ascent));

    aButton->setBounds(saveButton->getRight() + m, m, s, s);
    abCopyButton->setBounds(aButton->getRight() + 1, m, s, s);
    // Both copy buttons share one place, which works because abCarer shows one at a time.
    baCopyButton->setBounds(abCopyButton->getBounds());
    bButton->setBounds(abCopyButton->getRight() + 1, m, s, s);

    if (editor.getEditorOptions().undoRedoButtons)
    {
        // The option moves the pair next to the menu button and does not hide it otherwise. Redo
        // goes first because undo is measured from it: with the menu at 765 and height 40, redo
        // lands at 730 and undo at 699.
        redoButton->setBounds(menuButton.getX() - m - s, m, s, s);
        undoButton->setBounds(redoButton->getX() - 1 - s, m, s, s);
    }
    else
    {
        undoButton->setBounds(bButton->getRight() + m, m, s, s);
        redoButton->setBounds(undoButton->getRight() + 1, m, s, s);
    }
}

void QorsToolbar::buttonClicked(juce::Button* button)
{
    if (button == openMenuButton.get())
    {
        if (multiBank())
            showBanksAndPresetsPanel_();
        else
            popupPresetMenu();
    }
    else if (button == saveAsButton.get())
        savePresetAs();
    else if (button == saveButton.get())
        saveCurrentPreset();
    else if (button == loadNextPresetButton.get())
        performPresetLoadOfAdjacent_(true);
    else if (button == loadPreviousPresetButton.get())
        performPresetLoadOfAdjacent_(false);
}

// Builds the whole map anew, because an insertion or deletion can shift the slots of other
// presets. The values are slot numbers, so empty slots count: "Lead", an empty slot, "lead" and
// "Bass" give Bass 3 and Lead 0. Bank mode finds presets by id and leaves the map empty.
void QorsToolbar::rebuildPresetIndex()
{
    if (multiBank())
        return;
    PresetIndex rebuilt;
    if (userPresets != nullptr)
        for (int i = 0; i < userPresets->getNumPresets(0); ++i)
            if (!userPresets->isPresetEmpty(0, i))
                rebuilt.emplace(userPresets->getPresetName(0, i), i); // the first of equal names keeps its entry
    presetIndex.swap(rebuilt);
}

QorsCore& QorsToolbar::core() const
{
    return *editor.getQorsCore();
}

bool QorsToolbar::multiBank() const
{
    // The constructor already calls this, so it depends on editor being initialised. The option
    // must keep its value afterwards, since the choice of child buttons is made once.
    return editor.getEditorOptions().multiBankPresets;
}

juce::String QorsToolbar::sourcePresetName() const
{
    // Without a current set-up the answer is an empty string, which spares callers a null check.
    auto* setup = core().getCurrentSetup();
    return setup != nullptr ? setup->getSourcePresetName() : juce::String();
}

juce::String QorsToolbar::sourcePresetId() const
{
    auto* setup = core().getCurrentSetup();
    return setup != nullptr ? setup->getSourcePresetId() : juce::String();
}
