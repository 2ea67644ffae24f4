/*
 * Keeps recent samples in a ring and reads them back relative to writePos, the slot after the
 * newest sample. writeBlock moves it on by a block, so a read made after the write finds that
 * block at delay 0. The fractional reads run through glide, which turns the moving delay into an
 * index and a fraction; the caller carries the returned state into the next block.
 */
#include "dsp/delay/DelayItem.h"

#include "dsp/block/BlockBuffer.h"
#include "dsp/delay/FixedPoint.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int longestLength = 1 << 30; // the largest power of two an int holds

// Doubles from 1, so 100 gives 128, and 0 or less gives 1. Requests above 2^30 stop there, because
// another doubling would overflow int.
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
    // Both positions advance even without storage, just as they would with it.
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
    // With writePos at 544 after a block written at 512, delay 0 starts at 512 and delay 100 at
    // 412.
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

template <typename Read>
int DelayItem::glide(int delayState, float targetDelay, Read read) const
{
    // From state 0 to 100 samples the step is 819200 / 32 = 25600 units, 3.125 samples of delay
    // per output sample. The division drops up to 31 units, so the returned state can stop just
    // short of the target.
    const std::int32_t step = glideStep(delayState, saturatingInt32(targetDelay * glideUnitsPerSample));
    std::int32_t state = delayState;
    for (std::uint32_t i = 0; i < blockSize; ++i, state += step)
    {
        const float fraction = static_cast<float>(state & ((1 << glideFractionBits) - 1)) / glideUnitsPerSample;
        read(i, lastBlockStart(state >> glideFractionBits) + i, fraction);
    }
    return state;
}

int DelayItem::linear(float* out, int delayState, float targetDelay, float gain, bool add) const
{
    // Without storage the glide still runs, with a callback that does nothing, so the returned
    // state advances as usual; an adding call then leaves out untouched.
    const float* line = buffer.get();
    if (line == nullptr && !add)
        std::fill(out, out + blockSize, 0.0f);
    return glide(delayState, targetDelay,
                 [&](std::uint32_t i, std::uint32_t j, float f)
                 {
                     if (line == nullptr)
                         return;
                     const float value = (f * line[(j - 1) & mask] + (1.0f - f) * line[j & mask]) * gain;
                     out[i] = add ? out[i] + value : value;
                 });
}

int DelayItem::readLinear(float* out, int delayState, float targetDelay, float gain) const
{
    return linear(out, delayState, targetDelay, gain, false);
}

int DelayItem::addLinear(float* out, int delayState, float targetDelay, float gain) const
{
    return linear(out, delayState, targetDelay, gain, true);
}

int DelayItem::readCubic(float* out, int delayState, float targetDelay, float gain) const
{
    const float* line = buffer.get();
    if (line == nullptr)
        std::fill(out, out + blockSize, 0.0f);
    return glide(delayState, targetDelay,
                 [&](std::uint32_t i, std::uint32_t linearIndex, float f)
                 {
                     if (line == nullptr)
                         return;
                     // Four points around the read, newest first; the curve runs between y0 and y1.
                     const std::uint32_t j = linearIndex - 3u;
                     // At delay 0 the block's last sample has linearIndex writePos - 1, so the
                     // four points run from writePos - 3 back to writePos - 6, all behind the
                     // write position.
                     const float newer = line[(j + 1) & mask];
                     const float y0 = line[j & mask];
                     const float y1 = line[(j - 1) & mask];
                     const float older = line[(j - 2) & mask];
                     const float c1 = (y1 - newer) * 0.5f;
                     const float c2 = newer - 2.5f * y0 + 2.0f * y1 - 0.5f * older;
                     const float c3 = 1.5f * (y0 - y1) + 0.5f * (older - newer);
                     // f = 0 gives y0 and f = 1 gives y1, so the curve stays continuous when the
                     // index moves on to the next pair.
                     out[i] = gain * (((c3 * f + c2) * f + c1) * f + y0);
                 });
}
