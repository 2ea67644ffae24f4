#pragma once

#include <cstdint>

// How a parameter's normalised position 0..1 maps to its plain value. The stored numbers are those the tables of
// the model library are written with.
enum class Taper : std::uint32_t
{
    linear = 0,
    logarithmic = 1,
    integer = 2,              // rounded half away from zero
    linearWithOff = 3,        // position 0 reads offValue
    logarithmicWithEnds = 4,  // position 0 reads 0, position 1 reads infiniteValue
    bipolarLinear = 5,        // min at 0, 0 at the centre, max at 1
    bipolarLogarithmic = 6,   // mirrored logarithmic halves around 0
    reverseLogarithmic = 7,   // finer steps near max
    logarithmicAroundOne = 8, // 1 at the centre
    twoSlopesWithOff = 9,     // two thirds of the range on the lower half
    bipolarTwoSlopesOff = 10, // min..0 over the first 7/9, 0..max over the rest
    threePositionSwitch = 11, // 0, 1, 2
};

// The exact special values that models test for.
constexpr float offValue = -1000.0f;
constexpr float infiniteValue = 1000.0f;

// One row of a model's static parameter table.
struct ParameterDescriptor
{
    Taper taper = Taper::linear;
    float min = 0.0f;
    float max = 1.0f; // below min is allowed: the linear taper then runs backwards
    const char* name = "";
    const char* unit = nullptr;
};

constexpr ParameterDescriptor row(Taper taper, const char* name, float min, float max, const char* unit = nullptr)
{
    return {taper, min, max, name, unit};
}

constexpr ParameterDescriptor linear(const char* name, float min, float max, const char* unit = nullptr)
{
    return row(Taper::linear, name, min, max, unit);
}

constexpr ParameterDescriptor logarithmic(const char* name, float min, float max, const char* unit = nullptr)
{
    return row(Taper::logarithmic, name, min, max, unit);
}

constexpr ParameterDescriptor integer(const char* name, float min, float max, const char* unit = nullptr)
{
    return row(Taper::integer, name, min, max, unit);
}

// Plain value for a normalised position x.
[[nodiscard]] float normalisedToValue(const ParameterDescriptor& row, float x);

// Clamps value in place as the row's taper requires (a NaN becomes the row's minimum) and returns its normalised
// position 0..1.
float valueToNormalised(const ParameterDescriptor& row, float& value);
