#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "models/vocal/ModulePeaks.h"

// The master section: a gain per side and a mono sum.
class VocalMaster
{
public:
    void setLeftDb(float db) { left.setTargetDb(db); }
    void setRightDb(float db) { right.setTargetDb(db); }
    void setMono(bool on) { mono = on; }

    void process(BlockBuffer* io, int channels);

    ModulePeaks leftPeak;
    ModulePeaks rightPeak;

private:
    SmoothedGain left;
    SmoothedGain right;
    bool mono = false;
};
