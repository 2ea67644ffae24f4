#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/resample/HalfBand.h"

// One channel's oversampling path. The owner runs its nonlinear part between up- and downsampling at 2x or 4x, and
// delays whatever bypasses that part by the path's latency (3 samples at 2x, 4 at 4x) so that both line up.
struct Oversampler
{
    struct Decimator
    {
        float work[2 * blockSize]{}; // the 2x signal between the stages of 4x decimation
        HalfBandDownsampler first;   // 4x to 2x
        HalfBandDownsampler second;  // 2x to 1x

        void reset();

        // 64 samples in, 32 out.
        void downsample2x(float* out, const float* in);
        // 128 samples in, 32 out.
        void downsample4x(float* out, const float* in);
        // 32 samples in, 8 out, through the same two stages.
        void decimateBlockBy4(float* out, const float* in);
    };

    float upWork[2 * blockSize]{}; // the 2x signal between the stages of 4x interpolation
    HalfBandUpsampler up1;         // 1x to 2x
    HalfBandUpsampler up2;         // 2x to 4x
    Decimator decimator;
    int factor = 4;  // 1, 2 or 4, set by the owner
    float ring[4]{}; // the in-place alignment delay
    float dryCarry[4]{};

    // The delay of the path at a factor, which whatever bypasses it must match.
    static constexpr int latencyAt(int pathFactor) { return pathFactor == 4 ? 4 : 3; }
    [[nodiscard]] int latency() const { return latencyAt(factor); }

    void reset();

    // 32 samples to 32·factor (factor 2 or 4) through up1 and, at 4x, up2.
    void upsample(float* out, const float* in);

    // 32·factor samples back to 32.
    void downsample(float* out, const float* in);

    // The whole path around an owner's part: in goes up into work (32·factor samples), part(work, 32·factor) runs
    // there, and work comes back down into out. out may be in.
    template <typename Part>
    void around(float* out, const float* in, float* work, Part&& part)
    {
        upsample(work, in);
        part(work, blockSize * factor);
        downsample(out, work);
    }

    // The bypass path: out is in delayed by the path's latency. Clears the oversampled path, so that it starts from
    // silence when it is used again.
    void delayDry(BlockBuffer* out, const BlockBuffer* in);

    // The bypass of an owner that runs the path only at times: while it runs, out is in delayed by the latency (as
    // delayDry); otherwise out is in.
    void passDry(BlockBuffer* out, const BlockBuffer* in, bool pathRuns);

    // The same delay in place, through the ring.
    void alignBlock(BlockBuffer* io);

    // Two channels' paths side by side, for owners that run both at once; the same samples as one by one. The
    // oversampled side is interleaved, 2·32·factor floats: channel a's sample n at 2n, channel b's at 2n + 1. Both
    // paths run at the same factor.
    static void upsamplePair(Oversampler& a, Oversampler& b, float* outPairs, const float* inA, const float* inB);
    static void downsamplePair(Oversampler& a, Oversampler& b, float* outA, float* outB, const float* inPairs);

    // Remembers the end of an oversampled block, so that a following bypass block carries on from it: the last
    // latency() samples, or those that many earlier still when this path follows another dry delay of lag samples.
    void carryDry(const BlockBuffer* in, int lag = 0);
    // The same, only while the path runs.
    void carryIntoBypass(const BlockBuffer* in, bool pathRuns)
    {
        if (pathRuns)
            carryDry(in);
    }
};
