/*
 * Builds the product's window from its background images, whose sizes place the panels, and keeps
 * it in step with the core. The mid/side parameter and changes of the bus layout both lead to
 * switchLayout, which shows the matching strips, moves the master panel and resizes the editor. A
 * ticker drives refreshMeters, which hands one set of readings to all four panels. The factory
 * installed at the end creates the editor and gives back null when its artwork can't be used.
 */
#include "editor/Editor.h"

#include "editor/assets/GuiAssets.h"
#include "editor/panels/PanelMeters.h"
#include "product/Core.h"
#include "product/Resources.h"
#include "ui/box/Box.h"
#include "ui/shell/NewVersionAvailableComponent.h"

#include <atomic>

namespace
{

QorsEditor::Options productOptions()
{
    QorsEditor::Options options;
    options.presetNameWidth = 320;
    // Without resources the manual file stays an empty juce::File.
    if (auto* resources = qx::PluginResources::getInstance())
        options.manualFile = resources->getSystemDataFolder().getChildFile("Tarnwick Qors - User Manual.pdf");
    options.multiBankPresets = false;
    options.importExportMenu = true;
    options.undoRedoButtons = true;
    return options;
}

} // namespace

// productCore must not be null: it is dereferenced here and the reference is kept for the editor's
// lifetime.
Editor::Editor(Core* productCore) : QorsEditor(productCore, productOptions()), core(*productCore)
{
    // The default look and feel is shared, so these colours also reach tooltip windows outside
    // this editor that use it.
    auto& tooltips = juce::LookAndFeel::getDefaultLookAndFeel();
    tooltips.setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0x40, 0x40, 0x40).withAlpha(0.8f));
    tooltips.setColour(juce::TooltipWindow::outlineColourId, juce::Colour(0xffbcbbb5));

    // The backgrounds give the panels and the editor their sizes.
    auto& backgrounds = backgroundsBox();
    const auto& midBackground = backgrounds.getImage("bg_mid");
    const auto& sideBackground = backgrounds.getImage("bg_side");
    const auto& masterBackground = backgrounds.getImage("bg_master");
    const int width = masterBackground.getWidth();

    toolbar = std::make_unique<QorsToolbar>(*this);
    toolbar->setBounds(0, 0, width, toolbarHeight);
    addAndMakeVisible(*toolbar);

    // Read only after the toolbar has its bounds; every panel's top is counted from here.
    const int panelsTop = toolbar->getBottom();
    midStrip.background = midBackground;
    placePanel(midStrip, Panel::mid, midBackground.getBounds().withY(panelsTop));
    sideStrip.background = sideBackground;
    placePanel(sideStrip, Panel::side, sideBackground.getBounds().withY(panelsTop + midBackground.getHeight()));
    // The layout switch chooses the stereo/mono strip's background; it sits in the mid strip's place.
    placePanel(stereoStrip, Panel::stereo, backgrounds.getImage("bg_mono").getBounds().withY(panelsTop));
    masterPanel.background = masterBackground;
    placePanel(masterPanel, Panel::master,
               masterBackground.getBounds().withY(panelsTop + midBackground.getHeight() + sideBackground.getHeight()));
    // Height for the mid and side layout, the taller stack built above; switchLayout sets it anew
    // for the layout in use.
    setSize(width, masterPanel.panel.getBottom());

    // The controls must exist before the first layout switch, because switchLayout indexes
    // midStrip.knobs.
    buildPanelControls(core, Panel::mid, midStrip);
    buildPanelControls(core, Panel::stereo, stereoStrip);
    buildPanelControls(core, Panel::side, sideStrip);
    buildPanelControls(core, Panel::master, masterPanel);

    preferences.build(*this, *qx::PluginResources::getInstance()->getPreferences());

    modeCarer = std::make_unique<qx::LambdaParameterCarer>(&core, qx::ParameterAddress("master_mid_side"),
                                                           [this] { switchLayout(); });
    modeCarer->refresh();

    busLayoutListener = std::make_unique<qx::PluginCore::LambdaListener>();
    // The mode itself may be unchanged, but the input channel count decides between the stereo and
    // mono backgrounds.
    busLayoutListener->onBusesLayoutChanged = [this](qx::PluginCore*) { modeCarer->refresh(); };
    core.addListener(busLayoutListener.get());

    setWantsKeyboardFocus(true);
    tesk::Ticker::getInstance().addListener(this, 1);
}

Editor::~Editor()
{
    // Ticks read the panels and the core calls into busLayoutListener, so both registrations end
    // here, before the members are destroyed.
    tesk::Ticker::getInstance().removeListener(this);
    core.removeListener(busLayoutListener.get());
    stopGuiAssetPreloading();
}

void Editor::placePanel(PanelRecord& record, Panel panel, juce::Rectangle<int> bounds)
{
    const auto origin = backgroundOriginOf(panel);
    // The lambda holds the record by reference, so a record must stay at its address as long as
    // its panel can paint. The origin is copied, as it is a local.
    record.panel.paintFunction = [&record, origin](juce::Graphics& g) { record.paintBackground(g, origin); };
    record.panel.setBounds(bounds);
    addAndMakeVisible(record.panel);
}

void Editor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void Editor::startupFinished()
{
    QorsEditor::startupFinished();

    // Once per process, whichever editor opens first.
    static std::atomic<bool> checkStarted{false};
    // exchange returns the earlier value, so only the first caller sees false and goes on, even if
    // several arrive together. The flag stays set whatever comes of that check.
    if (checkStarted.exchange(true))
        return;
    qx::NewVersionAvailableComponent::EnterModalArgs args;
    args.productCode = productCode;
    args.versionCheckFile = qx::PluginResources::getInstance()->getUserDataFolder().getChildFile("versioncheck.xml");
    args.parent = this;
    // The resources' launcher stops the check, cancelling its request, when the last core goes.
    if (auto* resources = dynamic_cast<QorsResources*>(qx::PluginResources::getInstance()))
        args.launcher = &resources->getThreadLauncher();
    qx::NewVersionAvailableComponent::enterModalWindowIfNeeded(args);
}

juce::Rectangle<int> Editor::getContentArea()
{
    // The trim never exceeds the height: an editor 30 high gives an empty area at 30, not one
    // starting at 40, below its own edge.
    return getLocalBounds().withTrimmedTop(std::min(toolbarHeight, getHeight()));
}

juce::Component* Editor::getPreferencesComponent()
{
    return preferences.window.get();
}

qx::box::Box& Editor::getScribbleBox()
{
    return scribbleBox();
}

// Channels of the first input bus, or 0 without a processor or an input bus; switchLayout then
// shows the mono background, as for any count but 2.
int Editor::inputChannelCount()
{
    auto* processor = core.getEffectiveProcessor();
    if (processor == nullptr || processor->getBusCount(true) == 0)
        return 0;
    return processor->getChannelCountOfBus(true, 0);
}

void Editor::switchLayout()
{
    auto* setup = core.getCurrentSetup();
    // A missing set-up or parameter counts as mid/side off, so the stereo strip is shown.
    auto* mode = setup != nullptr ? setup->findParameter(qx::ParameterAddress("master_mid_side"), false) : nullptr;
    const bool midSide = mode != nullptr && mode->getBoolValue();

    if (!midSide)
    {
        stereoStrip.background = backgroundsBox().getImage(inputChannelCount() == 2 ? "bg_stereo" : "bg_mono");
        stereoStrip.panel.repaint();
    }
    midStrip.panel.setVisible(midSide);
    sideStrip.panel.setVisible(midSide);
    stereoStrip.panel.setVisible(!midSide);
    // A hidden panel keeps its bounds, so the mid strip still marks where the master panel goes
    // when the stereo strip stands in its place.
    masterPanel.panel.setTopLeftPosition(0, (midSide ? sideStrip : midStrip).panel.getBottom());

    // The stereo strip carries the master input trim in place of the mid strip's trims.
    std::size_t knob = 0;
    for (const auto& row : midStripRows)
        if (row.kind == ControlKind::knob)
        {
            if (row.section == Section::inputTrim || row.section == Section::outputTrim)
                midStrip.knobs[knob].knob->setVisible(midSide);
            // Counts knob rows only, shown or hidden, because midStrip.knobs is indexed by knob
            // and not by table row. In a table of knob, switch, knob, the third row is knobs[1].
            ++knob;
        }

    // Follows the master panel's move, whose bottom edge gives the new height.
    setBounds(0, 0, getWidth(), masterPanel.panel.getBottom());
}

void Editor::refreshMeters()
{
    auto* setup = core.getProductSetup();
    // With no set-up the meters keep what they last showed.
    if (setup == nullptr)
        return;
    // Read once, so that all panels show the same moment; the hidden strips are refreshed too and
    // are current when the layout switches.
    const auto readings = setup->getMeterReadings();
    const int channels = inputChannelCount();
    refreshPanelMeters(Panel::mid, midStrip, readings, channels);
    refreshPanelMeters(Panel::side, sideStrip, readings, channels);
    refreshPanelMeters(Panel::stereo, stereoStrip, readings, channels);
    refreshPanelMeters(Panel::master, masterPanel, readings, channels);
}

void Editor::refreshAfterStateApplied(int) {}

//==============================================================================
void installProductEditor()
{
    Core::setEditorFactory(
        [](Core& core) -> std::unique_ptr<juce::Component>
        {
            // Checked before construction, because the constructor already reads the background
            // images.
            if (!checkGuiAssets())
                return nullptr;
            // Comparing with the count from just before construction ignores frames lost earlier
            // and tests this editor alone.
            const int lostBefore = qx::box::Box::getFramesLostForMemory();
            auto editor = std::make_unique<Editor>(&core);
            // Artwork that found no memory would leave the window blank: the error label stands in for it.
            if (qx::box::Box::getFramesLostForMemory() != lostBefore)
                return nullptr;
            return editor;
        });
}
