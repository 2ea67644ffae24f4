#pragma once

#include "dsp/block/BlockBuffer.h"

// The mid/side matrix of the dynamics models. Mid is always the half sum; the side's scale differs from model to
// model, and each model takes it back out when it rebuilds left and right.

// mid = (left + right) / 2, side = (left - right) · sideScale.
inline void splitMidSide(BlockBuffer& mid, BlockBuffer& side, const BlockBuffer& left, const BlockBuffer& right,
                         float sideScale)
{
    for (int i = 0; i < blockSize; ++i)
    {
        const float l = left.data[i];
        const float r = right.data[i];
        mid.data[i] = (l + r) * 0.5f;
        side.data[i] = (l - r) * sideScale;
    }
}

// left = mid + side, right = mid - side; the outputs may be the inputs.
inline void joinMidSide(BlockBuffer& left, BlockBuffer& right, const BlockBuffer& mid, const BlockBuffer& side)
{
    for (int i = 0; i < blockSize; ++i)
    {
        const float m = mid.data[i];
        const float s = side.data[i];
        left.data[i] = m + s;
        right.data[i] = m - s;
    }
}

// Which input a detector of `channels` linked channels reads: its own inputs without side chains; with one, the
// first side chain for every channel; with two, one side chain per channel.
constexpr int detectorInput(int channels, int sideChains, int channel)
{
    if (channel == 0)
        return sideChains > 0 ? channels : 0;
    return sideChains + 1;
}

// A mono stage's audio and its detector key, laid out as the stage's inputs with one side chain.
struct KeyedBlock
{
    BlockBuffer blocks[2];

    BlockBuffer& signal() { return blocks[0]; }
    BlockBuffer& key() { return blocks[1]; }
};

// The keys of a mid/side pair: each its own signal without side chains, the first side chain for both with one,
// and the side chains' own mid and side (same side scale) with two.
inline void routeMidSideKeys(KeyedBlock& mid, KeyedBlock& side, const BlockBuffer* sideChains, int sideChainCount,
                             float sideScale)
{
    if (sideChainCount <= 0)
    {
        mid.key() = mid.signal();
        side.key() = side.signal();
    }
    else if (sideChainCount == 1)
    {
        mid.key() = sideChains[0];
        side.key() = sideChains[0];
    }
    else
        splitMidSide(mid.key(), side.key(), sideChains[0], sideChains[1], sideScale);
}

// A stereo block split into mid and side stages' inputs: the signals at the model's side scale, and their keys.
inline void splitKeyedMidSide(KeyedBlock& mid, KeyedBlock& side, const BlockBuffer& left, const BlockBuffer& right,
                              const BlockBuffer* sideChains, int sideChainCount, float sideScale)
{
    splitMidSide(mid.signal(), side.signal(), left, right, sideScale);
    routeMidSideKeys(mid, side, sideChains, sideChainCount, sideScale);
}
