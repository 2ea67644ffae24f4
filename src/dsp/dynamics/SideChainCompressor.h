#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"

#include <cmath>

// A feedback gain rider for one or two linked channels: a detector fed by the high-passed key and the already
// scaled level pulls the gain down above the threshold. The gain lives either in the linear domain (a multiplier,
// smoothed by gainSmoother) or in the exponential one (an attenuation in nepers, gain = e^-g). An input gain and a
// make-up gain glide per block; an output filter per channel follows.
struct SideChainCompressor
{
    BiquadSection outputFilterL, outputFilterR;
    OnePoleSection sideChainFilterL, sideChainFilterR;
    OnePoleSection gainSmoother; // linear domain only; the owner sets its coefficients
    int channels = 2;
    float sampleRate = 44100.0f;
    SmoothedGain inputGain;
    SmoothedGain makeupGain;
    float gain = 1.0f;      // multiplier, or attenuation in nepers
    float attack = 0.0f;    // per-sample factor
    float release = 0.0f;   // per-sample factor
    float threshold = 1.0f; // linear level
    float ownerValue = 0.0f;
    float slope = -3.0f; // exponential domain: attenuation per unit of excess level is -slope
    int linear = 1;
    float cornerHz = 0.0f; // side-chain high-pass; negative passes the key unfiltered

    SideChainCompressor() { init(); }

    void init();
    void prepare(int channelCount, int unused, float rate);
    void updateFilter();
    void setLinearGain(int linearDomain);
    void reset();

    // One block. sideChainIndex 0 detects from the main inputs, otherwise from the side-chain inputs after them.
    void process(BlockBuffer* out, const BlockBuffer* in, int sideChainIndex);

    // Two unlinked compressors at once, each detecting from its own main inputs; the same samples as one by one.
    static void processPair(SideChainCompressor& a, BlockBuffer* outA, const BlockBuffer* inA, SideChainCompressor& b,
                            BlockBuffer* outB, const BlockBuffer* inB);

    [[nodiscard]] float getGainReductionDb() const;

private:
    struct Detection
    {
        float inputGain = 1.0f;
        float key[blockSize]{}; // the high-passed key's magnitude, summed over the channels
    };

    Detection detect(const BlockBuffer* in, int sideChainIndex);
    // One sample of the gain recursion, kept inline so that the loops over a block stay tight.
    [[nodiscard]] float multiplierAt(float g, const Detection& detection) const
    {
        return (linear ? g : std::exp(-g)) * detection.inputGain;
    }

    float nextGain(float g, float m, float key)
    {
        // The level of the already scaled key: one channel, or the mean of two.
        const float level = channels == 1 ? m * key : m * key * 0.5f;
        if (linear)
        {
            const float target = level > threshold ? attack * g : release * g + (1.0f - release);
            const float y =
                gainSmoother.y1 * gainSmoother.a1 + gainSmoother.b0 * target + gainSmoother.b1 * gainSmoother.x1;
            gainSmoother.x1 = target;
            gainSmoother.y1 = y;
            return y;
        }
        const float t = (level - threshold) * -slope - g;
        return t <= 0.0f ? g * release : g + t * (1.0f - attack);
    }
    void finish(BlockBuffer* out, const BlockBuffer* in, const float* multiplier, float g);
    static void filterOutput(BiquadSection& filter, float* block);
};
