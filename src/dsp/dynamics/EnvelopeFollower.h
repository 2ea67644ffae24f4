#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/filters/OnePoleSection.h"

// Rectifier with attack and release, per sample. The per-block coefficients, the smoothers and the hold are kept
// up to date for the owner; process uses the per-sample coefficients alone.
struct EnvelopeFollower
{
    float sampleRate = 44100.0f;
    int channels = 1;
    float envelope = 0.0f;
    float attackTime = 0.001f; // seconds
    float attackCoef = 1.0f;
    float attackCoefBlock = 1.0f;
    OnePoleSection sampleSmoother;
    OnePoleSection blockSmoother;
    float releaseTime = 0.1f; // seconds
    float releaseCoef = 1.0f;
    float releaseCoefBlock = 1.0f;
    float holdTime = 0.0f; // seconds
    int holdSamples = 0;
    int holdCounter = 0;

    EnvelopeFollower() { init(); }

    void init();
    void prepare(int channelCount, float rate);
    // 0 follows rising input at once.
    void setAttack(float seconds);
    void setRelease(float seconds);
    void setHold(float seconds);
    void reset();

    // Writes one channel of envelope values; with two channels, rectifies the mean of both magnitudes.
    void process(BlockBuffer* out, const BlockBuffer* in);
};
