#pragma once

#include "dsp/block/BlockBuffer.h"

// Calibrated peak-reading level detector with two attack modes, a full-scale ceiling and a block-rate smoother.
struct MeterBallistics
{
    enum Mode
    {
        slow = 0,
        fast = 1,
    };

    float sampleRate = 44100.0f;
    float envelope = 0.0f;
    float attackTime = 0.023f; // seconds
    float attackCoef = 0.0f;
    float blockRate = 44100.0f / 32.0f;
    // The smoother, a first-order low-pass at block rate: y = b0·x + b1·x1 + a1·y1.
    float x1 = 0.0f, y1 = 0.0f, b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
    float releaseTime = 0.67f; // seconds
    float releaseCoef = 0.0f;
    float output = 1e-6f;
    int mode = slow;
    float calibration[2] = {4.05f, 5.2f}; // input scale of each mode
    float fullScale = 2.0f;
    float gain = 1.0f; // an extra input scale owners may write

    MeterBallistics() { init(); }

    // The defaults at 44.1 kHz; the envelope is left to reset.
    void init();
    // Recomputes the coefficients when the rate moves by more than 1 Hz.
    void setSampleRate(float rate);
    void setMode(int newMode);
    void reset();
    void setCalibrationDb(float db);
    void setFullScaleDb(float db);

    void processMono(const float* block);
    // Two consecutive records, left and right.
    void processStereo(const BlockBuffer* pair);
    // One block of release alone.
    void releaseBlock();
    // Falls by the time that passed while no audio ran.
    void decay(int elapsedMs);

private:
    void updateCoefficients(float smootherRadians);
    void smootherStep();
    template <typename Rectify>
    void follow(Rectify rectified);
};

// The processor's simple block-peak meter. Its fall is computed once for 44.1 kHz and is the same per block at any
// rate.
struct PeakHoldMeter
{
    float sampleRate = 44100.0f;
    float value = 0.0f;
    float time = 0.15f;
    float fallFactor = 0.9951738f; // 2.7185^(-32 / (0.15 · 44100))

    void init() { *this = PeakHoldMeter(); }
    void process(const BlockBuffer* block, float gainFactor);
    void fall();
    // -10000 below 1e-4.
    [[nodiscard]] float getDb() const;
};
