/*
 * Lays out the preferences panel from top to bottom and ties its controls to the preference set.
 * Each control gets a carer, which is built on the finished control and then refreshed. Every
 * block is placed from the bottom edge of the one above, so the order of the steps in build is
 * also the layout order. The window comes last, because it takes its size from the filled panel.
 */
#include "editor/panels/PreferencesSection.h"

#include "core/util/ComponentHelpers.h"
#include "product/Resources.h"
#include "ui/looks/QorsLookAndFeels.h"

namespace
{

const juce::Colour captionInk{0xffbcbbb5};

constexpr int margin = 30;
constexpr int spacing = 10;
constexpr int toggleWidth = 340;
constexpr int toggleHeight = 20;
constexpr int captionWidth = 142;
constexpr int choiceWidth = 100;
constexpr int choiceHeight = 26;

// The caller owns the returned label and has to keep it, since the parent holds just a plain
// pointer to its child.
std::unique_ptr<juce::Label> addCaption(juce::Component& parent, const juce::String& name, const juce::String& text,
                                        juce::Point<int> topLeft)
{
    auto caption = std::make_unique<juce::Label>(name, text);
    caption->setColour(juce::Label::textColourId, captionInk);
    caption->setFont(QorsComboBoxLookAndFeel::getInstance().getPopupMenuFont());
    caption->setJustificationType(juce::Justification::centredLeft);
    caption->setBounds(topLeft.x, topLeft.y, captionWidth, choiceHeight);
    parent.addAndMakeVisible(*caption);
    return caption;
}

// The choice sits beside its caption and stores the chosen item's id.
void addChoice(juce::Component& parent, const juce::Label& caption, const juce::String& name,
               const juce::StringArray& texts, const juce::Array<int>& ids, qx::PreferencesSet& preferences,
               int preferenceId, std::unique_ptr<juce::ComboBox>& comboBox,
               std::unique_ptr<qx::PreferencesSet::ComboBoxCarer>& carer)
{
    // Texts and ids are paired by position, so both arrays need the same length. JUCE keeps the
    // item id 0 for "nothing selected", so an id must not be 0.
    comboBox = std::make_unique<juce::ComboBox>(name);
    for (int n = 0; n < texts.size(); ++n)
        comboBox->addItem(texts[n], ids[n]);
    comboBox->setBounds(caption.getRight() + spacing, caption.getY(), choiceWidth, choiceHeight);
    comboBox->setLookAndFeel(&QorsComboBoxLookAndFeel::getInstance());
    parent.addAndMakeVisible(*comboBox);

    carer = std::make_unique<qx::PreferencesSet::ComboBoxCarer>(preferences, preferenceId, *comboBox);
    // Set before the refresh, so that a stored 125 is taken as the item with id 125 and not as a
    // position in the list.
    carer->setStoresItemId(true);
    carer->refresh();
}

} // namespace

void addPreferenceToggle(juce::Component& parent, PreferenceToggle& toggle, qx::PreferencesSet& preferences,
                         const juce::String& text, int preferenceId, juce::Rectangle<int> bounds)
{
    // The old carer was built on the old button, so it goes before that button is replaced.
    toggle.carer.reset();
    toggle.button = std::make_unique<juce::ToggleButton>(text);
    toggle.button->setBounds(bounds);
    toggle.button->setLookAndFeel(&QorsCheckBoxLookAndFeel::getInstance());
    parent.addAndMakeVisible(*toggle.button);
    toggle.carer = std::make_unique<qx::PreferencesSet::SwitchCarer>(preferences, preferenceId, *toggle.button);
    toggle.carer->refresh();
}

void PreferencesSection::build(QorsEditor& editor, qx::PreferencesSet& preferences)
{
    panel = std::make_unique<juce::Component>("preferencesPanel");

    // The loop below runs over toggles and indexes this table with the same number, so a new check
    // box needs a row here and a larger toggles array.
    const std::pair<const char*, int> toggleRows[] = {
        {"Ask confirmation when losing unsaved changes", qx::PreferencesSet::confirmLosingChanges},
        {"Ask confirmation when overwriting another preset", qx::PreferencesSet::confirmOverwritingPreset},
        {"Show scribbles", QorsResources::showScribblesId},
    };
    // The check boxes start at y 30, 60 and 90: a height of 20 plus a spacing of 10 for each step.
    juce::Rectangle<int> bounds{margin, margin, toggleWidth, toggleHeight};
    for (std::size_t n = 0; n < toggles.size(); ++n)
    {
        addPreferenceToggle(*panel, toggles[n], preferences, toggleRows[n].first, toggleRows[n].second, bounds);
        bounds.setY(bounds.getBottom() + spacing);
    }

    juce::StringArray calibrationTexts;
    juce::Array<int> calibrationIds;
    // The float choice is rounded for the text, so -14.0f reads "-14 dBFS", while its id is the
    // calibration code that gets stored.
    for (const float db : meterCalibrationChoicesDb)
    {
        calibrationTexts.add(juce::String(juce::roundToInt(db)) + " dBFS");
        calibrationIds.add(MeterCalibrationCarer::toPreferenceValue(db));
    }
    // The last check box ends at 110, so this row starts at 120; its choice is 26 high, which puts
    // the zoom row at 156.
    calibrationCaption = addCaption(*panel, "meterCalibrationCaption",
                                    "Unit calibration:", {margin, toggles.back().button->getBottom() + spacing});
    addChoice(*panel, *calibrationCaption, "meterCalibrationComboBox", calibrationTexts, calibrationIds, preferences,
              Resources::meterCalibrationId, calibrationComboBox, calibrationCarer);

    juce::StringArray zoomTexts;
    juce::Array<int> zoomIds;
    for (const int percent : zoomChoicesPercent)
    {
        zoomTexts.add(juce::String(percent) + "%");
        zoomIds.add(percent);
    }
    zoomCaption = addCaption(*panel, "Zoom percentage", "Zoom:", {margin, calibrationComboBox->getBottom() + spacing});
    addChoice(*panel, *zoomCaption, "Choose scale percent", zoomTexts, zoomIds, preferences,
              QorsResources::userScalePercentId, zoomComboBox, zoomCarer);

    constexpr bool includeInvisible = false;
    constexpr bool mirrorMargins = true;
    // Needs the final bounds of the children, so it follows the last addChoice.
    qx::setSizeToFitChildren(*panel, includeInvisible, mirrorMargins, mirrorMargins);

    // The window stays wholly inside the editor.
    constrainer.setMinimumOnscreenAmounts(10000, 10000, 10000, 10000);
    window = std::make_unique<QorsEditor::PreferencesWindow>();
    window->setConstrainer(&constrainer);
    // The window resizes itself to the panel but does not own it; this struct keeps the ownership.
    window->setContentNonOwned(panel.get(), true);
    editor.addChildComponent(*window);
}
