#include "dsp/resample/HalfBand.h"

namespace
{

// y = c·x + s; s = x - c·y, with the state update expanded to s = (1 - c²)·x - c·s, so that the recursion through
// s is one multiply and one add long.
struct Allpass
{
    float c;
    float oneMinusCc;
};

inline float allpass(float& s, Allpass k, float x)
{
    const float y = k.c * x + s;
    s = k.oneMinusCc * x - k.c * s;
    return y;
}

constexpr Allpass section(float c)
{
    return {c, 1.0f - c * c};
}

// Standard set: branch A three sections, branch B two.
constexpr Allpass standardA0 = section(0.07472298f), standardA1 = section(0.48801798f),
                  standardA2 = section(0.89916646f);
constexpr Allpass standardB0 = section(0.26194635f), standardB1 = section(0.702383f);

// Light set of the second interpolation stage: two and two.
constexpr Allpass lightA0 = section(0.07076595f), lightA1 = section(0.51316756f);
constexpr Allpass lightB0 = section(0.2578531f), lightB1 = section(0.81731737f);

// First stage of 4x decimation: two and one.
constexpr Allpass firstA0 = section(0.09886188f), firstA1 = section(0.7437546f);
constexpr Allpass firstB0 = section(0.36036366f);

} // namespace

void HalfBandUpsampler::reset()
{
    for (float& s : state)
        s = 0.0f;
}

void HalfBandDownsampler::reset()
{
    for (float& s : state)
        s = 0.0f;
}

void upsampleHalfBand(HalfBandUpsampler& stage, float* out, const float* in, int count)
{
    float a0 = stage.state[0], a1 = stage.state[1], a2 = stage.state[2];
    float b0 = stage.state[3], b1 = stage.state[4];
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        out[2 * i] = allpass(a2, standardA2, allpass(a1, standardA1, allpass(a0, standardA0, x)));
        out[2 * i + 1] = allpass(b1, standardB1, allpass(b0, standardB0, x));
    }
    stage.state[0] = a0;
    stage.state[1] = a1;
    stage.state[2] = a2;
    stage.state[3] = b0;
    stage.state[4] = b1;
}

void upsampleHalfBandLight(HalfBandUpsampler& stage, float* out, const float* in, int count)
{
    float a0 = stage.state[0], a1 = stage.state[1];
    float b0 = stage.state[3], b1 = stage.state[4];
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        out[2 * i] = allpass(a1, lightA1, allpass(a0, lightA0, x));
        out[2 * i + 1] = allpass(b1, lightB1, allpass(b0, lightB0, x));
    }
    stage.state[0] = a0;
    stage.state[1] = a1;
    stage.state[3] = b0;
    stage.state[4] = b1;
}

void downsampleHalfBand(HalfBandDownsampler& stage, float* out, const float* in, int count)
{
    float a0 = stage.state[0], a1 = stage.state[1], a2 = stage.state[2];
    float b0 = stage.state[3], b1 = stage.state[4];
    float previousB = stage.state[5];
    for (int i = 0; i < count; ++i)
    {
        const float a = allpass(a2, standardA2, allpass(a1, standardA1, allpass(a0, standardA0, in[2 * i])));
        const float b = allpass(b1, standardB1, allpass(b0, standardB0, in[2 * i + 1]));
        out[i] = (a + previousB) * 0.5f;
        previousB = b;
    }
    stage.state[0] = a0;
    stage.state[1] = a1;
    stage.state[2] = a2;
    stage.state[3] = b0;
    stage.state[4] = b1;
    stage.state[5] = previousB;
}

void downsampleHalfBandFirst(HalfBandDownsampler& stage, float* out, const float* in, int count)
{
    float a0 = stage.state[0], a1 = stage.state[1];
    float b0 = stage.state[2];
    float previousB = stage.state[3];
    for (int i = 0; i < count; ++i)
    {
        const float a = allpass(a1, firstA1, allpass(a0, firstA0, in[2 * i]));
        const float b = allpass(b0, firstB0, in[2 * i + 1]);
        out[i] = (a + previousB) * 0.5f;
        previousB = b;
    }
    stage.state[0] = a0;
    stage.state[1] = a1;
    stage.state[2] = b0;
    stage.state[3] = previousB;
}

void upsampleHalfBand4x(HalfBandUpsampler& first, HalfBandUpsampler& second, float* out, const float* in, int count)
{
    float a0 = first.state[0], a1 = first.state[1], a2 = first.state[2];
    float b0 = first.state[3], b1 = first.state[4];
    float la0 = second.state[0], la1 = second.state[1];
    float lb0 = second.state[3], lb1 = second.state[4];
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        const float even = allpass(a2, standardA2, allpass(a1, standardA1, allpass(a0, standardA0, x)));
        const float odd = allpass(b1, standardB1, allpass(b0, standardB0, x));
        out[4 * i] = allpass(la1, lightA1, allpass(la0, lightA0, even));
        out[4 * i + 1] = allpass(lb1, lightB1, allpass(lb0, lightB0, even));
        out[4 * i + 2] = allpass(la1, lightA1, allpass(la0, lightA0, odd));
        out[4 * i + 3] = allpass(lb1, lightB1, allpass(lb0, lightB0, odd));
    }
    first.state[0] = a0;
    first.state[1] = a1;
    first.state[2] = a2;
    first.state[3] = b0;
    first.state[4] = b1;
    second.state[0] = la0;
    second.state[1] = la1;
    second.state[3] = lb0;
    second.state[4] = lb1;
}

void downsampleHalfBand4x(HalfBandDownsampler& first, HalfBandDownsampler& second, float* out, const float* in,
                          int count)
{
    float fa0 = first.state[0], fa1 = first.state[1], fb0 = first.state[2], firstPreviousB = first.state[3];
    float a0 = second.state[0], a1 = second.state[1], a2 = second.state[2];
    float b0 = second.state[3], b1 = second.state[4], previousB = second.state[5];
    for (int i = 0; i < count; ++i)
    {
        const float* x = in + 4 * i;
        const float evenA = allpass(fa1, firstA1, allpass(fa0, firstA0, x[0]));
        const float even = (evenA + firstPreviousB) * 0.5f;
        firstPreviousB = allpass(fb0, firstB0, x[1]);
        const float oddA = allpass(fa1, firstA1, allpass(fa0, firstA0, x[2]));
        const float odd = (oddA + firstPreviousB) * 0.5f;
        firstPreviousB = allpass(fb0, firstB0, x[3]);

        const float a = allpass(a2, standardA2, allpass(a1, standardA1, allpass(a0, standardA0, even)));
        const float b = allpass(b1, standardB1, allpass(b0, standardB0, odd));
        out[i] = (a + previousB) * 0.5f;
        previousB = b;
    }
    first.state[0] = fa0;
    first.state[1] = fa1;
    first.state[2] = fb0;
    first.state[3] = firstPreviousB;
    second.state[0] = a0;
    second.state[1] = a1;
    second.state[2] = a2;
    second.state[3] = b0;
    second.state[4] = b1;
    second.state[5] = previousB;
}
