#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Writes responses in the packed format that unpackSamples reads: the build uses it to pack the built-in
// responses. Samples are quantised to steps of 2^-21; of two channels the right one moves by a step where needed,
// because the format holds only even left-minus-right differences. Samples must stay inside ±2.

// One coded channel, played on both outputs.
[[nodiscard]] std::vector<std::uint32_t> packMonoResponse(std::span<const float> samples);

// A sum and a difference channel. Both spans have the same length.
[[nodiscard]] std::vector<std::uint32_t> packStereoResponse(std::span<const float> left, std::span<const float> right);

// The integers a channel is coded as: round(x·2^21), with the right channel made even against the left one.
[[nodiscard]] std::vector<std::int32_t> quantiseChannel(std::span<const float> samples);
void makeDifferencesEven(std::span<const std::int32_t> left, std::span<std::int32_t> right);
