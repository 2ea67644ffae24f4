#pragma once

#include "product/QorsSetup.h"

#include <memory>

class MeterCalibrationCarer;

// The ten meter read-outs of the processor that the editor shows.
struct MeterReadings
{
    float mainLeft = 0;
    float mainRight = 0;
    float mainGainReduction = 0;
    float mainDrive = 0;
    float sideLeft = 0;
    float sideRight = 0;
    float sideGainReduction = 0;
    float sideDrive = 0;
    float outputLeft = 0;
    float outputRight = 0;
};

// The product's engine: the catalogue effect's values, the mastering processor, and the set-up XML.
class Setup : public QorsSetup
{
public:
    static constexpr int xmlVersion = 2;

    Setup();
    ~Setup() override;

    qx::Parameter* findParameter(const qx::ParameterAddress& address, bool forWriting) override;
    void sendParameterToEngine(const qx::ParameterAddress& address) override;
    std::unique_ptr<juce::XmlElement> createXml() override;
    juce::Result loadFromXml(const juce::XmlElement& element, int mode) override;

    // Every parameter, in effect order; they reach the processor together.
    void sendAllParametersToEngine();

    // A version-1 state as version 2: the drive's clipper switch, stored the other way up, becomes "clip_level".
    static void upgradeFromVersion1(juce::XmlElement& setup);

    // The latest reading; each call also asks for the next one, which advances the held read-outs once.
    [[nodiscard]] MeterReadings getMeterReadings();

private:
    std::unique_ptr<MeterCalibrationCarer> meterCalibration;
};
