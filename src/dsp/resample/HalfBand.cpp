#include "dsp/resample/HalfBand.h"

#include "dsp/block/Lanes.h"

#include <cstring>

namespace
{

// y = c·x + s; s = x - c·y, with the state update expanded to s = (1 - c²)·x - c·s, so that the recursion through
// s is one multiply and one add long.
struct Allpass
{
    float c;
    float oneMinusCc;
};

template <typename Value, typename Coefficients>
inline Value allpass(Value& s, Coefficients k, Value x)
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

// Two channels' branches in one register: branch A of channels a and b in the low lanes, branch B in the high
// lanes. Where branch B has a section fewer, its lanes pass through an identity section (c = 1, state 0), which
// returns its input exactly; each lane still sees the operations of the one-channel loops, in their order.
struct AllpassLanes
{
    Lanes c;
    Lanes oneMinusCc;
};

constexpr Allpass identity = {1.0f, 0.0f};

AllpassLanes branchCoefficients(Allpass a, Allpass b)
{
    return {Lanes{a.c, a.c, b.c, b.c}, Lanes{a.oneMinusCc, a.oneMinusCc, b.oneMinusCc, b.oneMinusCc}};
}

const AllpassLanes standard0 = branchCoefficients(standardA0, standardB0),
                   standard1 = branchCoefficients(standardA1, standardB1),
                   standard2 = branchCoefficients(standardA2, identity);
const AllpassLanes light0 = branchCoefficients(lightA0, lightB0), light1 = branchCoefficients(lightA1, lightB1);
const AllpassLanes first0 = branchCoefficients(firstA0, firstB0), first1 = branchCoefficients(firstA1, identity);

using LaneIndices = int __attribute__((vector_size(16)));

// [x0, x1, y0, y1] and [x2, x3, y2, y3]. Clang, which the static analysis runs on, spells the shuffle its own way.
Lanes lowHalves(Lanes x, Lanes y)
{
#if defined(__clang__)
    return __builtin_shufflevector(x, y, 0, 1, 4, 5);
#else
    return __builtin_shuffle(x, y, LaneIndices{0, 1, 4, 5});
#endif
}

Lanes highHalves(Lanes x, Lanes y)
{
#if defined(__clang__)
    return __builtin_shufflevector(x, y, 2, 3, 6, 7);
#else
    return __builtin_shuffle(x, y, LaneIndices{2, 3, 6, 7});
#endif
}

// Interleaved pairs: channel a's sample n at 2n, channel b's at 2n + 1.
Lanes loadTwoPairs(const float* pairs)
{
    Lanes v;
    std::memcpy(&v, pairs, sizeof v);
    return v;
}

void storeTwoPairs(float* pairs, Lanes v)
{
    std::memcpy(pairs, &v, sizeof v);
}

constexpr int none = -1; // a lane without a state of its own

// The states of one section of each branch: state slotA of both channels in the low lanes, slotB in the high ones.
template <typename Stage>
Lanes branchStates(HalfBandPair<Stage> stages, int slotA, int slotB)
{
    const auto at = [](const Stage& stage, int slot) { return slot == none ? 0.0f : stage.state[slot]; };
    return Lanes{at(stages.a, slotA), at(stages.b, slotA), at(stages.a, slotB), at(stages.b, slotB)};
}

template <typename Stage>
void storeBranchStates(HalfBandPair<Stage> stages, Lanes v, int slotA, int slotB)
{
    if (slotA != none)
        stages.a.state[slotA] = v[0], stages.b.state[slotA] = v[1];
    if (slotB != none)
        stages.a.state[slotB] = v[2], stages.b.state[slotB] = v[3];
}

// Both stages of 4x interpolation, per input sample: read(i) gives input i, write(n, v) stores output n.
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

void upsampleHalfBand4x(HalfBandPair<HalfBandUpsampler> first, HalfBandPair<HalfBandUpsampler> second, float* outPairs,
                        const float* inA, const float* inB, int count)
{
    Lanes s0 = branchStates(first, 0, 3), s1 = branchStates(first, 1, 4), s2 = branchStates(first, 2, none);
    Lanes l0 = branchStates(second, 0, 3), l1 = branchStates(second, 1, 4);
    for (int i = 0; i < count; ++i)
    {
        const Lanes x{inA[i], inB[i], inA[i], inB[i]};
        // Branch A gives the even 2x sample, branch B the odd one.
        const Lanes evenOdd = allpass(s2, standard2, allpass(s1, standard1, allpass(s0, standard0, x)));
        // Each 2x sample through both light branches gives two 4x samples of both channels.
        storeTwoPairs(outPairs + 8 * i, allpass(l1, light1, allpass(l0, light0, lowHalves(evenOdd, evenOdd))));
        storeTwoPairs(outPairs + 8 * i + 4, allpass(l1, light1, allpass(l0, light0, highHalves(evenOdd, evenOdd))));
    }
    storeBranchStates(first, s0, 0, 3), storeBranchStates(first, s1, 1, 4), storeBranchStates(first, s2, 2, none);
    storeBranchStates(second, l0, 0, 3), storeBranchStates(second, l1, 1, 4);
}

void downsampleHalfBand4x(HalfBandPair<HalfBandDownsampler> first, HalfBandPair<HalfBandDownsampler> second,
                          float* outA, float* outB, const float* inPairs, int count)
{
    Lanes f0 = branchStates(first, 0, 2), f1 = branchStates(first, 1, none);
    Lanes s0 = branchStates(second, 0, 3), s1 = branchStates(second, 1, 4), s2 = branchStates(second, 2, none);
    // Branch B's previous outputs, in the high lanes.
    Lanes firstPrevious = branchStates(first, none, 3);
    Lanes secondPrevious = branchStates(second, none, 5);
    for (int i = 0; i < count; ++i)
    {
        // Branch A takes 4x samples 4i and 4i + 2, branch B 4i + 1 and 4i + 3.
        const Lanes early = allpass(f1, first1, allpass(f0, first0, loadTwoPairs(inPairs + 8 * i)));
        const Lanes late = allpass(f1, first1, allpass(f0, first0, loadTwoPairs(inPairs + 8 * i + 4)));
        const Lanes evenOdd = (lowHalves(early, late) + highHalves(firstPrevious, early)) * 0.5f;
        firstPrevious = late;

        const Lanes ab = allpass(s2, standard2, allpass(s1, standard1, allpass(s0, standard0, evenOdd)));
        const Lanes y = (ab + highHalves(secondPrevious, secondPrevious)) * 0.5f;
        secondPrevious = ab;
        outA[i] = y[0];
        outB[i] = y[1];
    }
    storeBranchStates(first, f0, 0, 2), storeBranchStates(first, f1, 1, none);
    storeBranchStates(first, firstPrevious, none, 3);
    storeBranchStates(second, s0, 0, 3), storeBranchStates(second, s1, 1, 4), storeBranchStates(second, s2, 2, none);
    storeBranchStates(second, secondPrevious, none, 5);
}
