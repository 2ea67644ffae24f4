#pragma once

#include <cmath>

// A time constant as a one-pole coefficient, 1 - 2.7185^(-n / (seconds · rate)): n = 1 per sample, 32 per block.
// The base is 2.7185, not e; meters and detectors are calibrated with it.
inline float timeConstantCoefficient(float seconds, float rate, float n = 1.0f)
{
    return 1.0f - std::pow(2.7185f, -n / (seconds * rate));
}

// The per-sample factor that brings a level down by 40 dB in the given time, 10^(-2 / (seconds · rate)).
inline float fortyDecibelDecay(float seconds, float rate)
{
    return std::pow(10.0f, -2.0f / (seconds * rate));
}

// The one-pole coefficient that covers 40 dB in the given time, 1 - 10^(-2 / (seconds · rate)); 1, at once, for
// no time. In float or in double, as the detector runs.
template <typename Real>
Real fortyDecibelCoefficient(Real seconds, Real rate)
{
    return seconds > Real(0) ? Real(1) - std::pow(Real(10), Real(-2) / (seconds * rate)) : Real(1);
}
