#pragma once

#include "dsp/delay/DelayItem.h"

// A feedback comb with a fractional delay that glides over each block: every sample reads the line at the current
// delay, sends that out, and writes it back times feedback plus the input.
class CombVariable : public DelayItem
{
public:
    // The delay carries 12 fraction bits.
    static constexpr int fractionBits = 12;
    static constexpr float unitsPerSample = 1 << fractionBits;

    using DelayItem::DelayItem;

    void process(float* out, const float* in, float delaySamples);

    int delayState = 0; // the current delay in 1/4096 samples; owners may set it
};
