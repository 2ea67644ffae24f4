/*
 * Does sample-by-sample arithmetic over fixed blocks; a raw pointer must cover at least blockSize
 * floats. Output sample i depends on input samples at index i alone, so an output may be the same
 * array as an input, but arrays that overlap at an offset would read samples already overwritten.
 * The functions keep no state, and a gain or t holds for the whole block.
 */
#pragma once

#include "dsp/block/BlockBuffer.h"

#include <cmath>

// Whole-block arithmetic on 32 samples. Outputs may alias inputs; the loops are written so that the compiler turns
// them into four-float vector code.

inline void blockCopyToBuffer(BlockBuffer* dst, const float* src)
{
    for (int i = 0; i < blockSize; ++i)
        dst->data[i] = src[i];
}

inline void blockCopy(BlockBuffer* dst, const BlockBuffer* src)
{
    *dst = *src;
}

inline void blockClear(float* a)
{
    for (int i = 0; i < blockSize; ++i)
        a[i] = 0.0f;
}

inline void blockAdd(float* out, const float* a, const float* b)
{
    for (int i = 0; i < blockSize; ++i)
        out[i] = a[i] + b[i];
}

inline void blockSubtract(float* out, const float* a, const float* b)
{
    for (int i = 0; i < blockSize; ++i)
        out[i] = a[i] - b[i];
}

inline void blockScale(float* out, const float* a, float gain)
{
    for (int i = 0; i < blockSize; ++i)
        out[i] = a[i] * gain;
}

inline void blockAddInPlace(float* a, const float* b)
{
    for (int i = 0; i < blockSize; ++i)
        a[i] += b[i];
}

inline void blockMultiplyAdd(float* a, const float* b, float gain)
{
    for (int i = 0; i < blockSize; ++i)
        a[i] += b[i] * gain;
}

inline void blockSubtractInPlace(float* a, const float* b)
{
    for (int i = 0; i < blockSize; ++i)
        a[i] -= b[i];
}

inline void blockLerpTowards(float* a, const float* b, float t)
{
    // Moves a the fraction t of the way to b: 2 towards 6 with t = 0.25 gives 3.
    for (int i = 0; i < blockSize; ++i)
        a[i] = (b[i] - a[i]) * t + a[i];
}

inline void blockMultiply(float* out, const float* a, const float* b)
{
    for (int i = 0; i < blockSize; ++i)
        out[i] = a[i] * b[i];
}

inline void blockMultiplyInPlace(float* a, const float* b)
{
    for (int i = 0; i < blockSize; ++i)
        a[i] *= b[i];
}

inline void blockScaleInPlace(float* a, float gain)
{
    for (int i = 0; i < blockSize; ++i)
        a[i] *= gain;
}

inline float blockPeak(const float* a)
{
    float peak = 0.0f;
    for (int i = 0; i < blockSize; ++i)
    {
        const float magnitude = std::fabs(a[i]);
        // A NaN fails the comparison, so it leaves the peak as it was.
        peak = magnitude > peak ? magnitude : peak;
    }
    return peak;
}

inline void blockAbsInPlace(float* a)
{
    for (int i = 0; i < blockSize; ++i)
        a[i] = std::fabs(a[i]);
}

// Neither averaged nor rooted: a block held at 0.5 gives 32 x 0.25 = 8.
inline float blockSumOfSquares(const float* a)
{
    float sum = 0.0f;
    for (int i = 0; i < blockSize; ++i)
        sum += a[i] * a[i];
    return sum;
}
