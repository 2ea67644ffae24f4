#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/dynamics/EnvelopeFollower.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "models/vocal/EasedReading.h"

#include <array>

// A bell cut above the de-esser frequency whose depth follows the high band's share of the level, so that
// sibilance is taken down and a bright but even voice is not. Listen mode crossfades to the high band alone.
class DeEsserStage
{
public:
    DeEsserStage();

    void prepare(int channels, float rate);
    void reset();

    void setDepth(float linearDepth) { depth = linearDepth; }
    void setFrequency(float hz);
    void setFollowerTimes(float attackSeconds, float releaseSeconds);
    void setListen(bool on) { listenTarget = on ? 1.0f : 0.0f; }

    void process(BlockBuffer* outputs, const BlockBuffer* inputs);

    // 1 + depth · control of the block's first sample: the cut's inverse gain.
    EasedReading meter;

private:
    void designHighPass();

    struct BellState
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    int channels = 1;
    float sampleRate = 44100.0f;
    EnvelopeFollower fullBand;
    EnvelopeFollower highBand;
    std::array<BiquadSection, 2> highPass;
    std::array<BellState, 2> bell;
    OnePoleSection controlSmoother;
    float frequency = 5000.0f;
    float depth = 0.0f;
    float listenMix = 0.0f;
    float listenTarget = 0.0f;
    float listenStep = 0.0f; // per sample
};
