#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/convolution/CrossfadeSlots.h"
#include "dsp/convolution/PartitionedConvolver.h"
#include "dsp/resample/HalfBand.h"

#include <array>

// One channel of one loaded response. Above 48 kHz it runs at half the rate, between a half-band decimator and a
// four-tap interpolator, so that the convolution handles half as many samples.
class IrSlot
{
public:
    // One block; out must not be in.
    void process(BlockBuffer& out, const BlockBuffer& in);

    // Forgets the signal; the response stays.
    void clear();

    [[nodiscard]] int rateDivider() const { return divider; }
    [[nodiscard]] int responseLength() const { return length; }
    [[nodiscard]] const PartitionedConvolver& engine() const { return convolver; }

private:
    friend void loadImpulseResponse(IrSlot& unit, const float* ir, int length, float sampleRate, float irSampleRate);

    std::array<float, 32> halfRateOutput{};
    PartitionedConvolver convolver;
    float interpolatorHistory[3]{};
    HalfBandDownsampler decimator;
    int divider = 1;
    int length = 0; // the response's length at the unit's rate
};

// Prepares the unit for a response recorded at irSampleRate, played at sampleRate. Allocates.
void loadImpulseResponse(IrSlot& unit, const float* ir, int length, float sampleRate, float irSampleRate);

// Convolves one or two channels with a long response at zero block latency. A new response never interrupts the
// sound: it crossfades in over the fade time. process is real-time safe; load and clear allocate and free, and the
// owner keeps them apart from process.
class IrConvolver
{
public:
    IrConvolver() = default;
    ~IrConvolver() = default;
    IrConvolver(const IrConvolver&) = delete;
    IrConvolver& operator=(const IrConvolver&) = delete;

    // Back to the state of construction, freeing every response.
    void init();

    // Loaded responses keep the rate they were loaded at; the owner loads again after a rate change.
    void prepare(int channels, float sampleRate);
    void setFadeTime(float seconds);

    // Builds units from the response (ir[1] for a second channel, else ir[0] for both) and puts them into play;
    // quickFade leaves only the last hundredth of the fade. A response shorter than a block is silence.
    void load(const float* const ir[2], int length, bool quickFade, float irSampleRate);

    // One block per channel; out and in are different buffers.
    void process(BlockBuffer* out, const BlockBuffer* in);

    // Ends any crossfade at once and silences the playing response's history.
    void clear();

    using Slots = CrossfadeSlots<IrSlot>;
    [[nodiscard]] const Slots& slots() const { return units; }

private:
    Slots units;
    BlockBuffer fadeBuffer;
    bool prepared = false;
};
