#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/BlockOps.h"
#include "dsp/resample/Oversampler.h"

#include <algorithm>

// Runs a model's working path at 1x, 2x or 4x. Every main and side-chain input is upsampled, the path runs on each
// 32-sample slice of the working rate, and its outputs come back down. What does not pass the path (a dry mix, a
// bypass) is delayed by latency() to line up with it.
class OversamplingDriver
{
public:
    static constexpr int maxInputs = 4; // two main inputs and two side chains

    // 2 or 4 reach the per-channel oversamplers; any other factor runs the path at the base rate.
    void setFactor(int newFactor);
    [[nodiscard]] int factor() const { return workingFactor; }

    // The factor at each position of a three-way "Oversampling" row: 1x, 2x, 4x.
    static constexpr int factorAtPosition(int position) { return position == 2 ? 4 : (position == 1 ? 2 : 1); }

    // A model's start: the per-channel oversamplers set for 2x, the path at the base rate.
    void startAtBaseRate()
    {
        setFactor(2);
        setFactor(1);
    }
    [[nodiscard]] int latency() const { return workingFactor == 1 ? 0 : paths[0].latency(); }

    void reset();

    // Runs path(outputs, inputs) once per slice; the path writes outputCount blocks.
    template <typename Path>
    void run(BlockBuffer* outputs, const BlockBuffer* inputs, int inputCount, int outputCount, Path&& path)
    {
        inputCount = std::min(inputCount, maxInputs);
        if (workingFactor == 1)
        {
            path(outputs, inputs);
            return;
        }
        for (int j = 0; j < inputCount; ++j)
        {
            paths[j].carryDry(&inputs[j]);
            paths[j].upsample(work[j], inputs[j].data);
        }
        BlockBuffer sliceIn[maxInputs];
        BlockBuffer sliceOut[2];
        for (int n = 0; n < workingFactor; ++n)
        {
            const int offset = n * blockSize;
            for (int j = 0; j < inputCount; ++j)
                blockCopyToBuffer(&sliceIn[j], work[j] + offset);
            path(sliceOut, sliceIn);
            for (int k = 0; k < outputCount; ++k)
                std::copy_n(sliceOut[k].data, blockSize, work[k] + offset);
        }
        for (int k = 0; k < outputCount; ++k)
            paths[k].downsample(outputs[k].data, work[k]);
    }

    // Every main and side-chain input times gain into scaled, then the path on those. The caller keeps scaled
    // for a dry mix.
    template <typename Path>
    void runScaled(BlockBuffer* outputs, const BlockBuffer* inputs, BlockBuffer (&scaled)[maxInputs], int channels,
                   int sideChainCount, float gain, Path&& path)
    {
        const int inputCount = std::min(channels + sideChainCount, maxInputs);
        for (int j = 0; j < inputCount; ++j)
            blockScale(scaled[j].data, inputs[j].data, gain);
        run(outputs, scaled, inputCount, channels, path);
    }

    // A dry block of a channel, delayed in place to meet the oversampled path; unchanged at 1x.
    void align(BlockBuffer& block, int channel);

    // The bypass that keeps the reported latency: out is in, aligned.
    void bypassAligned(BlockBuffer* outputs, const BlockBuffer* inputs, int channels);

    // The bypass that restarts the oversampled path from silence afterwards: out is in delayed by the latency.
    void bypassRestarting(BlockBuffer* outputs, const BlockBuffer* inputs, int channels);

private:
    int workingFactor = 1;
    Oversampler paths[maxInputs];
    alignas(16) float work[maxInputs][4 * blockSize]{};
};
