#pragma once

#include "dsp/block/Decibels.h"
#include "dsp/block/SmoothedGain.h"

// A mix or trim that jumps instead of gliding: base, target and current all move now.
inline void setAtOnce(SmoothedGain& gain, float value)
{
    gain.base = value;
    gain.target = value * gain.scale1 * gain.scale2;
    gain.current = gain.target;
}
