/*
 * Builds a playable set-up around the catalogue's effect and keeps effect, notes, tempo and engine
 * in step with a saved state. The effect holds the parameter values; after construction and after
 * a successful load they are all sent to the engine through the mailbox. Loading goes through the
 * version check, an upgrade of old states, and then the effect itself.
 */
#include "product/Setup.h"

#include "core/parameters/PluginCatalog.h"
#include "core/processor/PluginCore.h"
#include "core/resources/PluginResources.h"
#include "core/resources/PreferencesSet.h"
#include "dsp/effect/TPublicEffect.h"
#include "product/Catalog.h"
#include "product/engine/EffectFactory.h"
#include "product/engine/QorPlixDSP.h"
#include "product/Resources.h"

namespace
{

std::unique_ptr<qx::Effect> createProductEffect()
{
    // Missing resources, a missing catalogue and an effect that cannot be created all end as null,
    // and so in the one exception below. It leaves the Setup constructor, so no half-built set-up
    // remains.
    auto* resources = qx::PluginResources::getInstance();
    auto* catalog = resources != nullptr ? resources->getCatalog() : nullptr;
    auto effect = catalog != nullptr ? catalog->createEffect(Catalog::effectId) : nullptr;
    // Without the catalogue nothing can be built; the core only makes set-ups once the resources loaded.
    if (effect == nullptr)
        throw std::runtime_error("The product catalogue is not loaded");
    return effect;
}

} // namespace

// Older states named the drive's clipper switch differently and stored it the other way up.
void Setup::upgradeFromVersion1(juce::XmlElement& setup)
{
    // A state without an effect or a parameter list skips the loop and only gets the new version
    // number.
    if (auto* parameters = setup.getChildByName("effect") != nullptr
                               ? setup.getChildByName("effect")->getChildByName("parameters")
                               : nullptr)
        for (auto* child : parameters->getChildIterator())
            if (child->getStringAttribute("name") == "clipper" && child->hasTagName("parameter"))
            {
                const double old = child->getDoubleAttribute("user_value");
                // An old value of 0 becomes 1.0 and an old 1 becomes -0.5. A missing value reads
                // as 0 and so becomes 1.0 too.
                child->setAttribute("user_value", old < 0.5 ? 1.0 : -0.5);
                child->setAttribute("name", "clip_level");
            }
    setup.setAttribute("version", 2);
}

Setup::Setup()
    : QorsSetup(createProductEffect(), std::make_unique<TPublicEffect>(createEffectModel(Catalog::engineTypeId)),
                QorPlixDSP::rowCount)
{
    // Starting values, so that the processor has a format and a tempo before any parameter reaches
    // it.
    prepare(2, 2, 44100);
    setTempo(120);
    getProcessor().reset();

    if (auto* resources = qx::PluginResources::getInstance(); resources != nullptr && resources->getPreferences())
    {
        // The carer keeps a reference to the mailbox, which belongs to the base class and so
        // outlives this class's members. Without preferences no carer is made.
        meterCalibration = std::make_unique<MeterCalibrationCarer>(
            *resources->getPreferences(), Resources::meterCalibrationId, getMailbox(), QorPlixDSP::meterCalibration);
        meterCalibration->refresh();
    }
    sendAllParametersToEngine();
    // No audio thread owns the processor yet: it starts with the state and a first reading.
    getMailbox().flush();
}

Setup::~Setup() = default;

qx::Parameter* Setup::findParameter(const qx::ParameterAddress& address, bool)
{
    // Only the name counts; the rest of the address and the flag are ignored.
    return getEffect().findParameter(address.parameterName);
}

void Setup::sendParameterToEngine(const qx::ParameterAddress& address)
{
    // Parameters with this prefix stay in the effect and are not sent to the engine, neither
    // singly nor in the loop that sends them all.
    if (address.parameterName.startsWith("link_"))
        return;
    qx::PluginSetup::sendParameterToEngine(address);
}

void Setup::sendAllParametersToEngine()
{
    // Needs its name: an unnamed object would end at the semicolon, while this one spans every
    // send up to the end of the function.
    const EngineMailbox::Batch together(getMailbox());
    for (int i = 0; i < getEffect().getNumParameters(); ++i)
        sendParameterToEngine(getEffect().getParameter(i)->getId());
}

std::unique_ptr<juce::XmlElement> Setup::createXml()
{
    auto xml = QorsSetup::createXml();
    xml->setAttribute("version", xmlVersion);
    xml->setAttribute("setup_bpm", static_cast<double>(getBpm()));
    // Releasing the pointer hands the element over to its new parent, which deletes it.
    xml->addChildElement(getEffect().createXml().release());
    return xml;
}

juce::Result Setup::loadFromXml(const juce::XmlElement& element, int mode)
{
    // The upgrade rewrites names and values, and the caller's element has to stay as it is.
    juce::XmlElement copy(element);
    // Runs ahead of the checks, so the notes are already replaced when a state is refused further
    // down.
    loadScribblesFromXml(copy);

    if (!copy.hasTagName("setup"))
        return juce::Result::fail("Wrong tag: \"setup\" expected, got \"" + copy.getTagName() + "\" instead");

    // A missing version reads as 0 and is refused as too old. 1 is upgraded, 2 is taken as it is,
    // and 3 or more is refused.
    const int version = copy.getIntAttribute("version", 0);
    if (version <= 0)
        return juce::Result::fail("The preset has been created with a version too old to be loaded");
    if (version >= 3)
        return juce::Result::fail("The preset has been created with a newer version and cannot be loaded");
    if (version == 1)
        upgradeFromVersion1(copy);

    setBpm(static_cast<float>(copy.getDoubleAttribute("setup_bpm", 120)));

    const auto* effectXml = copy.getChildByName("effect");
    if (effectXml == nullptr)
        return juce::Result::fail("The preset seems to be malformed");
    if (effectXml->getStringAttribute("id") != getEffect().getId())
        return juce::Result::fail("This is not a preset for " + getEffect().getName());

    const int flags = mode == static_cast<int>(qx::StateMode::preset) ? qx::Effect::LoadFlags::presetLoad
                                                                      : qx::Effect::LoadFlags::none;
    if (const auto loaded = getEffect().loadFromXml(*effectXml, flags); loaded.failed())
        return loaded;

    // The load changed only the effect's values; the engine keeps the former ones until they are
    // sent. A failed load returns before this point.
    sendAllParametersToEngine();
    return juce::Result::ok();
}

MeterReadings Setup::getMeterReadings()
{
    // One read supplies all ten values. The positions are a contract with whatever fills the
    // meters: 0 to 2 main, 3 to 5 side, 6 and 7 output, 8 and 9 drive.
    const auto m = getMailbox().readMeters();
    MeterReadings readings;
    readings.mainLeft = m[0];
    readings.mainRight = m[1];
    readings.mainGainReduction = m[2];
    readings.sideLeft = m[3];
    readings.sideRight = m[4];
    readings.sideGainReduction = m[5];
    readings.outputLeft = m[6];
    readings.outputRight = m[7];
    readings.mainDrive = m[8];
    readings.sideDrive = m[9];
    return readings;
}
