#include "dsp/delay/Lfo.h"

#include "dsp/block/SharedNoise.h"
#include "dsp/delay/FixedPoint.h"

#include <cmath>

namespace
{

// One cycle of the increment is 2^32 - 2^16 phase units, a hair short of the full cycle, and the sine and cosine
// use their own constant; both are kept so that rates and shapes stay what they have always been.
constexpr float cycleUnits = 4294901760.0f;
constexpr float halfCycleUnits = cycleUnits / 2.0f;
constexpr float radiansPerUnit = 1.4628749e-9f;
constexpr float xPerUnit = 1.0f / 2147483648.0f;

} // namespace

void Lfo::setup(LfoWaveform shape, float rateHz, float symmetryAmount)
{
    waveform = shape;
    rate = rateHz;
    symmetry = symmetryAmount;
    increment = saturatingInt32(rate * (invSampleRate * cycleUnits));

    const float s = 2.0f * symmetry - 1.0f;
    threshold = saturatingInt32(halfCycleUnits * s);
    // At symmetry 0 or 1 one side of the triangle has no width left: the shape is a ramp, and the empty side holds
    // the ramp's top instead of an infinite slope.
    if (s + 1.0f > 0.0f)
    {
        slopeUp = 2.0f / (s + 1.0f);
        offsetUp = slopeUp - 1.0f;
    }
    else
    {
        slopeUp = 0.0f;
        offsetUp = 1.0f;
    }
    if (1.0f - s > 0.0f)
    {
        slopeDown = -2.0f / (1.0f - s);
        offsetDown = 2.0f * s / (1.0f - s) + 1.0f;
    }
    else
    {
        slopeDown = 0.0f;
        offsetDown = 1.0f;
    }
}

float Lfo::tick()
{
    const auto signedPhase = static_cast<std::int32_t>(phase);
    const float x = static_cast<float>(signedPhase) * xPerUnit;
    const std::uint32_t next = phase + static_cast<std::uint32_t>(increment);

    float value = 0.0f;
    switch (waveform)
    {
    case LfoWaveform::triangle:
        value = (std::fabs(x) - 0.5f) * 2.0f;
        break;
    case LfoWaveform::square:
        value = signedPhase >= 0 ? 1.0f : -1.0f;
        break;
    case LfoWaveform::saw:
        value = x;
        break;
    case LfoWaveform::sine:
        value = std::sin(static_cast<float>(signedPhase) * radiansPerUnit);
        break;
    case LfoWaveform::randomStep:
        // The sign bit flips at the zero crossing and at the wrap: two draws a cycle.
        if (((phase ^ next) & 0x80000000u) != 0)
            held = sharedNoise::draw();
        value = held;
        break;
    case LfoWaveform::skewedTriangle:
        value = signedPhase < threshold ? x * slopeUp + offsetUp : x * slopeDown + offsetDown;
        break;
    case LfoWaveform::triangleCosine:
        value = (1.0f - symmetry) * ((std::fabs(x) - 0.5f) * 2.0f) -
                symmetry * std::cos(static_cast<float>(signedPhase) * radiansPerUnit);
        break;
    }
    phase = next;
    return value;
}
