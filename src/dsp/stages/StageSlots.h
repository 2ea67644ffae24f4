#pragma once

#include "dsp/convolution/CrossfadeSlots.h"
#include "dsp/convolution/IrConvolver.h"

// The response convolver's slot bookkeeping, for an owner that keeps its place but loads no response of its own:
// it is built, prepared, reset and destroyed with the owner, and whatever units it holds go with it.
class StageSlots
{
public:
    using Slots = CrossfadeSlots<IrSlot>;

    // Back to no units: rate 1, one channel, a fade time of 0.2 s.
    void init() { slots = Slots{}; }

    void prepare(int channels, float sampleRate) { slots.prepare(channels, sampleRate); }

    // Silences the history of every unit in play: the playing pair, and during a fade the incoming and queued ones.
    void reset();

    [[nodiscard]] Slots& units() { return slots; }
    [[nodiscard]] const Slots& units() const { return slots; }

private:
    Slots slots;
};
