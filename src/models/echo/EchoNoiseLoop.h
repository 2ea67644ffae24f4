#pragma once

#include <cstdint>
#include <span>

// The drum machine's background: 76,709 samples (about 1.74 s at 44.1 kHz) of gently low-passed hiss with a weak
// mains hum, RMS about 10,000, looping without a seam. Made once, on the first call; models call it from their
// constructors, never from a block step.
[[nodiscard]] std::span<const std::int16_t> echoNoiseLoop();

inline constexpr int echoNoiseLoopLength = 76709;
