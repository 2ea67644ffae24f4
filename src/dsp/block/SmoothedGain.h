#pragma once

#include <cmath>

// A gain that glides once per 32-sample block: each step covers 8 % of the remaining distance. A value set before
// the first step takes effect at once; later changes glide.
struct SmoothedGain
{
    float current = 1.0f; // the gain used for the block
    float target = 1.0f;
    float base = 1.0f; // the gain asked for
    float scale1 = 1.0f;
    float scale2 = 1.0f;
    bool started = false;

    void setTargetDb(float db);

    // The same rule for a value that is not in dB (amounts and mixes).
    void setTargetLinear(float value)
    {
        base = value;
        target = base * scale1 * scale2;
        if (!started)
            current = target;
    }

    // One block step; returns the gain for the block.
    float step()
    {
        started = true;
        current += (target - current) * 0.08f;
        if (std::fabs(current) < 1e-6f)
            current = 0.0f;
        return current;
    }
};
