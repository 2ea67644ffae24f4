#pragma once

#include "dsp/block/AlignedMemory.h"
#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "dsp/convolution/IrConvolver.h"
#include "dsp/filters/BiquadSection.h"
#include "models/common/BasicDelay.h"
#include "models/vocal/ModulePeaks.h"

#include <array>

// The space: a convolution with one of the 25 built-in stereo responses, after a pre-delay, through a tone
// control and a width matrix, mixed with the dry signal. The long responses (15 to 24) can be shortened or
// lengthened by a length factor, which cuts them and fades their end.
//
// Choosing a response, changing the length factor and a prepare at a new rate or channel count build new
// responses, which allocates: the caller keeps those apart from process.
class VocalSpace
{
public:
    static constexpr int responseCount = 25;
    static constexpr int firstLongResponse = 15;

    VocalSpace();

    // Runs on the output channels. A response loaded for another rate or channel count is loaded again at once.
    void prepare(int channels, float rate);
    void reset();

    void loadResponse(int index);
    // 0.1 to 2.0; only the long responses follow it.
    void setLengthFactor(float factor);
    void setAmount(float position) { amount.setTargetLinear(position); }
    // 0 gives each side both reverb channels alike, 1 keeps them apart, 2 adds the other side's inverted.
    void setWidth(float spread) { width = spread; }
    // -1..1, dark to bright.
    void setTone(float tone);
    void setLevelDb(float db) { level.setTargetDb(db); }
    void setPreDelaySeconds(float seconds) { preDelaySeconds = seconds; }

    // In place on the chain's output channels.
    void process(BlockBuffer* io);

    [[nodiscard]] int responseLength() const { return length; }
    [[nodiscard]] const IrConvolver& convolver() const { return reverb; }

    ModulePeaks peaks;

private:
    void handToConvolver();
    void designTone();

    int channels = 1;
    float sampleRate = 44100.0f;
    IrConvolver reverb;
    // The response as built for this rate and channel count.
    float loadedRate = 0.0f;
    int loadedChannels = 0;
    int response = 0;
    int length = 0;
    AlignedFloats left;
    AlignedFloats right;
    float lengthFactor = 1.0f;
    SmoothedGain amount;
    SmoothedGain level;
    float width = 1.0f;
    float tone = 0.0f;
    std::array<BiquadSection, 2> toneSections;
    float preDelaySeconds = 0.0f;
    BasicDelay preDelay[2]{BasicDelay(16384), BasicDelay(16384)};
};
