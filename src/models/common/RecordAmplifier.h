#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/resample/Interpolators.h"
#include "dsp/resample/Oversampler.h"

#include <algorithm>

// The record amplifier of the echo machines: a soft clip and a bending curve, run at twice the rate so that the
// harmonics they make stay below the Nyquist frequency.
struct RecordAmplifier
{
    Clipper clipper;
    float history[3]{};
    Oversampler::Decimator down;
    alignas(16) float work[2 * blockSize]{};

    RecordAmplifier() { clipper.setup(ClipCurve::quadraticKnee, 0.85f, -0.8f, 0.5f, -0.35f); }

    void reset()
    {
        std::fill(std::begin(history), std::end(history), 0.0f);
        down.reset();
    }

    // In place on one block; bend(x) is applied to every sample after the clip.
    template <typename Bend>
    void process(float* io, Bend bend)
    {
        upsample2xFir(history, work, io, blockSize);
        clipper.processInPlace(work, 2 * blockSize);
        for (float& x : work)
            x = bend(x);
        down.downsample2x(io, work);
    }
};
