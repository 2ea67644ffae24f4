#pragma once

#include "core/resources/PluginResources.h"
#include "core/resources/PreferencesSet.h"
#include "core/threads/LambdaThread.h"

class EngineMailbox;

// The product line's resources: the editor's preferences and a launcher whose threads end with the resources.
class QorsResources : public qx::PluginResources
{
public:
    enum PreferenceId : int
    {
        showScribblesId = 0x2000000,
        userScalePercentId = 0x2000001,
        importExportDirectoryId = 0x2000002,
    };

    explicit QorsResources(const Settings& resourceSettings);
    ~QorsResources() override;

    void registerPreferences(qx::PreferencesSet* set) override;

    [[nodiscard]] qx::LambdaThreadLauncher& getThreadLauncher() { return threadLauncher; }
    [[nodiscard]] juce::CriticalSection& getLock() { return lock; }

private:
    qx::LambdaThreadLauncher threadLauncher;
    juce::CriticalSection lock;
};

// This product's resources: the graphics archive, the processor's preferences and the catalogue.
class Resources : public QorsResources
{
public:
    enum PreferenceId : int
    {
        // Stored only; nothing reads it.
        oversamplingEnabledId = 1,
        meterCalibrationId = 2,
    };

    // The meter calibration's stored code for -14 dB.
    static constexpr int defaultMeterCalibrationCode = 986000;

    Resources();
    // For installations elsewhere than the default folders.
    explicit Resources(const Settings& resourceSettings);

    bool loadRepository(qx::StuffRepository* target) override;
    void registerPreferences(qx::PreferencesSet* set) override;
    std::unique_ptr<qx::PluginCatalog> createCatalog() override;

    // The product's settings: banks of any size, and a new user database seeded from the factory one.
    [[nodiscard]] static Settings productSettings(Settings base = {});
};

// Sends the meter-calibration preference (a code: dB * 1000 + 1000000) to the processor's calibration row.
class MeterCalibrationCarer : public qx::PreferencesSet::SinglePreferenceCarer
{
public:
    MeterCalibrationCarer(qx::PreferencesSet& preferences, int id, EngineMailbox& mailbox, int calibrationRow);

    // The stored code of a calibration in dB, rounded to the nearest step (ties to even).
    [[nodiscard]] static int toPreferenceValue(float db);
    [[nodiscard]] static float toDecibels(int code);

protected:
    void applyPreferenceValue() override;

private:
    EngineMailbox& target;
    int row = 0;
};
