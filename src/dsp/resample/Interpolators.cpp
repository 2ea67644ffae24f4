/*
 * Produces values between input samples, by fixed factors of two and four or at a variable ratio.
 * The fixed-factor functions slide a four-sample window whose three older entries travel between
 * calls in history. The variable-ratio entry points choose a kernel from the ratio and share one
 * loop that tracks a whole read position and a fraction. Only the fraction outlives the call, as
 * the phase.
 */
#include "dsp/resample/Interpolators.h"

namespace
{

// Catmull-Rom between y1 and y2 at t, with y0 and y3 as the outer points.
inline float catmullRom(float y0, float y1, float y2, float y3, float t)
{
    const float c1 = (y2 - y0) * 0.5f;
    const float c2 = 2.0f * y2 + y0 - (5.0f * y1 + y3) * 0.5f;
    const float c3 = ((y1 - y2) * 3.0f - y0 + y3) * 0.5f;
    return ((c3 * t + c2) * t + c1) * t + y1;
}

enum class Kernel
{
    cubic,
    linear,
    lowPassB, // short low-pass kernels for downward ratios
    lowPassA,
};

struct LowPassWeights
{
    float outer, centre, slope;
};

// In both sets 2·outer + centre is about 1, which keeps the gain for a constant input near one at
// any f. outer + slope also equals centre (0.2037 + 0.3889 = 0.5926), so f = 1 weighs the samples
// as f = 0 does one position later, and the output does not jump when p steps.
constexpr LowPassWeights weightsB{0.2037347f, 0.5926f, 0.3888653f};
constexpr LowPassWeights weightsA{0.24649934f, 0.507f, 0.26050067f};

inline float lowPass(const float* x, float f, const LowPassWeights& w)
{
    return x[0] * (-w.outer * f + w.outer) + x[1] * (w.centre - w.slope * f) + x[2] * (w.outer + w.slope * f) +
           x[3] * w.outer * f;
}

void run(Kernel kernel, float& phase, float ratio, float* out, const float* in, int count)
{
    int p = 0;
    float f = phase;
    for (int i = 0; i < count; ++i)
    {
        const float* x = in + p;
        switch (kernel)
        {
        case Kernel::cubic:
            out[i] = catmullRom(x[0], x[1], x[2], x[3], f);
            f += ratio;
            // resample uses this kernel up to ratio 1.25, where two steps can be due: f = 0.9
            // becomes 2.15.
            while (f >= 1.0f)
            {
                f -= 1.0f;
                ++p;
            }
            break;
        case Kernel::linear:
        case Kernel::lowPassB:
            out[i] = kernel == Kernel::linear ? x[1] + (x[2] - x[1]) * f : lowPass(x, f, weightsB);
            // The callers choose these kernels for ratios from 1 to below 2, so one step is
            // certain and at most one more follows.
            f += ratio - 1.0f;
            ++p;
            if (f >= 1.0f)
            {
                f -= 1.0f;
                ++p;
            }
            break;
        case Kernel::lowPassA:
            out[i] = lowPass(x, f, weightsA);
            p += 2;
            f += ratio - 2.0f;
            while (f >= 1.0f)
            {
                f -= 1.0f;
                ++p;
            }
            break;
        }
    }
    phase = f;
}

} // namespace

void upsample2xFir(float history[3], float* out, const float* in, int count)
{
    float xm3 = history[0], xm2 = history[1], xm1 = history[2];
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        out[2 * i] = (xm2 + xm1) * 0.5625f - (xm3 + x) * 0.0625f;
        out[2 * i + 1] = xm1;
        xm3 = xm2;
        xm2 = xm1;
        xm1 = x;
    }
    history[0] = xm3;
    history[1] = xm2;
    history[2] = xm1;
}

void upsample4xCubic(float history[3], float* out, const float* in)
{
    float xm3 = history[0], xm2 = history[1], xm1 = history[2];
    for (int i = 0; i < 32; ++i)
    {
        const float x = in[i];
        out[4 * i] = xm2;
        for (int k = 1; k < 4; ++k)
            out[4 * i + k] = catmullRom(xm3, xm2, xm1, x, 0.25f * static_cast<float>(k));
        xm3 = xm2;
        xm2 = xm1;
        xm1 = x;
    }
    history[0] = xm3;
    history[1] = xm2;
    history[2] = xm1;
}

void StreamResampler::process(float* out, float* in, int count)
{
    for (int i = 0; i < 4; ++i)
        in[i] = history[i];

    Kernel kernel = Kernel::lowPassA;
    if (ratio < 1.0f)
        kernel = Kernel::cubic;
    else if (ratio <= 1.25f)
        kernel = Kernel::linear;
    else if (ratio < 2.0f)
        kernel = Kernel::lowPassB;
    run(kernel, phase, ratio, out, in, count);

    // The next window begins at in[inputAdvance], so these four become in[0] to in[3] of the next
    // call. If inputAdvance is 2, two of them are old history.
    for (int i = 0; i < 4; ++i)
        history[i] = in[inputAdvance + i];
}

void resample(StreamResampler& r, float* out, const float* in, int count)
{
    // Must come before run, which overwrites r.phase. For 32 outputs at ratio 1.5 from phase 0.5
    // the sum is 48.5: 48 samples consumed, 0.5 carried on.
    r.inputAdvance = static_cast<int>(static_cast<float>(count) * r.ratio + r.phase);

    Kernel kernel = Kernel::lowPassA;
    if (r.ratio <= 1.25f)
        kernel = Kernel::cubic;
    else if (r.ratio <= 1.5f)
        kernel = Kernel::linear;
    else if (r.ratio < 2.0f)
        kernel = Kernel::lowPassB;
    run(kernel, r.phase, r.ratio, out, in, count);
}
