#pragma once

// A control value that walks toward its target in fixed steps, one step per call, and stops exactly on it. Owners
// write target and set active.
struct ParameterGlide
{
    float current = 0.0f;
    float target = 0.0f;
    bool active = false;
    bool multiplicative = false; // steps of 0.5 % instead of fixed amounts
    bool coarse = false;         // additive steps of 0.01 instead of 0.001

    // One step; returns whether the glide was running.
    bool step()
    {
        if (!active)
            return false;
        const bool rising = current < target;
        if (multiplicative)
            current *= rising ? 1.005f : 1.0f / 1.005f;
        else
            current += (rising ? 1.0f : -1.0f) * (coarse ? 0.01f : 0.001f);
        if (rising ? current >= target : target >= current)
        {
            current = target;
            active = false;
        }
        return true;
    }
};
