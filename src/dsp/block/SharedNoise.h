#pragma once

#include "dsp/block/BlockBuffer.h"

#include <cstdint>

// One process-wide linear congruential generator feeds every noise fill and random-step waveform, so that models
// in one process share its sequence. It is not locked: all its users run on the audio thread.
namespace sharedNoise
{

constexpr std::uint32_t seed = 1;

constexpr std::uint32_t advance(std::uint32_t state)
{
    return state * 1103515245u + 12345u;
}

// The low 30 bits of a state as a value in [-1, 1).
constexpr float toSample(std::uint32_t state)
{
    return static_cast<float>(static_cast<std::int32_t>(state & 0x3fffffffu)) * (1.0f / 536870912.0f) - 1.0f;
}

// Next value of the shared sequence.
float draw();

// Tests put the shared sequence back to a known point.
void reseed(std::uint32_t state = seed);

} // namespace sharedNoise

// A fixed block of noise at -200 dBFS that keeps recursive filters out of denormal numbers. It holds the first 32
// draws of the sequence, whatever the order of static initialisation, and never changes.
const BlockBuffer& denormalGuardBlock();

enum class BlockFill
{
    zeros = 0,
    ones = 1,
    noise = 2,
};

void blockFill(BlockBuffer* dst, BlockFill mode);
