// Bank mode: the banks-and-presets window that drops down from the preset name, over the editor.

#include "editor/QorsEditor.h"
#include "editor/toolbar/QorsToolbar.h"

#include "core/processor/PresetDirtyIndicator.h"
#include "core/resources/PluginResources.h"
#include "core/resources/StuffRepository.h"
#include "editor/presets/PluginPresetManagerComponent.h"
#include "editor/presets/PresetListBoxes.h"
#include "ui/looks/QorsLookAndFeels.h"

namespace
{

// The outer size, frame included: the browser inside gets 498 by 398.
constexpr int windowWidth = 500;
constexpr int windowHeight = 400;
constexpr int rowHeight = 24;
constexpr int scrollBarThickness = 8;

// The constructor sets the look and the destructor clears it from this one list, so a button added
// here is covered in both.
const char* const styledButtonNames[] = {"bankAddButton", "bankRemoveButton", "presetLoadButton", "presetSaveButton",
                                         "presetClearButton"};

juce::Font repositoryFont(const juce::String& name, float height)
{
    // A missing typeface falls back to JUCE's default font at the same height.
    if (auto typeface = getQorsTypeface(name))
        return juce::Font(typeface).withHeight(height);
    return juce::Font(height);
}

// The browser in the toolbar's colours: two labelled columns, banks left and presets right, each with its buttons.
class PresetManagerComponent : public qx::PluginPresetManagerComponent, public juce::DragAndDropContainer
{
public:
    explicit PresetManagerComponent(QorsCore& shown)
        : qx::PluginPresetManagerComponent("PresetManagerComponent", shown,
                                           clearButtonIsDrawable | bankRemoveButtonIsDrawable)
        , banksLabel("banksLabel", "BANKS")
        , presetsLabel("presetsLabel", "PRESETS")
    {
        setColour(dropIndicatorColourId, QorsColours::accent);
        rowFont = repositoryFont("Myriad Pro Regular", 18.0f);
        scrollBarLook.thumbInsets = {1, 1, 1, 1};
        scrollBarLook.setColour(juce::ScrollBar::thumbColourId, QorsColours::control);
        buttonLook.setTextHeightRatio(7.0f / 12.0f);
        menuLookAndFeel = &QorsPopupMenuLookAndFeel::getInstance();

        for (auto* label : {&banksLabel, &presetsLabel})
        {
            label->setFont(repositoryFont("Myriad Pro Semibold", 18.0f));
            label->setColour(juce::Label::textColourId, QorsColours::text);
            addAndMakeVisible(*label);
        }
        setShowPresetFlags(false);
        // The casts give both pointers one type, which the braced list needs. Either may be null.
        // The toolbar shows the preset name and the dirty dot itself.
        for (auto* hidden :
             {static_cast<juce::Component*>(loadedPresetLabel), static_cast<juce::Component*>(presetDirtyIndicator)})
            if (hidden != nullptr)
            {
                hidden->setSize(0, 0);
                hidden->setVisible(false);
            }

        for (juce::ListBox* list :
             {static_cast<juce::ListBox*>(&getBankListBox()), static_cast<juce::ListBox*>(&getPresetListBox())})
        {
            list->setRowHeight(rowHeight);
            list->setColour(juce::ListBox::backgroundColourId, QorsColours::background);
            list->getVerticalScrollBar().setLookAndFeel(&scrollBarLook);
        }
        getBankListBox().getViewport()->setScrollBarThickness(scrollBarThickness);
        // Read back from the bank list, so the two scroll bars cannot differ in width.
        getPresetListBox().getViewport()->setScrollBarThickness(
            getBankListBox().getViewport()->getScrollBarThickness());

        setColour(rowBackgroundColourId, QorsColours::control);
        setColour(rowNameColourId, QorsColours::text);
        setColour(rowNumberColourId, QorsColours::text);
        setColour(selectedRowBackgroundColourId, QorsColours::accent);
        setColour(selectedRowNameColourId, QorsColours::control);
        setColour(selectedRowNumberColourId, QorsColours::control);

        if (auto* add = findButton("bankAddButton"))
            add->setButtonText("ADD");
        for (const auto* name : styledButtonNames)
            if (auto* button = findButton(name))
                button->setLookAndFeel(&buttonLook);

        // Either the resources or the drawable may be missing; trash is then null and the buttons
        // keep the image they have.
        auto* repository = qx::PluginResources::getInstance() != nullptr
                               ? qx::PluginResources::getInstance()->getStuffRepository()
                               : nullptr;
        auto* trash = repository != nullptr ? repository->getDrawable("/vector/trash") : nullptr;
        for (const auto* name : {"bankRemoveButton", "presetClearButton"})
            if (auto* drawable = dynamic_cast<juce::DrawableButton*>(findButton(name)))
            {
                if (trash != nullptr)
                    drawable->setImages(trash);
                drawable->setEdgeIndent(5);
            }
        // A virtual call made in the base constructor would run the base's version, so this class
        // has to ask for its own layout.
        layoutComponents();
    }

    // The looks are members here, while the list boxes and buttons belong to the base, which is
    // destroyed later. Without these resets they would still refer to looks that no longer exist.
    ~PresetManagerComponent() override
    {
        getBankListBox().getVerticalScrollBar().setLookAndFeel(nullptr);
        getPresetListBox().getVerticalScrollBar().setLookAndFeel(nullptr);
        for (const auto* name : styledButtonNames)
            if (auto* button = findButton(name))
                button->setLookAndFeel(nullptr);
    }

    // Works from the size alone, with the buttons in a row along the bottom. At 498 by 398, half
    // is 249, the bank column is 244 wide, the preset column 249, and the button row starts at
    // 374.
    void layoutComponents() override
    {
        const auto bounds = getLocalBounds();
        const int w = bounds.getWidth(), h = bounds.getHeight();
        const int half = bounds.getX() + w / 2;
        const int c = half - 5; // the bank column
        const int d = w - half; // the preset column
        const int rowY = bounds.getY() + h - rowHeight;

        banksLabel.setBounds(0, 0, c, rowHeight);
        presetsLabel.setBounds(half, 0, d, rowHeight);
        // One pixel more than the button row and the label row together: 398 gives 349, so the
        // lists run from 24 to 373 and a line stays free above the buttons.
        const int listHeight = std::max(0, bounds.getY() + h - 25 - rowHeight);
        getBankListBox().setBounds(0, rowHeight, c, listHeight);
        getPresetListBox().setBounds(half, rowHeight, d, listHeight);

        const int r = std::min(c, rowHeight);
        setButtonBounds("bankRemoveButton", {c - r, rowY, r, rowHeight});
        // Takes what the remove button leaves, less a gap of one pixel: 244 - 24 - 1 is 219. In a
        // column no wider than the remove button it gets no width.
        setButtonBounds("bankAddButton", {0, rowY, c - r > 0 ? c - r - 1 : 0, rowHeight});

        const int clear = std::min(d, rowHeight);
        setButtonBounds("presetClearButton", {w - clear, rowY, clear, rowHeight});
        int e = d - clear;
        if (e > 0)
            e -= 1;
        // Half of what remains after a one-pixel gap, rounded down, so load takes the odd pixel.
        // Here e is 249 - 24 - 1 = 224 and s is 111: load spans 249 to 361, save 362 to 473, and
        // clear starts at 474.
        const int s = std::min(e, (e - 1) / 2);
        setButtonBounds("presetSaveButton", {half + e - s, rowY, s, rowHeight});
        setButtonBounds("presetLoadButton", {half, rowY, e - s > 0 ? e - s - 1 : e - s, rowHeight});
        // Never placed: it keeps no size, so it can be neither seen nor clicked.
        setButtonBounds("presetAddButton", {});
    }

    // The last pixel line of each row stays the list's black, as a separator.
    void paintBankRow(juce::Graphics& g, int bankIndex, int width, int height, bool selected, bool enabled,
                      int row) override
    {
        // Has to come before the base call, which draws into the same graphics context.
        g.setFont(rowFont);
        PluginPresetManagerComponent::paintBankRow(g, bankIndex, width, height - 1, selected, enabled, row);
    }

    void paintPresetRow(juce::Graphics& g, int bankIndex, int presetIndex, int width, int height, bool selected,
                        bool enabled) override
    {
        g.setFont(rowFont);
        PluginPresetManagerComponent::paintPresetRow(g, bankIndex, presetIndex, width, height - 1, selected, enabled);
    }

private:
    void setButtonBounds(const char* name, juce::Rectangle<int> area)
    {
        // A name the base does not know is passed over, so the layout works without that button.
        if (auto* button = findButton(name))
            button->setBounds(area);
    }

    juce::Font rowFont;
    QorsButtonLookAndFeel buttonLook;
    tesk::FlatScrollBarLookAndFeel scrollBarLook;
    juce::Label banksLabel;
    juce::Label presetsLabel;
};

// The window's frame: a black border of one point round the browser, and the host of its dialogs.
class BanksAndPresetsPanel : public juce::Component
{
public:
    explicit BanksAndPresetsPanel(QorsCore& shown) : presetManagerComponent(shown)
    {
        setOpaque(true);
        // Dialogs placed inside the host inherit this look, as JUCE components without their own
        // take their parent's.
        alertHost.setLookAndFeel(&QorsAlertWindowLookAndFeel::getInstance());
        addChildComponent(alertHost);
        presetManagerComponent.alertParent = &alertHost;
        addAndMakeVisible(presetManagerComponent);
        // Comes last because it triggers resized(), which places both children.
        setSize(windowWidth, windowHeight);
    }

    ~BanksAndPresetsPanel() override { alertHost.setLookAndFeel(nullptr); }

    void paint(juce::Graphics& g) override { g.fillAll(QorsColours::background); }

    void resized() override
    {
        // The pixel left on each side is where the fill from paint() shows as the border. The host
        // covers the browser exactly, so dialogs stay within the frame.
        const auto inner = getLocalBounds().reduced(1);
        presetManagerComponent.setBounds(inner.withSize(std::max(0, inner.getWidth()), std::max(0, inner.getHeight())));
        alertHost.setBounds(presetManagerComponent.getBounds());
    }

    PresetManagerComponent presetManagerComponent;
    juce::Component alertHost;
};

} // namespace

// Builds the window on the first call and keeps it; later calls place it again, show it and select
// the current preset. The window is a child of an overlay as large as the editor, so hiding the
// overlay hides both.
void QorsToolbar::showBanksAndPresetsPanel_()
{
    if (banksAndPresetsPanel == nullptr)
    {
        editor.addChildComponent(panelOverlay);
        // Held by its real type while the callbacks are set, since the member knows it as a plain
        // component. That is also why the cast at the end is needed.
        auto window = std::make_unique<BanksAndPresetsPanel>(core());
        // Loading or saving a preset closes the window.
        const juce::Component::SafePointer<juce::Component> overlay(&panelOverlay);
        // Hides and does not destroy, because it is called from the browser inside the window,
        // which must survive the call. If the overlay has gone by then, the safe pointer is null
        // and nothing happens.
        const auto close = [overlay](int, int)
        {
            if (overlay != nullptr)
                overlay->setVisible(false);
        };
        window->presetManagerComponent.onPresetSaved = close;
        window->presetManagerComponent.onPresetLoaded = close;
        banksAndPresetsPanel = std::move(window);
        panelOverlay.addAndMakeVisible(*banksAndPresetsPanel);

        // A click outside the window closes it and reaches nothing under it.
        panelOverlay.setInterceptsMouseClicks(true, true);
        // Closing takes two steps: the window goes when the mouse is pressed, while the overlay
        // stays until release and so takes the whole click.
        overlayMouseListener.onMouseDown = [this](const juce::MouseEvent&) { banksAndPresetsPanel->setVisible(false); };
        overlayMouseListener.onMouseUp = [this](const juce::MouseEvent&) { panelOverlay.setVisible(false); };
        // With false, events from nested components are left out, so a click inside the window
        // does not close it.
        panelOverlay.addMouseListener(&overlayMouseListener, false);
    }

    // Must come before the window is placed, as the position below is in the overlay's
    // coordinates. It is set at each opening because the editor may have changed size.
    panelOverlay.setBounds(editor.getLocalBounds());
    panelOverlay.setVisible(true);
    panelOverlay.toFront(true);
    // Needed on later openings too, since a click outside hid the window itself and not just the
    // overlay.
    banksAndPresetsPanel->setVisible(true);
    const auto below = panelOverlay.getLocalArea(openMenuButton.get(), openMenuButton->getLocalBounds());
    // The window hangs from the name button, left edges in line. With the toolbar 40 high at the
    // editor's origin, its corner is at 102, 35.
    banksAndPresetsPanel->setTopLeftPosition(below.getX(), below.getBottom());
    if (auto* browser = dynamic_cast<BanksAndPresetsPanel*>(banksAndPresetsPanel.get()))
        browser->presetManagerComponent.selectPresetById(sourcePresetId());
}
