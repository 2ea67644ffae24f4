#include "dsp/delay/DelayItem.h"

#include "dsp/block/BlockBuffer.h"
#include "dsp/delay/FixedPoint.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int longestLength = 1 << 30; // the largest power of two an int holds

int powerOfTwoAtLeast(int minLength)
{
    int length = 1;
    while (length < minLength && length < longestLength)
        length *= 2;
    return length;
}

} // namespace

DelayItem::DelayItem(int minLength, bool withSecondBuffer) : length(powerOfTwoAtLeast(minLength))
{
    mask = static_cast<std::uint32_t>(length - 1);
    halfLength = length / 2;
    writePos = halfLength;
    buffer = makeAlignedFloats(static_cast<std::size_t>(length));
    if (withSecondBuffer)
        secondBuffer = makeAlignedFloats(static_cast<std::size_t>(length));
}

void DelayItem::clear()
{
    cleared = true;
    const auto bytes = static_cast<std::size_t>(length) * sizeof(float);
    if (buffer != nullptr)
        std::memset(buffer.get(), 0, bytes);
    if (secondBuffer != nullptr)
        std::memset(secondBuffer.get(), 0, bytes);
    writePos = halfLength;
    blockCounter = 0;
}

void DelayItem::writeBlock(const float* block)
{
    blockCounter = (blockCounter + blockSize) & static_cast<int>(mask);
    if (buffer != nullptr)
    {
        float* samples = buffer.get();
        for (std::uint32_t i = 0; i < blockSize; ++i)
            samples[(static_cast<std::uint32_t>(writePos) + i) & mask] = block[i];
    }
    writePos = (writePos + blockSize) & static_cast<int>(mask);
}

void DelayItem::readBlock(float* out, int delay) const
{
    if (buffer == nullptr)
    {
        std::fill(out, out + blockSize, 0.0f);
        return;
    }
    const float* samples = buffer.get();
    const std::uint32_t start = lastBlockStart(delay);
    for (std::uint32_t i = 0; i < blockSize; ++i)
        out[i] = samples[(start + i) & mask];
}

void DelayItem::addDelayedBlock(float* out, int delay, float gain) const
{
    if (buffer == nullptr)
        return;
    const float* samples = buffer.get();
    const std::uint32_t start = lastBlockStart(delay);
    for (std::uint32_t i = 0; i < blockSize; ++i)
        out[i] += samples[(start + i) & mask] * gain;
}

template <bool add>
int DelayItem::linear(float* out, int delayState, float targetDelay, float gain) const
{
    const std::int32_t step = glideStep(delayState, saturatingInt32(targetDelay * glideUnitsPerSample));
    std::int32_t state = delayState;
    const float* samples = buffer.get();
    for (std::uint32_t i = 0; i < blockSize; ++i, state += step)
    {
        if (samples == nullptr)
        {
            if (!add)
                out[i] = 0.0f;
            continue;
        }
        const int whole = state >> glideFractionBits;
        const float fraction = static_cast<float>(state & ((1 << glideFractionBits) - 1)) / glideUnitsPerSample;
        const std::uint32_t j = lastBlockStart(whole) + i;
        const float value = (fraction * samples[(j - 1) & mask] + (1.0f - fraction) * samples[j & mask]) * gain;
        if (add)
            out[i] += value;
        else
            out[i] = value;
    }
    return state;
}

int DelayItem::readLinear(float* out, int delayState, float targetDelay, float gain) const
{
    return linear<false>(out, delayState, targetDelay, gain);
}

int DelayItem::addLinear(float* out, int delayState, float targetDelay, float gain) const
{
    return linear<true>(out, delayState, targetDelay, gain);
}

int DelayItem::readCubic(float* out, int delayState, float targetDelay, float gain) const
{
    const std::int32_t step = glideStep(delayState, saturatingInt32(targetDelay * glideUnitsPerSample));
    std::int32_t state = delayState;
    const float* samples = buffer.get();
    for (std::uint32_t i = 0; i < blockSize; ++i, state += step)
    {
        if (samples == nullptr)
        {
            out[i] = 0.0f;
            continue;
        }
        const int whole = state >> glideFractionBits;
        const float f = static_cast<float>(state & ((1 << glideFractionBits) - 1)) / glideUnitsPerSample;
        // Four points around the read, newest first; the interpolation runs between y0 and y1.
        const std::uint32_t j = lastBlockStart(whole) - 3u + i;
        const float newer = samples[(j + 1) & mask];
        const float y0 = samples[j & mask];
        const float y1 = samples[(j - 1) & mask];
        const float older = samples[(j - 2) & mask];
        const float c1 = (y1 - newer) * 0.5f;
        const float c2 = newer - 2.5f * y0 + 2.0f * y1 - 0.5f * older;
        const float c3 = 1.5f * (y0 - y1) + 0.5f * (older - newer);
        out[i] = gain * (((c3 * f + c2) * f + c1) * f + y0);
    }
    return state;
}
