#pragma once

#include <cstdint>

enum class LfoWaveform : int
{
    triangle = 0,
    square = 1,
    saw = 2,
    sine = 3,
    randomStep = 4,     // a new value from the shared noise sequence twice a cycle, held in between
    skewedTriangle = 5, // rises from -1 to 1 at x = 2·symmetry - 1, then falls back to -1
    triangleCosine = 6, // (1 - symmetry)·triangle - symmetry·cosine
};

// A low-frequency oscillator on a 32-bit phase accumulator. The full cycle is 2^32 phase units; read as a signed
// number the phase gives x = phase·2^-31 in [-1, 1). The phase runs freely: setup never moves it, so changing rate
// or shape never jumps the output.
struct Lfo
{
    float invSampleRate = 1.0f / 44100.0f; // 1 / the rate at which the owner ticks
    LfoWaveform waveform = LfoWaveform::triangle;
    float rate = 1.0f; // Hz
    float symmetry = 0.5f;
    std::int32_t increment = 0; // phase units per tick
    std::int32_t threshold = 0; // where the skewed triangle turns
    float held = 0.0f;          // the random step's current value
    float slopeUp = 2.0f;       // the skewed triangle's constants, here for symmetry 0.5
    float offsetUp = 1.0f;
    float slopeDown = -2.0f;
    float offsetDown = 1.0f;
    std::uint32_t phase = 0;

    void setup(LfoWaveform shape, float rateHz, float symmetryAmount);

    // The value at the current phase; then the phase moves on by one increment.
    float tick();
};
