/*
 * Converts between a parameter's 0..1 position and its plain value, with one formula pair per
 * taper. valueToNormalised first limits the value, writing the result back to the caller, and then
 * inverts the formula of normalisedToValue. A change to one taper's curve must be made in both
 * functions.
 */
#include "dsp/effect/ParameterDescriptor.h"

#include <cmath>

namespace
{

// Single-precision 7/9 and 2/9: the knee of the bipolar two-slope taper.
constexpr float kneePosition = 7.0f / 9.0f;
constexpr float upperSpan = 2.0f / 9.0f;

float linearValue(const ParameterDescriptor& row, float x)
{
    return (row.max - row.min) * x + row.min;
}

// Needs min and max nonzero and of the same sign. For 20..20000, x = 0.5 gives 20 · √1000, about
// 632.
float logarithmicValue(const ParameterDescriptor& row, float x)
{
    return row.min * std::pow(row.max / row.min, x);
}

// Orders the bounds first, since a row may run backwards: with min 10 and max 0, a value of 12
// becomes 10.
void clampBetween(float& value, float a, float b)
{
    const float low = a < b ? a : b;
    const float high = a < b ? b : a;
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}

void clampTop(float& value, float max)
{
    if (value > max)
        value = max;
}

} // namespace

float normalisedToValue(const ParameterDescriptor& row, float x)
{
    const float min = row.min;
    const float max = row.max;
    switch (row.taper)
    {
    case Taper::linear:
        return linearValue(row, x);
    case Taper::logarithmic:
        return logarithmicValue(row, x);
    case Taper::integer:
    {
        const float v = x * (max - min) + min;
        // trunc drops the fraction toward zero, so the half is added away from zero: -2.5 becomes
        // -3, 2.4 becomes 2.
        return std::trunc(v >= 0.0f ? v + 0.5f : v - 0.5f);
    }
    case Taper::linearWithOff:
        return x <= 0.0f ? offValue : linearValue(row, x);
    case Taper::logarithmicWithEnds:
        if (x == 0.0f)
            return 0.0f;
        if (x == 1.0f)
            return infiniteValue;
        return logarithmicValue(row, x);
    // Each half has its own scale. With -10..20, x = 0.25 gives -5 and x = 0.75 gives 10.
    case Taper::bipolarLinear:
        if (x == 0.5f)
            return 0.0f;
        return x > 0.5f ? (x - 0.5f) * (max * 2.0f) : (0.5f - x) * (min * 2.0f);
    // min is the smallest magnitude and must be positive. Zero exists at the centre alone; just
    // beside it the value is already about ±min.
    case Taper::bipolarLogarithmic:
        if (x == 0.5f)
            return 0.0f;
        if (x > 0.5f)
            return min * std::pow(max / min, (x - 0.5f) * 2.0f);
        return -min * std::pow(max / min, (0.5f - x) * 2.0f);
    // For 1..100, x = 0.5 gives 101 - 10 = 91.
    case Taper::reverseLogarithmic:
        return (max + min) - min * std::pow(max / min, 1.0f - x);
    // Needs 0 < min < 1 < max, as each half is a logarithmic run between 1 and its own end.
    case Taper::logarithmicAroundOne:
        if (x == 0.5f)
            return 1.0f;
        if (x < 0.5f)
            return min * std::pow(1.0f / min, 2.0f * x);
        return std::pow(max, (x - 0.5f) * 2.0f);
    // Both slopes meet at two thirds of the range: for 0..12, positions 0.25, 0.5 and 0.75 give 4,
    // 8 and 10.
    case Taper::twoSlopesWithOff:
        if (x == 0.0f)
            return offValue;
        if (x <= 0.5f)
            return (max - min) * (4.0f * x) / 3.0f + min;
        return (max - min) * ((x + 0.5f) * 2.0f) / 3.0f + min;
    case Taper::bipolarTwoSlopesOff:
        if (x <= 0.0f)
            return offValue;
        if (x < kneePosition)
            return (x / -kneePosition + 1.0f) * min;
        return (x - kneePosition) / upperSpan * max;
    // With a 0..2 row, the inverse puts the three values at 0, 0.5 and 1, each well inside its
    // band.
    case Taper::threePositionSwitch:
        if (x < 0.42f)
            return 0.0f;
        return x < 0.58f ? 1.0f : 2.0f;
    }
    // Reached by a taper number outside the enumeration, which reads as linear.
    return linearValue(row, x);
}

float valueToNormalised(const ParameterDescriptor& row, float& value)
{
    const float min = row.min;
    const float max = row.max;

    // A NaN would pass every comparison below and later index a table.
    if (std::isnan(value))
        value = min;

    switch (row.taper)
    {
    case Taper::linear:
    case Taper::bipolarLinear:
        clampBetween(value, min, max);
        break;
    // Values under min survive the clamp and map to position 0 below. min itself lands there too,
    // and position 0 reads back as offValue.
    case Taper::linearWithOff:
    case Taper::twoSlopesWithOff:
    case Taper::bipolarTwoSlopesOff:
        clampTop(value, max); // the off value below min is kept
        break;
    case Taper::bipolarLogarithmic:
        if (value > max)
            value = max;
        else if (value < -max)
            value = -max;
        break;
    // These bounds are not sorted, so min must not exceed max. For logarithmicWithEnds with a
    // positive min and max below 1000, the special values 0 and infiniteValue are replaced by min
    // and max, which still map to 0 and 1.
    default:
        if (value < min)
            value = min;
        else if (value > max)
            value = max;
        break;
    }

    const float v = value;
    switch (row.taper)
    {
    case Taper::linear:
    case Taper::integer:
    case Taper::threePositionSwitch:
        return (v - min) / (max - min);
    case Taper::logarithmic:
    case Taper::logarithmicWithEnds:
        return std::log(v / min) / std::log(max / min);
    case Taper::linearWithOff:
        return v < min ? 0.0f : (v - min) / (max - min);
    case Taper::bipolarLinear:
        return v < 0.0f ? 0.5f - (v * 0.5f) / min : (v * 0.5f) / max + 0.5f;
    case Taper::bipolarLogarithmic:
        // Magnitudes under min have no place on either logarithmic half, so they share the centre.
        if (min > v && v > -min)
            return 0.5f;
        if (v > 0.0f)
            return 0.5f + 0.5f * std::log(v / min) / std::log(max / min);
        return 0.5f - 0.5f * std::log(-v / min) / std::log(max / min);
    case Taper::reverseLogarithmic:
        return 1.0f - std::log((max + min - v) / min) / std::log(max / min);
    case Taper::logarithmicAroundOne:
        if (v == 1.0f)
            return 0.5f;
        if (v < 1.0f)
            return (0.5f * std::log(v / min)) / std::log(1.0f / min);
        return 0.5f * std::log(v) / std::log(max) + 0.5f;
    case Taper::twoSlopesWithOff:
    {
        if (v < min)
            return 0.0f;
        const float d = max - min;
        // The split is the value at position 0.5. For 0..12, 8 gives 24 / 48 = 0.5 and 10 gives 30
        // / 24 - 0.5 = 0.75.
        if (v <= min + 2.0f * d / 3.0f)
            return 3.0f * (v - min) / (4.0f * d);
        return 3.0f * (v - min) / (2.0f * d) - 0.5f;
    }
    case Taper::bipolarTwoSlopesOff:
        if (v < min)
            return 0.0f;
        if (v <= 0.0f)
            return (1.0f - v / min) * kneePosition;
        return v * upperSpan / max + kneePosition;
    }
    return (v - min) / (max - min);
}
