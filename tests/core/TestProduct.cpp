/*
 * Implements a small gain product for the framework to run on, together with the helpers that
 * tests use around it. A ProductEnvironment stores a factory in resourcesFactory(), which
 * qx::createPluginResources calls; a GainSetup then takes its effect from the catalog of those
 * resources, so the environment has to exist before a GainCore is made. Parameter values reach
 * GainEngine through setParameter, which keeps them in atomics that process reads. GainAutomation
 * carries values between the host's side and the core in both directions.
 */
#include "core/TestProduct.h"

#include "core/processor/PluginHooks.h"
#include "support/JuceFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qor::test
{

// Shared by all set-ups in the process. The counts run on from one test to the next unless reset,
// so compare them with a value taken beforehand.
std::atomic<int> GainSetup::alive{0};
std::atomic<int> GainSetup::created{0};
std::atomic<int> GainSetup::deletedOffMessageThread{0};

void GainEngine::process(float* const* outs, float* const* ins, int numSamples)
{
    // The gain is worked out once per block, so a parameter that changes meanwhile takes effect
    // from the next block. With power off it stays 1, whatever gain, mode and invert say.
    float gain = 1;
    if (power.load())
        gain = std::pow(10.0f, gainDb.load() / 20.0f) * modeFactor.load() * (invert.load() ? -1.0f : 1.0f);
    // Only channels present on both sides are written: with one input and two outputs, outs[1] is
    // not touched.
    for (int c = 0; c < juce::jmin(inputs, outputs); ++c)
        for (int i = 0; i < numSamples; ++i)
            outs[c][i] = ins[c][i] * gain;
}

void GainEngine::prepare(int numInputs, int numOutputs, float rate)
{
    // The two counts bound the channel loop in process, which therefore writes nothing before the
    // first prepare.
    inputs = numInputs;
    outputs = numOutputs;
    sampleRate = rate;
    ++prepareCount;
}

float GainEngine::setParameter(const qx::ParameterAddress&, int engineIndex, float value)
{
    // Counts each call, also one with an index that the switch does not know.
    ++pushes;
    switch (engineIndex)
    {
    case gainRow:
        gainDb.store(value);
        break;
    case powerRow:
        // Switches arrive as floats, and 0.5 or more means on.
        power.store(value >= 0.5f);
        break;
    case invertRow:
        invert.store(value >= 0.5f);
        break;
    case modeRow:
        modeFactor.store(value);
        break;
    default:
        break;
    }
    return value;
}

//==============================================================================
GainSetup::GainSetup()
{
    ++alive;
    // Needs the resources and their catalog to exist already, since the effect is created from
    // them.
    effect = qx::PluginResources::getInstance()->getCatalog()->createEffect(gainEffectId);
    engine.prepare(2, 2, 44100);
    engine.setTempo(120);
    // Sends the initial values, so that engine and effect agree from the start.
    for (int i = 0; i < effect->getNumParameters(); ++i)
        sendParameterToEngine(effect->getParameter(i)->getId());
}

GainSetup::~GainSetup()
{
    --alive;
    // Asks without creating, because a set-up may be deleted after the message manager has gone; a
    // missing manager counts as nothing.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && !manager->isThisTheMessageThread())
        ++deletedOffMessageThread;
}

qx::Parameter* GainSetup::findParameter(const qx::ParameterAddress& address, bool)
{
    // The set-up holds a single effect, so the name is enough and the rest of the address is not
    // looked at.
    return effect->findParameter(address.parameterName);
}

std::unique_ptr<juce::XmlElement> GainSetup::createXml()
{
    auto xml = std::make_unique<juce::XmlElement>("setup");
    // Must stay within the versions that loadFromXml accepts, which are 1 and 2.
    xml->setAttribute("version", 2);
    xml->setAttribute("setup_bpm", static_cast<double>(getBpm()));
    // addChildElement takes ownership of a raw pointer, hence the release.
    xml->addChildElement(effect->createXml().release());
    return xml;
}

juce::Result GainSetup::loadFromXml(const juce::XmlElement& element, int mode)
{
    if (!element.hasTagName("setup"))
        return juce::Result::fail("Wrong tag");
    // A missing attribute reads as 0 and is refused as too old.
    const int version = element.getIntAttribute("version", 0);
    if (version <= 0)
        return juce::Result::fail("The preset has been created with a version too old to be loaded");
    if (version >= 3)
        return juce::Result::fail("The preset has been created with a newer version and cannot be loaded");
    setBpm(static_cast<float>(element.getDoubleAttribute("setup_bpm", 120)));
    const auto* effectXml = element.getChildByName("effect");
    if (effectXml == nullptr)
        return juce::Result::fail("The preset seems to be malformed");
    // Only mode 1 loads as a preset; any other mode passes no flags.
    auto result = effect->loadFromXml(*effectXml, mode == 1 ? qx::Effect::LoadFlags::presetLoad : 0);
    // Runs also when the effect reported a failure, so that the engine follows whatever the effect
    // now holds.
    for (int i = 0; i < effect->getNumParameters(); ++i)
        sendParameterToEngine(effect->getParameter(i)->getId());
    return result;
}

//==============================================================================
GainCatalog::GainCatalog()
{
    // Set on the class and not on one parameter, and the lambdas ignore their two integers, so one
    // range of -24 to 24 dB serves every continuous engine parameter.
    qx::EngineContinuousParameter::setValueConverters(
        [](int, int, float& plain)
        {
            // Clamps through the reference, so the caller's plain value changes too: 30 dB becomes
            // 24 and gives 1. A value of -12 gives 12 / 48 = 0.25.
            plain = juce::jlimit(minGainDb, maxGainDb, plain);
            return (plain - minGainDb) / (maxGainDb - minGainDb);
        },
        [](int, int, float normalised) { return minGainDb + normalised * (maxGainDb - minGainDb); });

    auto effect = std::make_unique<CatalogEffect>(gainEffectId, "Gain", 0, gainTypeId, "");
    effect->addEngineParameter(qx::EngineContinuousParameter::create(-1, "gain", "Gain", gainRow, "dB", "", 0), "");
    // Held in a variable because it has to be excluded from presets before the effect takes it
    // over.
    auto power = qx::EngineBoolParameter::create(-1, "power", "Power", powerRow, true, "Off", "On", "");
    power->setExcludedFromPresets(true);
    effect->addEngineParameter(std::move(power), "");
    effect->addEngineParameter(
        qx::EngineBoolParameter::create(-1, "invert", "Invert", invertRow, false, "Normal", "Inverted", ""), "");
    // Each entry pairs a name with the factor that the engine stores and multiplies by, so 1.0 is
    // the neutral one.
    effect->addEngineParameter(qx::EngineListParameter::create(-1, "mode", "Mode", modeRow, 2,
                                                               {{"Off", 0.0f}, {"Soft", 0.5f}, {"Hard", 1.0f}}, ""),
                               "");
    addEffect(std::move(effect));
}

//==============================================================================
GainAutomation::GainAutomation(qx::PluginCore* owner, const juce::String& parameterId, float initialValue)
    : qx::PluginAutomation(owner, "ga" + parameterId, parameterId, initialValue)
    , bound(parameterId)
{
}

void GainAutomation::refreshFromCore()
{
    // Without a current set-up the last value stays as it is.
    if (auto* setup = getCore()->getCurrentSetup())
        setValueFromCore(setup->getParameterNormalised(bound));
}

void GainAutomation::applyHostValue(bool)
{
    // Counts every call, also those in which the host's value did not change, since the flag is
    // ignored.
    ++applied;
    getCore()->setParameterNormalised(bound, getValue(), true, nullptr);
}

GainCore::GainCore(const Settings& settings) : qx::PluginCore(settings)
{
    setLoadsStateInPlace(true);
    setLocksAudioForInPlaceLoad(false);
    // Makes one automation parameter for each effect parameter, in the effect's order, starting at
    // its default. Without a GainSetup there are none.
    if (auto* current = setup())
        for (int i = 0; i < current->getEffect().getNumParameters(); ++i)
        {
            auto* parameter = current->getEffect().getParameter(i);
            addAutomationParameter(
                std::make_unique<GainAutomation>(this, parameter->getId(), parameter->getDefaultNormalisedValue()));
        }
    // Comes last, when the automation parameters are all in place.
    markConstructed();
}

GainAutomation* GainCore::automation(const juce::String& parameterId) const
{
    // The cast skips automation parameters of other kinds; an id that nothing is bound to gives
    // null.
    for (auto* automation : getAutomationParameters())
        if (auto* gain = dynamic_cast<GainAutomation*>(automation); gain != nullptr && gain->bound == parameterId)
            return gain;
    return nullptr;
}

//==============================================================================
TestInstallation::TestInstallation(bool withRecord)
    : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
               .getChildFile("qor-framework-" + juce::Uuid().toString()))
    , userBase(root.getChildFile("user"))
    , system(root.getChildFile("system"))
{
    // Creates the root along with it, but not the user folder. The fresh Uuid in the root's name
    // keeps tests that run at the same time apart.
    system.createDirectory();
    if (withRecord)
        writeRecord("<installation installedVersion=\"" + qx::PluginResources::getRunningVersion() + "\"/>");
}

TestInstallation::~TestInstallation()
{
    root.deleteRecursively();
}

void TestInstallation::writeRecord(const juce::String& content) const
{
    system.getChildFile("installation-info.xml").replaceWithText(content);
}

qx::PluginResources::Settings TestInstallation::settings() const
{
    return qx::PluginResources::Settings().withBaseFolder(userBase).withSystemFolder(system);
}

std::function<std::unique_ptr<qx::PluginResources>()>& resourcesFactory()
{
    // A local static is built on first use, so the order in which source files are initialised
    // does not matter.
    static std::function<std::unique_ptr<qx::PluginResources>()> factory;
    return factory;
}

ProductEnvironment::ProductEnvironment(int presetsPerBank)
{
    auto settings = installation.settings();
    settings.withPresetsPerBank(presetsPerBank);
    // Captures the settings by value, so the factory does not depend on this function's locals.
    resourcesFactory() = [settings]() -> std::unique_ptr<qx::PluginResources>
    {
        auto resources = std::make_unique<GainResources>(settings);
        if (!resources->initialise())
            return nullptr;
        return resources;
    };
}

ProductEnvironment::~ProductEnvironment()
{
    // Runs before the installation member is destroyed, so no resources can be created on folders
    // that are already deleted.
    resourcesFactory() = nullptr;
}

// Takes the gain from the engine as well as the state from the core, so a value restored in one
// but not in the other shows up. The current set-up must be a GainSetup.
CoreSnapshot::CoreSnapshot(GainCore& core)
    : state(core.createStateXml(static_cast<int>(qx::StateMode::host))->toString())
    , dirty(core.isSetupDirty())
    , sourceName(core.getCurrentSetup()->getSourcePresetName())
    , sourceId(core.getCurrentSetup()->getSourcePresetId())
    , undoSize(core.getUndoHistory().size())
    , undoPosition(core.getUndoHistory().getPosition())
    , engineGain(core.setup()->engine.gainDb.load())
{
}

void CoreSnapshot::expectSameAs(const CoreSnapshot& before) const
{
    EXPECT_EQ(state, before.state);
    EXPECT_EQ(dirty, before.dirty);
    EXPECT_EQ(sourceName, before.sourceName);
    EXPECT_EQ(sourceId, before.sourceId);
    EXPECT_EQ(undoSize, before.undoSize);
    EXPECT_EQ(undoPosition, before.undoPosition);
    EXPECT_EQ(engineGain, before.engineGain);
}

std::unique_ptr<juce::AudioProcessor> createWithoutInstallationRecord()
{
    const TestInstallation missing{false};
    resourcesFactory() = [&]() -> std::unique_ptr<qx::PluginResources>
    {
        auto resources = std::make_unique<GainResources>(missing.settings());
        return resources->initialise() ? std::move(resources) : nullptr;
    };
    auto processor = qx::createPluginCore();
    // The factory refers to the local installation and must not outlive it. This also drops a
    // factory set by a ProductEnvironment, so do not call it while one is in use.
    resourcesFactory() = nullptr;
    return processor;
}

bool runMessagesUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return fixtures::pumpUntil(condition, timeoutMs);
}

} // namespace qor::test

//==============================================================================
namespace qx
{

std::unique_ptr<PluginResources> createPluginResources()
{
    auto& factory = qor::test::resourcesFactory();
    // With no factory set the answer is null, the same as when the resources fail to initialise.
    return factory ? factory() : nullptr;
}

std::unique_ptr<PluginSetup> createPluginSetup()
{
    return std::make_unique<qor::test::GainSetup>();
}

std::unique_ptr<juce::AudioProcessor> createPluginCore()
{
    return PluginCore::releaseEffectiveProcessor(std::make_unique<qor::test::GainCore>());
}

} // namespace qx
