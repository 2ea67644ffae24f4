#pragma once

#include "dsp/block/BlockBuffer.h"

// First-order recursive section, direct form I: y = b0·x + b1·x1 + a1·y1 (a1 is stored with the sign it has in
// this sum). Designs map analogue prototypes by the bilinear transform with K = 2·sampleRate and no prewarping;
// they never touch the state, and processing never touches the coefficients.
struct OnePoleSection
{
    float sampleRate = 44100.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;

    void process(float* out, const float* in)
    {
        float xPrev = x1, yPrev = y1;
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = in[i];
            const float y = b0 * x + b1 * xPrev + a1 * yPrev;
            xPrev = x;
            yPrev = y;
            out[i] = y;
        }
        x1 = xPrev;
        y1 = yPrev;
    }

    void processInPlace(float* io) { process(io, io); }

    void clear()
    {
        x1 = 0.0f;
        y1 = 0.0f;
    }

    void setIdentity()
    {
        b0 = 1.0f;
        b1 = 0.0f;
        a1 = 0.0f;
    }

    void copyCoefficientsFrom(const OnePoleSection& other)
    {
        b0 = other.b0;
        b1 = other.b1;
        a1 = other.a1;
    }

    // |H| at hz, for display curves.
    [[nodiscard]] float magnitudeAt(float hz) const;

    void setLowPass(float hz);
    void setHighPass(float hz);

    // (a·s + b) / (c·s + d), corrected so that the digital section keeps the prototype's DC gain and takes its
    // magnitude at the Nyquist frequency.
    void setAnalog(float a, float b, float c, float d);

    // Low-pass through the corrected design.
    void setLowPassCorrected(float hz);

    // Linear gain at high frequencies, 1 at DC; identity within 0.01 of unity.
    void setHighShelf(float hz, float gain);

    // Linear gain at DC, 1 at high frequencies; identity within 0.01 of unity.
    void setLowShelf(float hz, float gain);
};
