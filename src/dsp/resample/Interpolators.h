#pragma once

// Simple interpolators and variable-ratio resamplers.

// 2x interpolation by the four-tap kernel (-1/16, 9/16, 9/16, -1/16); history holds the last three inputs of the
// previous call. Writes 2·count samples, one input sample late. count >= 3.
void upsample2xFir(float history[3], float* out, const float* in, int count);

// 4x Catmull-Rom interpolation of one 32-sample block into 128, two input samples late.
void upsample4xCubic(float history[3], float* out, const float* in);

// A resampler for a model that runs at a changing rate, and the same record for the offline conversion of
// impulse responses.
struct StreamResampler
{
    float phase = 0.0f;   // 0 <= phase < 1
    float ratio = 1.0f;   // input samples per output sample
    float history[4]{};   // the last four input samples of the previous call
    int inputAdvance = 0; // input samples consumed per call

    // in starts with four slots that receive the history; the owner has written inputAdvance new samples after
    // them. Writes count output samples.
    void process(float* out, float* in, int count);
};

// Offline conversion: writes count output samples, reading from in[0], and sets r.inputAdvance to the input
// samples consumed. The phase carries over to a following call; the history is not used.
void resample(StreamResampler& r, float* out, const float* in, int count);
