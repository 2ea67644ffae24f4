#pragma once

#include <cmath>

// The band dynamics of the vocal chain reach 99 % of a step in the given time: 1 - 10^(-2 / (seconds · rate)).
inline float reachCoefficient(float seconds, float rate)
{
    return 1.0f - std::pow(10.0f, -2.0f / (seconds * rate));
}
