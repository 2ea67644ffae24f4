/*
 * Turns four parameter rows into the gains, slope and release of one SideChainCompressor, whose
 * threshold is fixed at -9 dB in prepare. Owners call prepare before setEchoDefaults, because the
 * release coefficient is worked out from the sample rate stored there.
 */
#include "models/echo/AltecCompr.h"

#include "dsp/block/Decibels.h"
#include "dsp/dynamics/TimeConstant.h"

#include <cmath>

void AltecCompr::prepare(int inputs, int, float rate)
{
    compressor.prepare(inputs, 0, rate);
    compressor.ownerValue = -9.0f; // the threshold in dB
    compressor.threshold = decibelsToGain(-9.0f);
    compressor.attack = fortyDecibelDecay(0.02f, rate);
    compressor.gainSmoother.sampleRate = rate;
    compressor.gainSmoother.setLowPass(157.00002f);
    compressor.cornerHz = 200.0f;
    compressor.updateFilter();
    compressor.setLinearGain(0);
    // One section is calculated and copied to both sides, so left and right stay matched.
    BiquadSection voicing;
    voicing.sampleRate = rate;
    voicing.setDoubleShelf(100.0f, 0.85f, 18000.0f, 0.85f);
    compressor.outputFilterL.copyCoefficientsFrom(voicing);
    compressor.outputFilterR.copyCoefficientsFrom(voicing);
}

void AltecCompr::setEchoDefaults()
{
    setParameter(sustain, false, 9.0f);
    setParameter(release, false, 1.0f);
    setParameter(ratio, false, 3.0f);
    setParameter(level, false, -4.0f);
}

void AltecCompr::applyParameter(int index, float value, float normalised)
{
    switch (index)
    {
    case sustain:
        compressor.inputGain.setTargetLinear(decibelsToGain(value));
        break;
    case release:
        // Uses the rate of the moment: owners set it again after a change of rate.
        compressor.release = std::pow(2.718f, -1.0f / (value * compressor.sampleRate));
        break;
    case ratio:
        // Works from the knob position, not the shown ratio: 3 on the 0 to 10 row is 0.3, which
        // gives a slope of -2.2.
        compressor.slope = -(4.0f * normalised + 1.0f);
        break;
    case level:
        compressor.makeupGain.setTargetLinear(decibelsToGain(value));
        break;
    default:
        break;
    }
}
