#pragma once

#include "dsp/block/SmoothedGain.h"

// Mid and side solo switches of the mid/side models. A solo silences the other path's processed signal; both
// solos on, or none, leave both playing. The gates glide in through scale 1 of each path's output gain, and dry
// paths are never gated.
struct SoloGates
{
    bool midSolo = false;
    bool sideSolo = false;

    [[nodiscard]] float midGate() const { return sideSolo && !midSolo ? 0.0f : 1.0f; }
    [[nodiscard]] float sideGate() const { return midSolo && !sideSolo ? 0.0f : 1.0f; }

    void applyTo(SmoothedGain& midGain, SmoothedGain& sideGain) const
    {
        gate(midGain, midGate());
        gate(sideGain, sideGate());
    }

    // A "Mid Solo" or "Side Solo" switch set, then both gates.
    void setMidSolo(bool on, SmoothedGain& midGain, SmoothedGain& sideGain)
    {
        midSolo = on;
        applyTo(midGain, sideGain);
    }

    void setSideSolo(bool on, SmoothedGain& midGain, SmoothedGain& sideGain)
    {
        sideSolo = on;
        applyTo(midGain, sideGain);
    }

private:
    static void gate(SmoothedGain& gain, float scale)
    {
        gain.scale1 = scale;
        gain.target = gain.base * gain.scale1 * gain.scale2;
    }
};
