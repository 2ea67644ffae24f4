#pragma once

#include <cmath>

// The frequency axis of every response display: count points spaced logarithmically from 22 Hz to 20 kHz.
namespace displayAxis
{

constexpr float lowestHz = 22.0f;
constexpr float span = 909.0909f;    // 20000 / 22
constexpr float logSpan = 6.812445f; // ln(span)

// Requests that convert along the axis instead of asking for a curve.
enum Request
{
    frequencyToPoint = 3,
    pointToFrequency = 5,
};

inline float pointHz(float point, int count)
{
    return lowestHz * std::pow(span, point / static_cast<float>(count));
}

// A reading far past either end of the axis would not fit an int; it stops at the int's range, and NaN reads 0.
inline int toReading(float value)
{
    constexpr float limit = 2147483520.0f; // the largest float below 2^31
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::fmax(-limit, std::fmin(limit, value)));
}

// No point for a frequency the logarithm cannot take: 0 or less gives 0.
inline int pointOf(float hz, int count)
{
    if (!(hz > 0.0f))
        return 0;
    return toReading(static_cast<float>(count) * std::log(hz / lowestHz) / logSpan);
}

// Answers a conversion request on data[0]; false for any other kind.
inline bool convert(int kind, const float* data, int count, int& result)
{
    if (kind == frequencyToPoint)
        result = pointOf(data[0], count);
    else if (kind == pointToFrequency)
        result = toReading(pointHz(data[0], count));
    else
        return false;
    return true;
}

} // namespace displayAxis
