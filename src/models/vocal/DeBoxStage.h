#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/filters/BiquadSection.h"
#include "models/vocal/BandDetector.h"
#include "models/vocal/EasedReading.h"

#include <array>

// A dynamic cut of one band: the band's level above the threshold sets, with the ratio, how much of the band is
// taken out. Listen mode crossfades to the detector's band alone.
class DeBoxStage
{
public:
    DeBoxStage();

    void prepare(int channels, float rate);
    void reset();

    // 0 dB to -22.5 dB as the amount goes from 0 to 15.
    void setThreshold(float linear);
    void setFrequency(float hz);
    void setTiming(float ratio, float attackSeconds, float releaseSeconds, float bandDivisor);
    void setListen(bool on) { listenTarget = on ? 1.0f : 0.0f; }

    void process(BlockBuffer* outputs, const BlockBuffer* inputs);

    // The band gain of the last sample, 1 at rest.
    EasedReading meter;

private:
    void designBands();

    int channels = 1;
    BandDetector detector;
    std::array<BiquadSection, 2> band;
    float threshold = 1.0f;
    float exponent = 1.0f / 3.4f - 1.0f;
    float frequency = 500.0f;
    float bandDivisor = 0.4f;
    float attackTime = 0.02f;
    float releaseTime = 0.5f;
    float listenMix = 0.0f;
    float listenTarget = 0.0f;
    float listenStep = 0.0f; // per block
};
