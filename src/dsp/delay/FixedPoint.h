#pragma once

#include <cstdint>
#include <limits>

// Delays and oscillator steps are fixed-point integers. A value beyond their range stops at the nearest end
// instead of wrapping, so an extreme setting gives the longest delay or the fastest step, never a jump; NaN gives 0.
[[nodiscard]] constexpr std::int32_t saturatingInt32(double value)
{
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    if (!(value == value))
        return 0;
    if (value >= highest)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= lowest)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value); // truncates toward zero
}

// The per-sample step that glides a fixed-point delay from state to target over one block of 32 samples. The
// difference is taken in 64 bits, so that states far apart cannot overflow.
[[nodiscard]] constexpr std::int32_t glideStep(std::int32_t state, std::int32_t target)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(target) - state) / 32);
}
