#pragma once

#include "dsp/filters/BiquadSection.h"

#include <array>
#include <cmath>
#include <cstddef>

// The two-band equaliser on the wet signal of the echo and chorus models. Each band is a bell; its Q at the
// bottom end of the row turns it into a shelf, at the top end into a resonant pass filter whose gain sets the
// resonance (band 1 a low shelf or a high-pass, band 2 a high shelf or a low-pass).
struct WetEqualiser
{
    struct Band
    {
        float gainDb = 0.0f;
        float hz = 400.0f;
        float q = 1.0f;
    };

    bool on = false;
    Band low{0.0f, 400.0f, 1.0f};
    Band high{0.0f, 2000.0f, 1.0f};
    std::array<BiquadSection, 2> lowSections;
    std::array<BiquadSection, 2> highSections;

    void setSampleRate(float rate)
    {
        for (auto* sections : {&lowSections, &highSections})
            for (BiquadSection& s : *sections)
                s.sampleRate = rate;
        update();
    }

    void update()
    {
        BiquadSection& first = lowSections[0];
        BiquadSection& second = highSections[0];
        if (!on)
        {
            first.setIdentity();
            second.setIdentity();
        }
        else
        {
            if (isBottom(low.q))
                first.setLowShelf(low.gainDb, low.hz, 0.7f, 0.7f);
            else if (isTop(low.q))
                first.setHighPass(low.hz, resonanceDamping(low.gainDb));
            else
                first.setPeak(low.gainDb, low.hz, low.q);
            if (isBottom(high.q))
                second.setHighShelf(high.gainDb, high.hz, 0.7f, 0.7f);
            else if (isTop(high.q))
                second.setLowPass(high.hz, resonanceDamping(high.gainDb));
            else
                second.setPeak(high.gainDb, high.hz, high.q);
        }
        lowSections[1].copyCoefficientsFrom(first);
        highSections[1].copyCoefficientsFrom(second);
    }

    // The seven rows in their table order: on, then gain, frequency and Q of each band.
    enum Control
    {
        onOff,
        lowGain,
        lowHz,
        lowQ,
        highGain,
        highHz,
        highQ,
        controlCount
    };

    void set(int control, float value)
    {
        switch (control)
        {
        case onOff:
            on = value > 0.5f;
            break;
        case lowGain:
            low.gainDb = value;
            break;
        case lowHz:
            low.hz = value;
            break;
        case lowQ:
            low.q = value;
            break;
        case highGain:
            high.gainDb = value;
            break;
        case highHz:
            high.hz = value;
            break;
        case highQ:
            high.q = value;
            break;
        default:
            return;
        }
        update();
    }

    void reset()
    {
        for (auto* sections : {&lowSections, &highSections})
            for (BiquadSection& s : *sections)
                s.clear();
    }

    void process(float* io, int channel)
    {
        lowSections[static_cast<std::size_t>(channel)].processInPlace(io);
        highSections[static_cast<std::size_t>(channel)].processInPlace(io);
    }

private:
    // The Q rows read 0 at their bottom and 1000 at their top.
    static bool isBottom(float q) { return q < 0.20001f; }
    static bool isTop(float q) { return q > 19.99999f; }
    static float resonanceDamping(float gainDb) { return 0.707f * std::pow(0.1f, gainDb / 30.0f); }
};
