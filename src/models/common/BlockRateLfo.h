#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/delay/Lfo.h"

#include <cstdint>

// Held below half the block rate, so that the phase increment stays inside its 32 bits.
inline void setBlockRateLfoRate(Lfo& lfo, float hz)
{
    const float fastest = 0.49f / lfo.invSampleRate;
    lfo.setup(lfo.waveform, hz < fastest ? hz : fastest, lfo.symmetry);
}

// Modulation that moves once per 32-sample block: its oscillator ticks at the block rate.
inline void prepareBlockRateLfo(Lfo& lfo, float sampleRate)
{
    lfo.invSampleRate = static_cast<float>(blockSize) / sampleRate;
    setBlockRateLfoRate(lfo, lfo.rate);
}

// Half a cycle in, where a restarted oscillator begins; one tick follows so that the first value read is the next.
inline constexpr std::uint32_t lfoStartPhase = 2147516416u;

inline void restartLfo(Lfo& lfo, std::uint32_t offset = 0)
{
    lfo.phase = lfoStartPhase + offset;
    lfo.tick();
}
