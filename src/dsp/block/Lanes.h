#pragma once

// Two channels side by side in one vector register. Each lane is computed with the same operations, in the same
// order, as the scalar code, so a channel gives the same samples whether it runs alone or beside another; the
// two recursions just run at once. The upper two lanes are unused and stay at zero, unless a pass puts a second pair
// of recursions there (the half-band filters run both their branches at once), or a stage without memory takes two
// samples of each channel at once.
using Lanes = float __attribute__((vector_size(16)));

inline Lanes lanes(float a, float b)
{
    return Lanes{a, b, 0.0f, 0.0f};
}

// The pair (a, b) in both halves, for stages that take two samples of each channel at once.
inline Lanes twice(float a, float b)
{
    return Lanes{a, b, a, b};
}

inline Lanes twice(Lanes pair)
{
    return Lanes{pair[0], pair[1], pair[0], pair[1]};
}
