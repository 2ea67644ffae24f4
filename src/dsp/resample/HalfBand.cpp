#include "dsp/resample/HalfBand.h"

namespace
{

inline float allpass(float& s, float c, float x)
{
    const float y = c * x + s;
    s = x - c * y;
    return y;
}

// Standard set: branch A three sections, branch B two.
constexpr float standardA0 = 0.07472298f, standardA1 = 0.48801798f, standardA2 = 0.89916646f;
constexpr float standardB0 = 0.26194635f, standardB1 = 0.702383f;

// Light set of the second interpolation stage: two and two.
constexpr float lightA0 = 0.07076595f, lightA1 = 0.51316756f;
constexpr float lightB0 = 0.2578531f, lightB1 = 0.81731737f;

// First stage of 4x decimation: two and one.
constexpr float firstA0 = 0.09886188f, firstA1 = 0.7437546f;
constexpr float firstB0 = 0.36036366f;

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
