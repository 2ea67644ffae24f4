/*
 * Connects the product to the plug-in framework: it supplies the processor core and the set-up,
 * and the core exposes the effect's parameters to the host. The base classes are constructed first
 * and provide the current set-up, from which the constructor creates one automation per parameter.
 * The editor comes from a factory that is installed separately, with an error label as the
 * fallback. That factory and the nesting depth of the timing records are shared by the whole
 * process, not held per core.
 */
#include "product/Core.h"

#include "core/processor/PluginHooks.h"
#include "core/resources/PluginResources.h"
#include "product/Catalog.h"
#include "product/Setup.h"
#include "ProductInfo.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <new>

namespace
{

// A local static is created on first use, so a factory can be installed even during static
// initialisation, whatever the order of the translation units.
Core::EditorFactory& editorFactory()
{
    static Core::EditorFactory factory;
    return factory;
}

// Counts the living records of all threads, so a record on another thread also deepens the indent.
std::atomic<int> timingDepth{0};

int roundUpToInt(float value)
{
    const double up = std::ceil(static_cast<double>(value));
    if (up >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(up);
}

} // namespace

// Static because it runs while the base class is being initialised, before this object's own part
// exists.
qx::PluginCore::Settings Core::coreSettings()
{
    return qx::PluginCore::Settings()
        .withPlayPositionFeed(false)
        .withUndoSnapshotPerGesture(false)
        .withLatencyReporting(true)
        .withBuses(juce::AudioProcessor::BusesProperties()
                       .withInput("Input", juce::AudioChannelSet::stereo(), true)
                       .withOutput("Output", juce::AudioChannelSet::stereo(), true));
}

//==============================================================================
Core::Core() : QorsCore(coreSettings(), false)
{
    // Without resources or a set-up there is nothing to bind to, so the core stays without host
    // parameters. Each Automation reads its name and default from the current set-up while it is
    // being constructed.
    if (!qx::PluginResources::isInstanceLoaded() || getCurrentSetup() == nullptr)
        return;
    auto& effect = getProductSetup()->getEffect();
    for (int i = 0; i < effect.getNumParameters(); ++i)
        addAutomationParameter(std::make_unique<Automation>(this, effect.getParameter(i)->getId()));
}

Setup* Core::getProductSetup() const
{
    return dynamic_cast<Setup*>(getCurrentSetup());
}

// Extra buses may have up to two channels, but the main pair must be mono to mono or stereo to
// stereo; mono to stereo is refused.
bool Core::isBusesLayoutSupported(const BusesLayout& layout) const
{
    for (const auto& bus : layout.inputBuses)
        if (bus.size() > 2)
            return false;
    for (const auto& bus : layout.outputBuses)
        if (bus.size() > 2)
            return false;
    const int in = layout.getMainInputChannels();
    const int out = layout.getMainOutputChannels();
    if (layout.inputBuses.isEmpty() || in == 0)
        return false;
    return (in == 1 && out == 1) || (in == 2 && out == 2);
}

juce::Component* Core::createEditorContent()
{
    // Without the memory for its artwork the editor can't be built; the label says that it failed, and the
    // program runs on.
    try
    {
        // An empty factory and a null editor both fall through to the label. The raw pointer
        // passes ownership to the caller.
        if (auto& factory = editorFactory())
            if (auto editor = factory(*this))
                return editor.release();
    }
    catch (const std::bad_alloc&)
    {
    }
    return createErrorLabel("Error loading graphic resources.\n\nTo fix the issue, please re-install\n" +
                            juce::String(qor::build::productName) + " ver. " + qor::build::productVersion)
        .release();
}

void Core::setEditorFactory(EditorFactory factory)
{
    editorFactory() = std::move(factory);
}

//==============================================================================
juce::Point<int> getTextBlockSize(const juce::String& text, const juce::Font& font)
{
    // Empty lines count: the editor's error text has two breaks in a row and gives four lines, 80
    // high in a font of 20. An empty text gives no lines and a size of zero.
    juce::StringArray lines;
    lines.addTokens(text, "\n", "");
    float width = 0;
    float height = 0;
    for (const auto& line : lines)
    {
        width = std::max(width, font.getStringWidthFloat(line));
        height += font.getHeight();
    }
    return {roundUpToInt(width), roundUpToInt(height)};
}

std::unique_ptr<juce::Label> createErrorLabel(const juce::String& text)
{
    auto label = std::make_unique<juce::Label>("error message", text);
    const juce::Font font(20.0f, juce::Font::bold);
    label->setFont(font);
    label->setColour(juce::Label::backgroundColourId, juce::Colour(0xff8b0000));
    label->setColour(juce::Label::textColourId, juce::Colour(0xffffffff));
    label->setBorderSize(juce::BorderSize<int>(40));
    label->setJustificationType(juce::Justification::centredLeft);
    const auto size = getTextBlockSize(text, font);
    // The border of 40 takes space on both sides, hence 80 in each direction.
    label->setSize(size.x + 80, size.y + 80);
    return label;
}

//==============================================================================
ScopedTimingRecord::ScopedTimingRecord(const juce::String& labelText, Sink sinkToUse)
    : label(labelText)
    , sink(std::move(sinkToUse))
{
    ++timingDepth;
    startMs = juce::Time::getMillisecondCounter();
}

ScopedTimingRecord::~ScopedTimingRecord()
{
    // The depth is read after the decrement, so an outermost record gets no dots and one nested
    // inside it gets one.
    const int depth = --timingDepth;
    // Both times are unsigned, so the difference stays right when the counter wraps around between
    // them.
    const auto endMs = juce::Time::getMillisecondCounter();
    if (sink)
        sink(juce::String::repeatedString(".", depth) + "Measured " + juce::String(endMs - startMs) + " ms for " +
             label);
}

//==============================================================================
namespace qx
{

std::unique_ptr<juce::AudioProcessor> createPluginCore()
{
    const ScopedTimingRecord timing("plug-in loading");
    auto core = std::make_unique<Core>();
    core->markConstructed();
    // The processor handed out may be another object than the core, which then lives on behind it.
    return PluginCore::releaseEffectiveProcessor(std::move(core));
}

std::unique_ptr<PluginSetup> createPluginSetup()
{
    return std::make_unique<Setup>();
}

} // namespace qx
