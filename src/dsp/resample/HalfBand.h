#pragma once

// Polyphase half-band filters made of first-order allpass sections: y = c·x + s; s = x - c·y. Two branches of
// sections, one per phase, interpolate by two or decimate by two.

// States of one interpolation stage: up to three sections of branch A, then two of branch B.
struct HalfBandUpsampler
{
    float state[6]{};

    void reset();
};

// States of one decimation stage: branch A sections, branch B sections, and branch B's previous output.
struct HalfBandDownsampler
{
    float state[7]{};

    void reset();
};

// 2x interpolation, standard coefficients; writes 2·count samples, out[2i] from branch A and out[2i + 1] from
// branch B.
void upsampleHalfBand(HalfBandUpsampler& stage, float* out, const float* in, int count);

// The same with the lighter coefficient set of the second stage of 4x interpolation.
void upsampleHalfBandLight(HalfBandUpsampler& stage, float* out, const float* in, int count);

// One decimation stage with the standard coefficients: 2·count samples in, count out.
void downsampleHalfBand(HalfBandDownsampler& stage, float* out, const float* in, int count);

// The shorter first stage of 4x decimation: 2·count samples in, count out.
void downsampleHalfBandFirst(HalfBandDownsampler& stage, float* out, const float* in, int count);

// Both stages of 4x interpolation in one pass: count samples in, 4·count out. The same as upsampleHalfBand into
// upsampleHalfBandLight, with the two stages' recursions overlapping.
void upsampleHalfBand4x(HalfBandUpsampler& first, HalfBandUpsampler& second, float* out, const float* in, int count);

// Both stages of 4x decimation in one pass: 4·count samples in, count out. The same as downsampleHalfBandFirst into
// downsampleHalfBand.
void downsampleHalfBand4x(HalfBandDownsampler& first, HalfBandDownsampler& second, float* out, const float* in,
                          int count);

// Two channels' stages, one per lane.
template <typename Stage>
struct HalfBandPair
{
    Stage& a;
    Stage& b;
};

// Two channels side by side, with both branches of a stage in one register; each channel gives the same samples
// as it would alone. The 4x side is interleaved: channel a's sample n at 2n, channel b's at 2n + 1.
void upsampleHalfBand4x(HalfBandPair<HalfBandUpsampler> first, HalfBandPair<HalfBandUpsampler> second, float* outPairs,
                        const float* inA, const float* inB, int count);
void downsampleHalfBand4x(HalfBandPair<HalfBandDownsampler> first, HalfBandPair<HalfBandDownsampler> second,
                          float* outA, float* outB, const float* inPairs, int count);
