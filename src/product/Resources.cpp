/*
 * Sets up the product's resources: settings, preferences, the archive and the catalogue.
 * createPluginResources builds and initialises them and hands them out only once they are loaded.
 * The meter calibration is stored as an integer preference, and its carer decodes that integer and
 * sends the result to a row of the engine's mailbox.
 */
#include "product/Resources.h"

#include "core/processor/PluginHooks.h"
#include "core/resources/StuffRepository.h"
#include "product/Catalog.h"
#include "product/EngineMailbox.h"
#include "ResourceDigest.h"

#include <cmath>

QorsResources::QorsResources(const Settings& resourceSettings) : qx::PluginResources(resourceSettings) {}

QorsResources::~QorsResources() = default;

void QorsResources::registerPreferences(qx::PreferencesSet* set)
{
    set->addPreference(showScribblesId, "showScribbles", true, true);
    set->addPreference(userScalePercentId, "userScalePercent", 100, true);
    set->addPreference(importExportDirectoryId, "importExportDirectory",
                       juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getFullPathName(), true);
}

//==============================================================================
Resources::Resources() : Resources(productSettings()) {}

Resources::Resources(const Settings& resourceSettings) : QorsResources(productSettings(resourceSettings)) {}

qx::PluginResources::Settings Resources::productSettings(Settings base)
{
    base.withPresetsPerBank(0).withUserDatabaseSeeding(true);
    return base;
}

bool Resources::loadRepository(qx::StuffRepository* target)
{
    const auto file = getSystemDataFolder().getChildFile("box_main.bin");
    // The digest passed along is compiled into the program, so exchanging the archive also means
    // rebuilding with its new digest. On failure the message names the full path that was tried.
    if (target->loadArchive(file, qor::build::resourceArchiveMd5))
        return true;
    getLoadErrorMessage() = "unable to load: " + file.getFullPathName();
    return false;
}

void Resources::registerPreferences(qx::PreferencesSet* set)
{
    // The override replaces the base version, so without this call the editor's preferences would
    // not be registered.
    QorsResources::registerPreferences(set);
    set->addPreference(oversamplingEnabledId, "oversamplingEnabled", 0, false);
    set->addPreference(meterCalibrationId, "meterCalibration", defaultMeterCalibrationCode, false);
}

std::unique_ptr<qx::PluginCatalog> Resources::createCatalog()
{
    return std::make_unique<Catalog>();
}

//==============================================================================
MeterCalibrationCarer::MeterCalibrationCarer(qx::PreferencesSet& preferences, int id, EngineMailbox& mailbox,
                                             int calibrationRow)
    : SinglePreferenceCarer(preferences, id)
    , target(mailbox)
    , row(calibrationRow)
{
}

int MeterCalibrationCarer::toPreferenceValue(float db)
{
    // nearbyint rounds half to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(db * 1000.0f)) + 1000000;
}

float MeterCalibrationCarer::toDecibels(int code)
{
    // In 64 bits: a code from the file may lie anywhere in int's range.
    return static_cast<float>(static_cast<juce::int64>(code) - 1000000) / 1000.0f;
}

void MeterCalibrationCarer::applyPreferenceValue()
{
    // Reads the stored code afresh each time, so the row follows the preference and the carer
    // keeps no copy of its own.
    const int code = set.getInt(preferenceId);
    target.setParameter(row, toDecibels(code));
}

//==============================================================================
namespace qx
{

std::unique_ptr<PluginResources> createPluginResources()
{
    auto resources = std::make_unique<Resources>();
    // Initialising comes first, and isLoaded is asked only if that succeeded. On either failure
    // the object is destroyed on return and the caller gets null.
    if (!resources->initialise() || !resources->isLoaded())
        return nullptr;
    resources->setTooltipsEnabled(true, nullptr);
    return resources;
}

} // namespace qx
