/*
 * Scales each side by its smoothed gain, stepped once per block, and takes the peaks afterwards.
 * One channel uses the left gain alone.
 */
#include "models/vocal/VocalMaster.h"

#include "dsp/block/BlockOps.h"

void VocalMaster::process(BlockBuffer* io, int channels)
{
    const float l = left.step();
    if (channels < 2)
    {
        blockScaleInPlace(io[0].data, l);
        leftPeak.take(io, 1);
        return;
    }
    const float r = right.step();
    if (mono)
    {
        // Each side gets half the sum, through its own gain.
        BlockBuffer sum;
        // A separate buffer is needed because io[0] is overwritten before io[1] is computed.
        blockAdd(sum.data, io[0].data, io[1].data);
        blockScale(io[0].data, sum.data, l * 0.5f);
        blockScale(io[1].data, sum.data, r * 0.5f);
    }
    else
    {
        blockScaleInPlace(io[0].data, l);
        blockScaleInPlace(io[1].data, r);
    }
    leftPeak.take(&io[0], 1);
    rightPeak.take(&io[1], 1);
}
