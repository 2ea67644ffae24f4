#include "dsp/block/SmoothedGain.h"

void SmoothedGain::setTargetDb(float db)
{
    setTargetLinear(std::pow(10.0f, db / 20.0f));
}
