#include "dsp/resample/HalfBand.h"

#include "dsp/block/Lanes.h"

namespace
{

// y = c·x + s; s = x - c·y, with the state update expanded to s = (1 - c²)·x - c·s, so that the recursion through
// s is one multiply and one add long.
struct Allpass
{
    float c;
    float oneMinusCc;
};

template <typename Value>
inline Value allpass(Value& s, Allpass k, Value x)
{
    const Value y = k.c * x + s;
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

// Both stages of 4x interpolation, per input sample: read(i) gives input i, write(n, v) stores output n. Value is a
// float for one channel or Lanes for two.
template <typename Value, typename Read, typename Write>
void upsample4x(Value (&first)[5], Value (&second)[4], int count, Read read, Write write)
{
    Value a0 = first[0], a1 = first[1], a2 = first[2], b0 = first[3], b1 = first[4];
    Value la0 = second[0], la1 = second[1], lb0 = second[2], lb1 = second[3];
    for (int i = 0; i < count; ++i)
    {
        const Value x = read(i);
        const Value even = allpass(a2, standardA2, allpass(a1, standardA1, allpass(a0, standardA0, x)));
        const Value odd = allpass(b1, standardB1, allpass(b0, standardB0, x));
        write(4 * i, allpass(la1, lightA1, allpass(la0, lightA0, even)));
        write(4 * i + 1, allpass(lb1, lightB1, allpass(lb0, lightB0, even)));
        write(4 * i + 2, allpass(la1, lightA1, allpass(la0, lightA0, odd)));
        write(4 * i + 3, allpass(lb1, lightB1, allpass(lb0, lightB0, odd)));
    }
    first[0] = a0, first[1] = a1, first[2] = a2, first[3] = b0, first[4] = b1;
    second[0] = la0, second[1] = la1, second[2] = lb0, second[3] = lb1;
}

// Both stages of 4x decimation, per output sample: read(n) gives input n, write(i, v) stores output i.
template <typename Value, typename Read, typename Write>
void downsample4x(Value (&first)[4], Value (&second)[6], int count, Read read, Write write)
{
    Value fa0 = first[0], fa1 = first[1], fb0 = first[2], firstPreviousB = first[3];
    Value a0 = second[0], a1 = second[1], a2 = second[2], b0 = second[3], b1 = second[4], previousB = second[5];
    for (int i = 0; i < count; ++i)
    {
        const Value evenA = allpass(fa1, firstA1, allpass(fa0, firstA0, read(4 * i)));
        const Value even = (evenA + firstPreviousB) * 0.5f;
        firstPreviousB = allpass(fb0, firstB0, read(4 * i + 1));
        const Value oddA = allpass(fa1, firstA1, allpass(fa0, firstA0, read(4 * i + 2)));
        const Value odd = (oddA + firstPreviousB) * 0.5f;
        firstPreviousB = allpass(fb0, firstB0, read(4 * i + 3));

        const Value a = allpass(a2, standardA2, allpass(a1, standardA1, allpass(a0, standardA0, even)));
        const Value b = allpass(b1, standardB1, allpass(b0, standardB0, odd));
        write(i, (a + previousB) * 0.5f);
        previousB = b;
    }
    first[0] = fa0, first[1] = fa1, first[2] = fb0, first[3] = firstPreviousB;
    second[0] = a0, second[1] = a1, second[2] = a2, second[3] = b0, second[4] = b1, second[5] = previousB;
}

// The states that the fused passes use, in their order: branch A sections, then branch B.
constexpr int upFirst[5] = {0, 1, 2, 3, 4};
constexpr int upSecond[4] = {0, 1, 3, 4};
constexpr int downFirst[4] = {0, 1, 2, 3};
constexpr int downSecond[6] = {0, 1, 2, 3, 4, 5};

template <typename Value, int N, typename Source>
void gather(Value (&values)[N], const int (&slots)[N], Source source)
{
    for (int k = 0; k < N; ++k)
        values[k] = source(slots[k]);
}

template <int N, typename Target, typename Value>
void scatter(const Value (&values)[N], const int (&slots)[N], Target target)
{
    for (int k = 0; k < N; ++k)
        target(slots[k], values[k]);
}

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
    float s1[5], s2[4];
    gather(s1, upFirst, [&](int k) { return first.state[k]; });
    gather(s2, upSecond, [&](int k) { return second.state[k]; });
    upsample4x(
        s1, s2, count, [in](int i) { return in[i]; }, [out](int n, float v) { out[n] = v; });
    scatter(s1, upFirst, [&](int k, float v) { first.state[k] = v; });
    scatter(s2, upSecond, [&](int k, float v) { second.state[k] = v; });
}

void upsampleHalfBand4x(HalfBandPair<HalfBandUpsampler> first, HalfBandPair<HalfBandUpsampler> second, float* outA,
                        float* outB, const float* inA, const float* inB, int count)
{
    Lanes s1[5], s2[4];
    gather(s1, upFirst, [&](int k) { return lanes(first.a.state[k], first.b.state[k]); });
    gather(s2, upSecond, [&](int k) { return lanes(second.a.state[k], second.b.state[k]); });
    upsample4x(
        s1, s2, count, [=](int i) { return lanes(inA[i], inB[i]); },
        [=](int n, Lanes v)
        {
            outA[n] = v[0];
            outB[n] = v[1];
        });
    scatter(s1, upFirst, [&](int k, Lanes v) { first.a.state[k] = v[0], first.b.state[k] = v[1]; });
    scatter(s2, upSecond, [&](int k, Lanes v) { second.a.state[k] = v[0], second.b.state[k] = v[1]; });
}

void downsampleHalfBand4x(HalfBandDownsampler& first, HalfBandDownsampler& second, float* out, const float* in,
                          int count)
{
    float s1[4], s2[6];
    gather(s1, downFirst, [&](int k) { return first.state[k]; });
    gather(s2, downSecond, [&](int k) { return second.state[k]; });
    downsample4x(
        s1, s2, count, [in](int n) { return in[n]; }, [out](int i, float v) { out[i] = v; });
    scatter(s1, downFirst, [&](int k, float v) { first.state[k] = v; });
    scatter(s2, downSecond, [&](int k, float v) { second.state[k] = v; });
}

void downsampleHalfBand4x(HalfBandPair<HalfBandDownsampler> first, HalfBandPair<HalfBandDownsampler> second,
                          float* outA, float* outB, const float* inA, const float* inB, int count)
{
    Lanes s1[4], s2[6];
    gather(s1, downFirst, [&](int k) { return lanes(first.a.state[k], first.b.state[k]); });
    gather(s2, downSecond, [&](int k) { return lanes(second.a.state[k], second.b.state[k]); });
    downsample4x(
        s1, s2, count, [=](int n) { return lanes(inA[n], inB[n]); },
        [=](int i, Lanes v)
        {
            outA[i] = v[0];
            outB[i] = v[1];
        });
    scatter(s1, downFirst, [&](int k, Lanes v) { first.a.state[k] = v[0], first.b.state[k] = v[1]; });
    scatter(s2, downSecond, [&](int k, Lanes v) { second.a.state[k] = v[0], second.b.state[k] = v[1]; });
}
