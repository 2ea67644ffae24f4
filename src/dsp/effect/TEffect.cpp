/*
 * Gives the optional operations of a model neutral defaults, so that a model overrides only those
 * it supports.
 */
#include "dsp/effect/TEffect.h"

void TEffect::prepare(int, int, float) {}

void TEffect::describe(EffectInfo&) {}

float TEffect::setParameter(int, bool, float)
{
    return -1.0f;
}

int TEffect::getDisplayData(int, float*, int)
{
    return 0;
}

void TEffect::setTempo(float) {}

float TEffect::getMeter(int)
{
    return noMeterReading;
}

float TEffect::getMeterByKind(int, int, int)
{
    return 0.0f;
}

float TEffect::getTransferCurve(int, int, float*)
{
    return 0.0f;
}

float TEffect::getGainReduction()
{
    return noGainReduction;
}

void TEffect::setActive(int state)
{
    // Repeating the current state returns here, so a redundant setActive(1) does not wipe filters
    // and delays in mid-signal.
    if (state == active)
        return;
    active = state;
    if (state == 1)
        reset();
}

void TEffect::tickMeters(int) {}
