#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/BlockOps.h"
#include "models/common/MeterBank.h"

#include <algorithm>

// The peak meter of one place in the vocal chain: per channel the largest sample since the display last read it.
struct ModulePeaks
{
    float held[2]{};

    void take(const BlockBuffer* blocks, int channels)
    {
        for (int c = 0; c < std::min(channels, 2); ++c)
            held[c] = std::max(held[c], blockPeak(blocks[c].data));
    }

    // The larger channel in dB, -10000 below 1e-4; reading starts the hold afresh.
    float readDb()
    {
        const float level = std::max(held[0], held[1]);
        clear();
        return levelDb(level);
    }

    void clear() { held[0] = held[1] = 0.0f; }
};
