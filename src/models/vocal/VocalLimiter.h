#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/dynamics/Clipper.h"

// A program-dependent limiter: a detector node charging through 1 kohm into 1 uF whenever the gain-reduced
// input passes the threshold by more than the node's voltage, and releasing through two 100 kohm branches into
// 8 uF and 20 uF and a 220 kohm leak, so that short peaks recover quickly and long overloads slowly. The node
// voltage D sets the gain exp(-5 D); a soft clipper follows.
class VocalLimiter
{
public:
    VocalLimiter();

    void prepare(int channels, float rate);
    void reset();

    // -27 to 0 dB: drives the limiter harder and lowers its output from 0.95 to 0.8.
    void setThreshold(float db, float position);

    void process(BlockBuffer* outputs, const BlockBuffer* inputs);

    // The gain that the detector sets, in dB.
    [[nodiscard]] float gainDb() const;

private:
    static constexpr float branch = 1e-5f;         // 1 / 100 kohm, to each storage node
    static constexpr float leak = 4.5454544e-6f;   // 1 / 220 kohm
    static constexpr float nodeTotal = 2.4545e-5f; // the detector node's conductances together
    static constexpr float charge = 0.001f;        // 1 / 1 kohm
    static constexpr float threshold = 0.8f;

    int channels = 1;
    float detectorStep = 0.0f;    // sample time over 1 uF
    float firstStoreStep = 0.0f;  // over 8 uF
    float secondStoreStep = 0.0f; // over 20 uF
    float detector = 0.0f;
    float firstStore = 0.0f;
    float secondStore = 0.0f;
    // Until a threshold is set, those of 0 dB.
    float inputGain = 1.0f / 0.95f;
    float outputGain = 0.95f;
    Clipper clipper;
};
