#pragma once

// The waveshaper of the saturation stages. Upper and lower halves have their own threshold and limit, so a curve
// may be asymmetric.
enum class ClipCurve
{
    hard = 0,          // clips at the limits
    quadraticKnee = 1, // leaves y = x at the threshold with slope 1, meets the limit with slope 0
    sineKnee = 2,      // the same with a quarter sine
    deadZone = 3,      // the upper excess alone: 0 up to the threshold, then the quadratic knee into x - limit
    kneeGain = 4,      // the quadratic knee's gain, shaped(x) / x
};

struct Clipper
{
    ClipCurve curve = ClipCurve::hard;
    float upperThreshold = 1.0f; // the limits, for the hard curve
    float lowerThreshold = -1.0f;
    float upperKneeEnd = 1.0f;
    float lowerKneeEnd = -1.0f;
    float upperLimit = 1.0f;
    float lowerLimit = -1.0f;
    // Knee coefficients: quadratic (k2, k1, k0) for the quadratic curves, (amplitude, offset, 1 / amplitude) for
    // the sine knee; the dead zone keeps its single knee in the lower set.
    float lowerK2 = 0.0f, lowerK1 = 0.0f, lowerK0 = 0.0f;
    float upperK2 = 0.0f, upperK1 = 0.0f, upperK0 = 0.0f;

    void setup(ClipCurve type, float upperLimitValue, float lowerLimitValue, float upperThresholdValue,
               float lowerThresholdValue);

    void processInPlace(float* buffer, int count) const;

    // Quadratic knee only: replaces each sample by what the curve takes off it, shaped(x) - x. Other curves leave
    // the buffer alone.
    void processKnee(float* buffer, int count) const;

    // Shapes in place and returns the sum of |input - output|.
    float processWithExcess(float* buffer, int count) const;

    // The dead-zone curve for one sample, whatever the stored curve.
    [[nodiscard]] float shapeSample(float x) const;

    [[nodiscard]] float shape(float x) const;

private:
    [[nodiscard]] float quadraticKnee(float x) const;
};
