#pragma once

#include "dsp/block/BlockBuffer.h"
#include "models/saturation/QorSorvane.h"
#include "models/vocal/ModulePeaks.h"

// The enhancer: the compander enhancer in one of five voicings, its dry/wet balance set by one amount.
class VocalEnhancer
{
public:
    VocalEnhancer();

    void prepare(int channels, float rate) { enhancer.prepare(channels, channels, rate); }
    void reset() { enhancer.reset(); }

    void setVoicing(int voicing);
    // 0..1: more wet, a little less dry.
    void setAmount(float position);
    void setLevelDb(float db) { enhancer.setParameter(QorSorvane::level, false, db); }

    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int channels);

    ModulePeaks peaks;

private:
    QorSorvane enhancer;
};
