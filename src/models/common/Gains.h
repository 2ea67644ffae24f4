#pragma once

#include "dsp/block/SmoothedGain.h"

#include <cmath>

// A mix or trim that jumps instead of gliding: base, target and current all move now.
inline void setAtOnce(SmoothedGain& gain, float value)
{
    gain.base = value;
    gain.target = value * gain.scale1 * gain.scale2;
    gain.current = gain.target;
}

inline float decibelsToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}
