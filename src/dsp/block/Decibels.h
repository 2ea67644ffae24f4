#pragma once

#include <cmath>

// Gains and levels in decibels.
inline float decibelsToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

inline float gainToDecibels(float gain)
{
    return 20.0f * std::log10(gain);
}

// A level meter reads silentLevelDb below silentLevel: far off every scale, so that silence is told from a quiet
// signal.
constexpr float silentLevel = 1e-4f;
constexpr float silentLevelDb = -10000.0f;

inline float levelDb(float level)
{
    return level < silentLevel ? silentLevelDb : gainToDecibels(level);
}
