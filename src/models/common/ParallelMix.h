#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/BlockOps.h"

// A parallel mix in place: the processed block times wetGain plus its dry path times dryGain. Each model sets the
// two gains, since where its output level and dry trims sit differs.
inline void mixParallel(BlockBuffer& wet, const BlockBuffer& dry, float wetGain, float dryGain)
{
    blockScaleInPlace(wet.data, wetGain);
    blockMultiplyAdd(wet.data, dry.data, dryGain);
}
