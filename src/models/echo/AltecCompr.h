#pragma once

#include "dsp/dynamics/SideChainCompressor.h"
#include "dsp/effect/TableEffect.h"

#include <array>

// The compressor in front of the echo media: a fixed threshold at -9 dB evens out the level that gets recorded.
// Its owners build it in, set it once and drive its compressor directly.
class AltecCompr : public TableEffect
{
public:
    enum Row
    {
        sustain,
        release,
        ratio,
        level,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Sustain", 0, 36, "dB"),
        logarithmic("Release", 0.4f, 2.5f, "sec"),
        linear("Ratio", 0, 10),
        linear("Level", -24, 0, "dB"),
    };

    AltecCompr() : TableEffect(rows) {}

    void reset() override { compressor.reset(); }
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int) override
    {
        compressor.process(outputs, inputs, 0);
    }

    // The owners' settings: 9 dB into the detector, 1 s release, ratio 3, -4 dB out.
    void setEchoDefaults();

    SideChainCompressor compressor;

protected:
    void applyParameter(int index, float value, float normalised) override;
};
