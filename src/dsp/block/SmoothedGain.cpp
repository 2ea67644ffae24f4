/*
 * Turns a decibel target into linear gain, the scale the glide runs in.
 */
#include "dsp/block/SmoothedGain.h"

#include "dsp/block/Decibels.h"
void SmoothedGain::setTargetDb(float db)
{
    setTargetLinear(decibelsToGain(db));
}
