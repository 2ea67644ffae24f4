#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/resample/Oversampler.h"

// Steps that the equalisers take alike.

// Every design is made for the first channel; the second takes its coefficients and keeps its own state.
template <typename Channel, typename... Section>
void copyDesigns(const Channel& from, Channel& to, Section Channel::*... sections)
{
    ((to.*sections).copyCoefficientsFrom(from.*sections), ...);
}

// The second harmonic's source: each sample squared.
inline void squareInPlace(float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        samples[i] *= samples[i];
}

// The harmonics of y at twice the rate: a copy goes up, through the pre-filter (designed at twice the rate), through
// shape(samples, count) and back down into h; y is delayed to line up with it.
template <typename Shape>
void harmonicsAtTwiceRate(Oversampler& oversampler, BiquadSection& preFilter, float (&work)[2 * blockSize],
                          BlockBuffer& y, BlockBuffer& h, Shape&& shape)
{
    oversampler.around(h.data, y.data, work,
                       [&](float* x, int count)
                       {
                           preFilter.processInPlace(x);
                           preFilter.processInPlace(x + blockSize);
                           shape(x, count);
                       });
    oversampler.alignBlock(&y);
}
