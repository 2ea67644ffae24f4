#pragma once

#include <cmath>
#include <span>

// Control laws that the models apply to raw knob positions.

// A stepped control made continuous: position · steps split into the step it lies in and how far into it.
struct StepPosition
{
    int step = 0;
    float fraction = 0.0f;
};

inline StepPosition stepPosition(float position, float steps)
{
    const float t = position * steps;
    const float whole = std::floor(t);
    return {static_cast<int>(whole), t - whole};
}

// An audio-taper pot: 0 at x = 0, 1 at x = 1, bending as base^x does.
inline float potLaw(float x, float base)
{
    return (std::pow(base, x) - 1.0f) / (base - 1.0f);
}

struct LawPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// The law through points of rising x, straight between them and held flat beyond the ends.
inline float piecewiseLinear(std::span<const LawPoint> points, float x)
{
    if (points.empty())
        return 0.0f;
    if (x <= points.front().x)
        return points.front().y;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const LawPoint& a = points[i - 1];
        const LawPoint& b = points[i];
        if (x <= b.x)
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
    }
    return points.back().y;
}
