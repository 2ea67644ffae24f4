#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/BlockOps.h"
#include "dsp/block/SmoothedGain.h"

// A parallel mix in place: the processed block times wetGain plus its dry path times dryGain. Each model sets the
// two gains, since where its output level and dry trims sit differs.
inline void mixParallel(BlockBuffer& wet, const BlockBuffer& dry, float wetGain, float dryGain)
{
    blockScaleInPlace(wet.data, wetGain);
    blockMultiplyAdd(wet.data, dry.data, dryGain);
}

// One block's gains of a parallel mix followed by an output level.
struct MixGains
{
    float wet = 0.0f;
    float dry = 1.0f;
};

// Steps both glides once: the wet path gets fraction · level, the dry path (1 - fraction) · level.
inline MixGains stepMixGains(SmoothedGain& wetFraction, SmoothedGain& level)
{
    const float wet = wetFraction.step();
    const float out = level.step();
    return {wet * out, (1.0f - wet) * out};
}
