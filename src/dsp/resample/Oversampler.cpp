/*
 * Takes blocks up to the oversampled rate and back, and keeps the signal that bypasses this path
 * aligned with it. Up- and downsampling choose between one and two half-band stages by the factor,
 * and the filter states carry over from block to block. The bypass has its own memory, dryCarry,
 * which is filled from the end of one block and played out at the start of the next.
 */
#include "dsp/resample/Oversampler.h"

void Oversampler::Decimator::reset()
{
    first.reset();
    second.reset();
}

void Oversampler::Decimator::downsample2x(float* out, const float* in)
{
    // At 2x only the second stage runs, so the state of first stays as it was.
    downsampleHalfBand(second, out, in, blockSize);
}

void Oversampler::Decimator::downsample4x(float* out, const float* in)
{
    downsampleHalfBand4x(first, second, out, in, blockSize);
}

void Oversampler::Decimator::decimateBlockBy4(float* out, const float* in)
{
    downsampleHalfBand4x(first, second, out, in, blockSize / 4);
}

void Oversampler::reset()
{
    up1.reset();
    up2.reset();
    decimator.reset();
    for (int i = 0; i < 4; ++i)
        ring[i] = dryCarry[i] = 0.0f;
}

void Oversampler::upsample(float* out, const float* in)
{
    if (factor == 4)
        upsampleHalfBand4x(up1, up2, out, in, blockSize);
    else
        upsampleHalfBand(up1, out, in, blockSize);
}

void Oversampler::downsample(float* out, const float* in)
{
    if (factor == 4)
        decimator.downsample4x(out, in);
    else
        decimator.downsample2x(out, in);
}

void Oversampler::delayDry(BlockBuffer* out, const BlockBuffer* in)
{
    const int delay = latency();
    // Read the carried samples first: out may be in.
    float carried[4] = {dryCarry[0], dryCarry[1], dryCarry[2], dryCarry[3]};
    // The new carry is also taken before the output is written, because an in-place call would
    // overwrite the end of in.
    for (int i = 0; i < delay; ++i)
        dryCarry[i] = in->data[blockSize - delay + i];
    // Runs from the end downwards so that, in place, each sample is read before its slot is
    // overwritten.
    for (int i = blockSize - 1; i >= delay; --i)
        out->data[i] = in->data[i - delay];
    for (int i = 0; i < delay; ++i)
        out->data[i] = carried[i];

    up1.reset();
    up2.reset();
    decimator.reset();
    for (float& s : ring)
        s = 0.0f;
}

void Oversampler::passDry(BlockBuffer* out, const BlockBuffer* in, bool pathRuns)
{
    if (pathRuns)
        delayDry(out, in);
    else
        *out = *in;
}

void Oversampler::alignBlock(BlockBuffer* io)
{
    int read = 0;
    // At 4x both indices share a slot, and reading before writing gives four samples of delay. At
    // 2x the write index is three ahead, so a sample comes out three steps later. Both indices
    // restart with each block, which works because the block size is a multiple of four.
    int write = factor == 4 ? 0 : 3;
    for (float& sample : io->data)
    {
        const float t = sample;
        sample = ring[read];
        ring[write] = t;
        read = (read + 1) & 3;
        write = (write + 1) & 3;
    }
}

void Oversampler::carryDry(const BlockBuffer* in, int lag)
{
    // delayDry starts with the first latency() carried samples, so they must be the ones just before the block.
    const int delay = latency();
    // At 4x with lag 3 in a 32-sample block, start is 25 and samples 25 to 28 are kept. lag +
    // delay must not exceed blockSize.
    const int start = blockSize - lag - delay;
    for (int i = 0; i < delay; ++i)
        dryCarry[i] = in->data[start + i];
}

void Oversampler::upsamplePair(Oversampler& a, Oversampler& b, float* outPairs, const float* inA, const float* inB)
{
    if (a.factor == 4 && b.factor == 4)
    {
        upsampleHalfBand4x({a.up1, b.up1}, {a.up2, b.up2}, outPairs, inA, inB, blockSize);
        return;
    }
    // Sized for the largest factor; at 2x only the first half is used.
    float outA[4 * blockSize], outB[4 * blockSize];
    a.upsample(outA, inA);
    b.upsample(outB, inB);
    for (int n = 0; n < blockSize * a.factor; ++n)
    {
        outPairs[2 * n] = outA[n];
        outPairs[2 * n + 1] = outB[n];
    }
}

void Oversampler::downsamplePair(Oversampler& a, Oversampler& b, float* outA, float* outB, const float* inPairs)
{
    if (a.factor == 4 && b.factor == 4)
    {
        downsampleHalfBand4x({a.decimator.first, b.decimator.first}, {a.decimator.second, b.decimator.second}, outA,
                             outB, inPairs, blockSize);
        return;
    }
    float inA[4 * blockSize], inB[4 * blockSize];
    for (int n = 0; n < blockSize * a.factor; ++n)
    {
        inA[n] = inPairs[2 * n];
        inB[n] = inPairs[2 * n + 1];
    }
    a.downsample(outA, inA);
    b.downsample(outB, inB);
}
