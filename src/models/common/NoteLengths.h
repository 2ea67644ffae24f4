#pragma once

#include <array>
#include <cmath>

// Note lengths in whole notes, for the rows that sync a time or a rate to the host tempo. A note of length n lasts
// n · 240 / bpm seconds.

// The echo and delay divisions, shortest first.
inline constexpr std::array<float, 11> echoNoteLengths{
    0.0625f, 0.09375f, 0.0833333f, 0.125f, 0.1875f, 0.166667f, 0.25f, 0.375f, 0.333333f, 0.5f, 0.75f,
};

// The modulation divisions, longest first.
inline constexpr std::array<float, 16> syncNoteLengths{
    4.0f,  3.0f,      2.0f,    1.0f,   0.75f,      0.5f,     0.333333f, 0.375f,
    0.25f, 0.166667f, 0.1875f, 0.125f, 0.0833333f, 0.09375f, 0.0625f,   0.0416667f,
};

// The entry of a division row's value, held inside the table.
template <size_t N>
float noteLengthAt(const std::array<float, N>& table, float value)
{
    const int index = static_cast<int>(value);
    return table[static_cast<size_t>(index < 0 ? 0 : (index >= static_cast<int>(N) ? N - 1 : index))];
}

// A host can report no tempo, or nonsense; a synced time or rate then keeps the last usable tempo.
inline bool isUsableTempo(float bpm)
{
    return std::isfinite(bpm) && bpm > 0.0f;
}

inline float noteSeconds(float wholeNotes, float bpm)
{
    return wholeNotes * 240.0f / bpm;
}
