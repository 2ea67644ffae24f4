#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/effect/TableEffect.h"
#include "models/saturation/DBX180A.h"
#include "models/saturation/Dolby361.h"

#include <array>

// The enhancer with two interchangeable companders. Its rows reach both, so either can be selected at any time
// without sending the settings again; only the selected one runs.
class QorSorvane final : public TableEffect
{
public:
    static constexpr int effectId = 409;

    enum Row
    {
        model,
        dry,
        wet,
        vocalMod,
        compression,
        level,
        rowCount
    };

    enum class Model
    {
        fourBand = 0,
        feedback = 1,
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        integer("Model", 0, 1),     linear("Dry", 0, 100, "%"),         linear("Wet", 0, 100, "%"),
        integer("Vocal Mod", 0, 1), linear("Compression", 0, 100, "%"), linear("Level", -15, 15, "dB"),
    };

    QorSorvane();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    // Meter indices of getMeter: every index reads the one meter.
    enum Meter
    {
        levelMeter = DBX180A::levelMeter, // the feedback compander's detector in dB, in every state
    };

    float getMeter(int index) override { return feedback.getMeter(index); }
    void setActive(int state) override;

protected:
    void applyParameter(int index, float value, float normalised) override;

private:
    // Sets an inner row at a control position, as its own knob would.
    static void setAt(TEffect& inner, int index, float position);
    void updateFourBandWet();

    Dolby361 fourBand;
    DBX180A feedback;
    Model selected = Model::fourBand;
    float wetPosition = 0.5f;
    float compressionPosition = 0.5f;
    SmoothedGain levelGain;
    int channels = 1;
    int outputCount = 1;
};
