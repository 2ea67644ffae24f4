#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/filters/OnePoleSection.h"

// Second-order recursive section, direct form I: y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2 (a1 and a2 are stored
// with the sign they have in this sum, so a denominator 1 + d1·z^-1 + d2·z^-2 is stored as a1 = -d1, a2 = -d2).
// Designs map analogue prototypes, in rad/s, by the bilinear transform with K = 2·sampleRate and no prewarping.
struct BiquadSection
{
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float sampleRate = 44100.0f;

    void process(float* out, const float* in)
    {
        float xa = x1, xb = x2, ya = y1, yb = y2;
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = in[i];
            // The previous output is added last, so that the recursion through it is one multiply and one add long.
            const float y = b0 * x + b1 * xa + b2 * xb + a2 * yb + a1 * ya;
            xb = xa;
            xa = x;
            yb = ya;
            ya = y;
            out[i] = y;
        }
        x1 = xa;
        x2 = xb;
        y1 = ya;
        y2 = yb;
    }

    void processInPlace(float* io) { process(io, io); }

    void clear()
    {
        x1 = x2 = 0.0f;
        y1 = y2 = 0.0f;
    }

    void setIdentity()
    {
        b0 = 1.0f;
        b1 = b2 = a1 = a2 = 0.0f;
    }

    [[nodiscard]] bool isIdentity() const { return b0 == 1.0f && b1 == 0.0f && b2 == 0.0f && a1 == 0.0f && a2 == 0.0f; }

    // What process() does for an identity section, without its arithmetic: the samples stay as they are and the
    // history moves on.
    void passThrough(const float* block)
    {
        x1 = y1 = block[blockSize - 1];
        x2 = y2 = block[blockSize - 2];
    }

    void copyCoefficientsFrom(const BiquadSection& other)
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a1 = other.a1;
        a2 = other.a2;
    }

    // |H| at hz, for display curves.
    [[nodiscard]] float magnitudeAt(float hz) const;

    // (a·s² + b·s + c) / (d·s² + e·s + f) by the plain bilinear transform.
    void setAnalog(float a, float b, float c, float d, float e, float f);

    void setLowPass(float hz, float damping);
    void setHighPass(float hz, float damping);
    void setBandPass(float hz, float damping); // unity at the centre
    void setPeak(float gainDb, float hz, float q);

    // Shelves give 10^(gainDb/20) at one end and 1 at the other; identity below 0.01 dB.
    void setLowShelf(float gainDb, float hz, float q1, float q2);
    void setHighShelf(float gainDb, float hz, float q1, float q2);

    // First-order low shelf and high shelf in one section: linear gain1 at DC, gain2 at high frequencies.
    void setDoubleShelf(float hz1, float gain1, float hz2, float gain2);

    // As setAnalog, but real roots are designed as two corrected first-order sections multiplied back together.
    void setAnalogSplit(float a, float b, float c, float d, float e, float f);

    // The product of the corrected designs of (a·s + b)/(c·s + d) and (e·s + f)/(g·s + h).
    void setCascade(float a, float b, float c, float d, float e, float f, float g, float h);

    // Matched designs, corrected to follow the analogue response up to the Nyquist frequency (defined with the
    // filter designer). The high shelf has unit gain at DC and 10^(gainDb/20) at high frequencies; the bell
    // 10^(gainDb/20) at hz. Identity below 0.01 dB.
    void setHighShelfMatched(float rate, float gainDb, float hz, float q1, float q2);
    void setPeakMatched(float rate, float gainDb, float hz, float q);

    // Scales the numerator only.
    void applyGainDb(float db);

private:
    void setProduct(const OnePoleSection& first, const OnePoleSection& second);
};
