/*
 * Stands in for a product that could not load: a processor that outputs silence, and an editor
 * that names the failure and opens a message box with the reason. The box appears once shortly
 * after the editor is created and again on each click. The processor keeps the failed core, if
 * there is one, to answer the host's questions about bus layouts.
 */
#include "core/processor/FailedAudioProcessor.h"

#include "core/processor/PluginCore.h"
#include "core/resources/PluginResources.h"
#include "core/util/UserDialogs.h"
#include "ProductInfo.h"

namespace qx
{

namespace
{

void showErrorBox()
{
    UserDialogs::get().showAlert(UserDialogs::Icon::warning, juce::String(qor::build::productName) + " Error",
                                 PluginResources::getLoadErrorMessage(), "OK", nullptr);
}

// Tells the user that the product failed to load; a click shows why.
class FailedAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::AsyncUpdater
{
public:
    explicit FailedAudioProcessorEditor(juce::AudioProcessor& owner) : juce::AudioProcessorEditor(owner)
    {
        setSize(300, 200);
        // Clicks go to the editor itself and not to child components, so its whole area acts as
        // the link.
        setInterceptsMouseClicks(true, false);
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
        // Defers the message box until the message loop runs again, so it does not open inside the
        // constructor while the host is still waiting for the editor.
        triggerAsyncUpdate();
    }

    // An editor closed before the deferred call arrives must cancel it, or the callback would
    // reach a destroyed object.
    ~FailedAudioProcessorEditor() override { cancelPendingUpdate(); }

    void mouseUp(const juce::MouseEvent&) override { showErrorBox(); }

    void paint(juce::Graphics& g) override
    {
        const int w = getWidth();
        const int h = getHeight();
        // Too small for readable text; this also keeps the rectangle heights below from being used
        // at sizes where little is left of them.
        if (w < 10 || h < 5)
            return;
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff202020), 0, 0, juce::Colour(0xff8f2020), 0,
                                               static_cast<float>(h), false));
        g.fillAll();

        const juce::String title = juce::String(qor::build::productName) + " failed to load";
        g.setFont(fontSpanning(juce::Font(100.0f, juce::Font::bold), title, w));
        // The title sits at the bottom of the upper half and the link near the top of the lower
        // half. At a height of 200 the title gets 0 to 100 and the link 110 to 200, so they meet
        // around the middle.
        drawShadowed(g, title, {3, 3, w, h / 2}, {0, 0, w, h / 2}, juce::Justification::centredBottom);

        const juce::String link = "Click here for more information";
        g.setFont(fontSpanning(juce::Font(100.0f, juce::Font::underlined), link, w));
        drawShadowed(g, link, {2, h / 2 + 12, w, h / 2 - 10}, {0, h / 2 + 10, w, h / 2 - 10},
                     juce::Justification::centredTop);
    }

private:
    void handleAsyncUpdate() override { showErrorBox(); }

    // The height at which the text spans 90 per cent of the width.
    static juce::Font fontSpanning(juce::Font font, const juce::String& text, int width)
    {
        // Expects a font of height 100, as width grows in proportion to height. Text 500 wide at
        // that height in a 300 wide editor gets 300 / 500 * 90 = 54, which makes it 270 wide.
        // Empty text keeps its height, avoiding a division by zero.
        const float textWidth = font.getStringWidthFloat(text);
        if (textWidth > 0)
            font.setHeight(static_cast<float>(width) / textWidth * (100.0f * 0.9f));
        return font;
    }

    static void drawShadowed(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> shadow,
                             juce::Rectangle<int> face, juce::Justification justification)
    {
        // The shadow has to be drawn first, so that the light text covers it where the two
        // overlap.
        g.setColour(juce::Colour(0xff171717));
        g.drawText(text, shadow, justification, true);
        g.setColour(juce::Colour(0xfff0f0f0));
        g.drawText(text, face, justification, true);
    }
};

class FailedAudioProcessor : public juce::AudioProcessor
{
public:
    explicit FailedAudioProcessor(std::unique_ptr<PluginCore> failedCore) : core(std::move(failedCore)) {}

    const juce::String getName() const override { return {}; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    // Silences the buffer instead of passing the input through; a buffer already marked as cleared
    // is left as it is.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (!buffer.hasBeenCleared())
            buffer.clear();
    }
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new FailedAudioProcessorEditor(*this); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // Leaves the block untouched, and setStateInformation() ignores what it is given, so no
    // settings are saved or restored here.
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    bool isBusesLayoutSupported(const BusesLayout& layout) const override
    {
        // The core's answer takes precedence, so the host sees the layouts the product itself
        // would accept. Without a core, the main input and output must match and be mono or
        // stereo: stereo to stereo passes, mono to stereo does not.
        if (core != nullptr)
            return core->checkBusesLayoutSupported(layout);
        const auto in = layout.getMainInputChannelSet();
        const auto out = layout.getMainOutputChannelSet();
        return !in.isDisabled() && in == out &&
               (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
    }

private:
    std::unique_ptr<PluginCore> core;
};

} // namespace

// Takes over the core, which then lives as long as the processor. Null is allowed and selects the
// simple layout rule.
std::unique_ptr<juce::AudioProcessor> createFailedAudioProcessor(std::unique_ptr<PluginCore> core)
{
    return std::make_unique<FailedAudioProcessor>(std::move(core));
}

} // namespace qx
