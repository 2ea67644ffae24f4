#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/effect/TableEffect.h"
#include "models/console/MixBusDSP.h"
#include "models/console/TapeMachineSim.h"

#include <array>

// A console channel, a tape machine and the console's summing bus in series, with a mix gain before the bus. Its
// rows drive the three parts; it adds a meter on the tape's output.
class ConsoleTape : public TableEffect
{
public:
    static constexpr int effectId = 407;

    enum Row
    {
        consolePower,
        consoleModel,
        inputTrim,
        micPre,
        mixLevel,
        tolerance,
        instance,
        meterInputMode,
        meterOutputMode,
        tapePower,
        recLevel,
        playBackLevel,
        tapeSpeed,
        bias,
        wowFlutter,
        meterTapeMode,
        meterTapeSource,
        meterCalibration,
        meterFullScale,
        oversampling,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        integer("Console Power", 0, 1),
        integer("Console model", 0, 2),
        linear("Input Trim", -6, 6, "dB"),
        integer("Mic Pre On/Off", 0, 1),
        row(Taper::linearWithOff, "Mix Level", -24, 6, "dB"),
        integer("Tolerance On/Off", 0, 1),
        integer("Instance count", 0, 15),
        integer("Meter Input VU/PPM", 0, 1),
        integer("Meter Output VU/PPM", 0, 1),
        integer("Tape Power", 0, 1),
        linear("Rec Level", -24, 24, "dB"),
        linear("Play Back Level", -24, 24, "dB"),
        integer("Tape Speed", 0, 2),
        integer("Bias", 0, 1),
        linear("Wow Flutter", 0, 100),
        integer("Meter Tape VU/PPM", 0, 1),
        integer("Meter Tape In/Out", 0, 1),
        linear("Meter calibration", -36, 0, "dB"),
        linear("Fondo scala meter", 0, 24, "dB"),
        integer("Oversampling", 0, 1),
    };

    // Meter indices of getMeter, in dB.
    enum Meter
    {
        inputMeter,      // the channel part's louder channel
        tapeMeter,       // the tape's input or its output, as "Meter Tape In/Out" says
        outputMeter,     // the bus part's louder channel
        tapeInputMeter,  // the tape's louder channel, 1.5 dB low
        tapeOutputMeter, // the tape's output
    };

    // The parts start at their placeholder rate; the owner prepares the model before its first block.
    ConsoleTape();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    float getMeter(int index) override;
    void tickMeters(int elapsedMs) override;
    // The console's and the tape's power follow both their switch and this state; nothing else is reset.
    void setActive(int state) override;

protected:
    void applyParameter(int index, float value, float normalised) override;
    [[nodiscard]] int latencySamples() const override { return tape.saturationLatency(); }

private:
    void applyConsolePower();
    void applyTapePower();

    // Held by value and built in this order: the channel, the bus, the tape.
    MixBusDSP channelStrip;
    MixBusDSP busStrip;
    TapeMachineSim tape;

    MeterBallistics tapeOutput;
    float tapeOutputReading = 0.01f; // the meter's output after the last block
    SmoothedGain mix;

    bool consolePowerOn = true;
    bool consoleOn = true; // console power while the model is active
    bool tapePowerOn = true;
    bool readsTapeOutput = false;

    int channels = 2;
    float sampleRate = 1.0f;
    std::array<BlockBuffer, 2> tapeBlocks{};
};
