/*
 * Builds the program's window around a processor and takes it apart again. The constructor works
 * in a fixed order: processor, settings, audio device, saved state, editor, position, and last the
 * player gets the processor, so that no audio is rendered from a half-restored session. The
 * destructor saves that session before it dismantles anything, then stops the audio ahead of
 * deleting the editor and the processor. The saved position and processor state pass through
 * helpers that check them before use. The audio settings dialog works on the window's device
 * manager and so must go before it.
 */
#include "core/standalone/PluginStandaloneWindow.h"

#include "core/processor/PluginHooks.h"
#include "core/resources/PluginResources.h"

namespace qx
{

namespace
{

// Local to the dialog: closing hides it, which ends its modal state and so deletes it.
class HideWhenClosedDialogWindow : public juce::DialogWindow
{
public:
    using juce::DialogWindow::DialogWindow;
    void closeButtonPressed() override { setVisible(false); }
};

// A processor without a bus in that direction, such as a synthesiser with no input, gives 0, and
// the device is then asked for no channels there.
int mainBusChannels(const juce::AudioProcessor& processor, bool input)
{
    const auto* bus = processor.getBus(input, 0);
    return bus != nullptr ? bus->getNumberOfChannels() : 0;
}

// A saved position that no display shows any more moves back inside the displays, keeping its size.
juce::Rectangle<int> placeOnDisplays(juce::Rectangle<int> wanted)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    juce::RectangleList<int> areas;
    for (const auto& display : displays.displays)
        areas.addWithoutMerging(display.userArea);
    // The list answers for all displays together, so a window lying across two adjoining ones
    // counts as shown and stays put. With no displays there is nothing to fit to.
    if (areas.isEmpty() || areas.containsRectangle(wanted))
        return wanted;

    const auto box = areas.getBounds();
    const int width = std::max(0, wanted.getWidth());
    const int height = std::max(0, wanted.getHeight());
    // With a box 1920 wide from x 0, a window 800 wide saved at x 2500 is limited to 0..1120 and
    // lands at 1120. One as wide as the box or wider has no room to move and takes the left edge.
    const int x = box.getWidth() > width ? juce::jlimit(box.getX(), box.getX() + box.getWidth() - width, wanted.getX())
                                         : box.getX();
    const int y = box.getHeight() > height
                      ? juce::jlimit(box.getY(), box.getY() + box.getHeight() - height, wanted.getY())
                      : box.getY();
    return {x, y, width, height};
}

// A saved state in JUCE's base64 form, "<size>.<characters>". JUCE's reader allocates whatever size the text
// claims, so a damaged file could ask for gigabytes or, with a negative size, for more than memory holds: the size
// must be a plain number that the characters can fill, six bits each.
bool decodeSavedState(const juce::String& text, juce::MemoryBlock& block)
{
    // Without a dot this is -1, which the clamp below turns into an empty size text and the next
    // test refuses.
    const int dot = text.indexOfChar('.');
    const auto sizeText = text.substring(0, juce::jmax(0, dot));
    // Eighteen digits always fit in 64 bits, so the conversion below cannot overflow; allowing
    // digits alone also rules out a minus sign.
    if (dot <= 0 || sizeText.length() > 18 || !sizeText.containsOnly("0123456789"))
        return false;
    const auto characters = static_cast<juce::int64>(text.length() - dot - 1);
    // Fourteen characters carry 84 bits, and 84 / 8 rounds down to 10, so a claimed size of 11
    // still passes and 12 is refused.
    if (sizeText.getLargeIntValue() > characters * 6 / 8 + 1)
        return false;
    return block.fromBase64Encoding(text);
}

} // namespace

//==============================================================================
SmartAudioDeviceSelector::SmartAudioDeviceSelector(juce::AudioDeviceManager& devices, int minInputs, int maxInputs,
                                                   int minOutputs, int maxOutputs, bool midiInputs, bool midiOutput,
                                                   bool stereoPairs, bool hideAdvanced)
    : juce::AudioDeviceSelectorComponent(devices, minInputs, maxInputs, minOutputs, maxOutputs, midiInputs, midiOutput,
                                         stereoPairs, hideAdvanced)
    , manager(devices)
{
    // JUCE's selector is a change listener too, so a plain `this` would be ambiguous between the
    // two bases. The destructor must name the same base, as the manager knows its listeners by
    // address.
    manager.addChangeListener(static_cast<DummyChangeListener*>(this));
    fitHeight();
}

SmartAudioDeviceSelector::~SmartAudioDeviceSelector()
{
    // Uses the manager, which therefore has to outlive the selector.
    manager.removeChangeListener(static_cast<DummyChangeListener*>(this));
}

void SmartAudioDeviceSelector::changeListenerCallback(juce::ChangeBroadcaster*)
{
    fitHeight();
}

// Keeps the width and measures the rows where they lie now, so the selector needs its width before
// this is called.
void SmartAudioDeviceSelector::fitHeight()
{
    if (getNumChildComponents() == 0)
    {
        setSize(getWidth(), 200);
        return;
    }
    // Rows reaching from y 15 to y 300 give a height of 315. Starting both at 100 keeps the margin
    // to 100 at most and the bottom to 100 at least.
    int top = 100;
    int bottom = 100;
    for (auto* child : getChildren())
    {
        top = std::min(top, child->getY());
        bottom = std::max(bottom, child->getBottom());
    }
    // The top margin again below the last row.
    setSize(getWidth(), bottom + top);
}

//==============================================================================
juce::File PluginStandaloneWindow::getSettingsFile()
{
    // The constructor asks after it has created the processor, so resources loaded by then decide
    // the folder.
    if (PluginResources::isInstanceLoaded())
        return PluginResources::getInstance()->getUserDataFolder().getChildFile("standalone.xml");
    const PluginResources::Settings defaults;
    // None at all rather than one among the installed files.
    if (!defaults.keepsUserDataApart())
        return {};
    return defaults.getUserDataFolder().getChildFile("standalone.xml");
}

PluginStandaloneWindow::PluginStandaloneWindow(const juce::String& title, juce::Colour colour, StartupKeys keys)
    : juce::DocumentWindow(title, colour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                           true)
    , backgroundColour(colour)
    , dialogColour(colour)
{
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    setUsingNativeTitleBar(true);

    // A processor reads its wrapper type from this setting while it is being constructed, so it is
    // set just before and put back just after, lest a later processor take it over.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    processor = createPluginCore();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    if (processor == nullptr)
    {
        // This asks the message loop to stop and then returns, so the window still exists for a
        // while with neither processor, settings nor device manager. The other methods check for
        // null because of it.
        juce::JUCEApplicationBase::quit();
        return;
    }

    settings = std::make_unique<SettingsFile>(getSettingsFile());

    // Starting values; the player prepares the processor again with the device's own rate and
    // block size.
    processor->setPlayConfigDetails(2, 2, 44100.0, 512);

    deviceManager = std::make_unique<juce::AudioDeviceManager>();
    // The player has no processor yet and plays silence until it is given one at the end. The
    // empty identifier below stands for every enabled MIDI input.
    deviceManager->addAudioCallback(&player);
    deviceManager->addMidiInputDeviceCallback({}, &player);

    // With alt held, `initialise` gets null and opens the default device. The `true` passed to it
    // allows the same fallback when the saved device cannot be opened.
    auto savedDevice = settings->getXmlValue("audioSetup");
    if (keys.alt)
        savedDevice.reset();
    // With no device at all this fails; the program still runs and the dialog can pick one later.
    juce::ignoreUnused(deviceManager->initialise(mainBusChannels(*processor, true), mainBusChannels(*processor, false),
                                                 savedDevice.get(), true, {}, nullptr));

    // Restored before the editor is created, so that the editor opens on the restored values.
    juce::MemoryBlock state;
    if (settings->containsKey("filterState") && decodeSavedState(settings->getValue("filterState"), state) &&
        state.getSize() > 0 && !keys.shift)
        processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    if (auto* editor = processor->createEditorIfNeeded())
    {
        setContentOwned(editor, true);
        if (editor->isResizable())
        {
            setResizable(true, false);
            // Stays at zero when there is no peer or the window system has not yet told the
            // frame's size.
            juce::BorderSize<int> frame;
            if (auto* peer = getPeer())
                if (const auto size = peer->getFrameSizeIfPresent())
                    frame = *size;
            const auto border = getContentComponentBorder();
            // The window's limits include its frame and border, the editor's do not. With 4 pixels
            // on either side, an editor minimum of 400 becomes 408 for the window.
            const int extraWidth = frame.getLeftAndRight() + border.getLeftAndRight();
            const int extraHeight = frame.getTopAndBottom() + border.getTopAndBottom();
            if (auto* limits = editor->getConstrainer())
                setResizeLimits(limits->getMinimumWidth() + extraWidth, limits->getMinimumHeight() + extraHeight,
                                limits->getMaximumWidth() + extraWidth, limits->getMaximumHeight() + extraHeight);
        }
    }

    // Comes after the editor, whose size the window has taken on; the size itself is not saved.
    restorePosition();
    player.setProcessor(processor.get());
}

void PluginStandaloneWindow::restorePosition()
{
    if (settings->containsKey("windowX") && settings->containsKey("windowY"))
        setBounds(placeOnDisplays(
            {settings->getIntValue("windowX"), settings->getIntValue("windowY"), getWidth(), getHeight()}));
    else
        centreWithSize(getWidth(), getHeight());
}

PluginStandaloneWindow::~PluginStandaloneWindow()
{
    // The dialog refers to the device manager, which goes below.
    if (settingsDialog != nullptr)
        delete settingsDialog.getComponent();

    // Saved before anything is torn down, so that a slow shutdown cannot lose the session.
    saveSettings();

    if (deviceManager != nullptr)
    {
        // Both calls match those of the constructor. Once they return, the device no longer calls
        // the player.
        deviceManager->removeMidiInputDeviceCallback({}, &player);
        deviceManager->removeAudioCallback(&player);
        deviceManager.reset();
    }
    // The player releases the processor's resources here, so the processor must still exist.
    player.setProcessor(nullptr);

    if (processor != nullptr && getContentComponent() != nullptr &&
        getContentComponent() == processor->getActiveEditor())
    {
        // The processor forgets its editor first, then the window, which owns the editor, deletes
        // it. Both must happen before the processor goes, as the editor refers to it.
        processor->editorBeingDeleted(processor->getActiveEditor());
        clearContentComponent();
    }
    processor.reset();
    settings.reset();
}

void PluginStandaloneWindow::saveSettings()
{
    // The settings are null when no processor could be created; the file is empty when the user
    // folder is refused.
    if (settings == nullptr || settings->getFile() == juce::File())
        return;
    settings->setValue("windowMaximised", isFullScreen());
    // A full-screen window lies at the display's corner, so the last ordinary position is kept
    // instead.
    if (!isFullScreen())
    {
        settings->setValue("windowX", getX());
        settings->setValue("windowY", getY());
    }
    // JUCE gives no XML while the device is a default that nobody has changed; the stored set-up
    // then stays.
    if (deviceManager != nullptr)
        if (const auto state = deviceManager->createStateXml())
            settings->setValue("audioSetup", state.get());
    if (processor != nullptr)
    {
        juce::MemoryBlock state;
        processor->getStateInformation(state);
        // A processor that failed to load has nothing to say; the last good session stays.
        if (state.getSize() > 0)
            settings->setValue("filterState", state.toBase64Encoding());
    }
    // A settings file that cannot be written keeps the last session it holds.
    settings->saveIfNeeded().wasOk();
}

void PluginStandaloneWindow::closeButtonPressed()
{
    // The application dismisses what is up before it quits.
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
    else
        juce::JUCEApplicationBase::quit();
}

void PluginStandaloneWindow::resized()
{
    // There is no content while the constructor is still setting up the window, nor once the
    // destructor has cleared it.
    if (auto* content = getContentComponent())
    {
        const auto border = getContentComponentBorder();
        content->setSize(getWidth() - border.getLeftAndRight(), getHeight() - border.getTopAndBottom());
    }
}

//==============================================================================
void PluginStandaloneWindow::showAudioSettingsDialog(juce::Component* centreAround, juce::LookAndFeel* selectorLook)
{
    showAudioSettingsDialog(AudioSettingsDialogOptions{centreAround, nullptr, selectorLook});
}

void PluginStandaloneWindow::showAudioSettingsDialog(const AudioSettingsDialogOptions& options)
{
    if (deviceManager == nullptr || processor == nullptr)
        return;
    auto selector = std::make_unique<SmartAudioDeviceSelector>(*deviceManager, 1, 2, 1, 2, processor->acceptsMidi(),
                                                               processor->producesMidi(), false, false);
    // `fitHeight` keeps this width and replaces the height, so the order matters.
    selector->setSize(settingsDialogWidth, settingsDialogHeight);
    selector->setLookAndFeel(options.lookAndFeel);
    selector->fitHeight();

    const float scale = options.centreAround != nullptr
                            ? juce::Component::getApproximateScaleFactorForComponent(options.centreAround)
                            : 1.0f;
    auto* dialog =
        new HideWhenClosedDialogWindow("Audio Settings", dialogColour, true, options.parent == nullptr, scale);
    // The frame first, so that fitting the window to the selector keeps the selector's own size.
    dialog->setUsingNativeTitleBar(true);
    dialog->setResizable(settingsDialogResizable, false);
    dialog->setContentOwned(selector.release(), true);
    if (options.parent != nullptr)
        options.parent->addAndMakeVisible(dialog);
    dialog->centreAroundComponent(options.centreAround, dialog->getWidth(), dialog->getHeight());
    // A modal dialog opening behind a window that stays on top would block the program unseen, so
    // one such window is enough to raise the dialog too.
    if (options.parent == nullptr && juce::TopLevelWindow::getNumTopLevelWindows() > 0)
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* other = juce::TopLevelWindow::getTopLevelWindow(i); other != dialog && other->isAlwaysOnTop())
            {
                dialog->setAlwaysOnTop(true);
                break;
            }
    // Becomes null when the dialog deletes itself, so the destructor deletes one that is still
    // open and no other.
    settingsDialog = dialog;
    dialog->enterModalState(true, nullptr, true);
}

} // namespace qx
