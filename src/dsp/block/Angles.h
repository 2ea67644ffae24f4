#pragma once

#include <numbers>

// Angles in radians, in single precision as the filters use them.
constexpr float pi = std::numbers::pi_v<float>;
constexpr float twoPi = 2.0f * pi;
constexpr float halfPi = pi / 2.0f;
