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
