/*
 * Glides a fractional read along the line inherited from DelayItem and feeds the result back into
 * it, carrying the delay in delayState and the write position in the base class from block to
 * block.
 */
#include "dsp/delay/CombVariable.h"

#include "dsp/block/BlockBuffer.h"
#include "dsp/delay/FixedPoint.h"

#include <algorithm>

void CombVariable::process(float* out, const float* in, float delaySamples)
{
    float* line = samples();
    if (line == nullptr)
    {
        std::fill(out, out + blockSize, 0.0f);
        return;
    }
    const std::uint32_t wrap = indexMask();
    // A target of 10.5 samples is 43008 units; once there, whole is 10 and fraction 0.5, so y lies
    // midway between the samples 10 and 11 back.
    const std::int32_t step = glideStep(delayState, saturatingInt32(delaySamples * unitsPerSample));
    std::int32_t state = delayState;
    auto position = static_cast<std::uint32_t>(writePosition());
    for (int i = 0; i < blockSize; ++i)
    {
        const int whole = state >> fractionBits;
        const float fraction = static_cast<float>(state & ((1 << fractionBits) - 1)) / unitsPerSample;
        const std::uint32_t j = (position - static_cast<std::uint32_t>(whole)) & wrap;
        const float y = line[j] + (line[(j - 1) & wrap] - line[j]) * fraction;
        out[i] = y;
        line[position] = y * feedback + in[i];
        state += step;
        position = (position + 1) & wrap;
    }
    delayState = state;
    setWritePosition(static_cast<int>(position));
}
