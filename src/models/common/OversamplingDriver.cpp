/*
 * Sets the factor of the per-channel oversamplers and lines up the signals that skip the working
 * path with those that take it; the slicing itself is in the header's run template.
 */
#include "models/common/OversamplingDriver.h"

void OversamplingDriver::setFactor(int newFactor)
{
    workingFactor = newFactor == 2 || newFactor == 4 ? newFactor : 1;
    // At 1x the oversamplers keep their last factor, so startAtBaseRate leaves them at 2.
    if (workingFactor == 1)
        return;
    for (Oversampler& path : paths)
        path.factor = workingFactor;
}

void OversamplingDriver::reset()
{
    for (Oversampler& path : paths)
        path.reset();
}

void OversamplingDriver::align(BlockBuffer& block, int channel)
{
    if (workingFactor != 1)
        paths[channel].alignBlock(&block);
}

void OversamplingDriver::bypassAligned(BlockBuffer* outputs, const BlockBuffer* inputs, int channels)
{
    for (int k = 0; k < channels; ++k)
    {
        outputs[k] = inputs[k];
        align(outputs[k], k);
    }
}

void OversamplingDriver::bypassRestarting(BlockBuffer* outputs, const BlockBuffer* inputs, int channels)
{
    for (int k = 0; k < channels; ++k)
        paths[k].passDry(&outputs[k], &inputs[k], workingFactor != 1);
}
