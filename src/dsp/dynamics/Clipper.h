#pragma once

#include "dsp/block/Lanes.h"

#include <initializer_list>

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
    // Inline: the dynamics models call it once or twice per sample inside their detector loops.
    [[nodiscard]] float shapeSample(float x) const
    {
        if (x > upperKneeEnd)
            return x - upperLimit;
        if (x > upperThreshold)
            return (lowerK2 * x + lowerK1) * x + lowerK0;
        return 0.0f;
    }

    [[nodiscard]] float shape(float x) const;

    // The quadratic knee for one sample, without branches: each knee is evaluated on x clamped to its own span,
    // which the knee leaves at the line y = x at its threshold and at the limit beyond its end.
    [[nodiscard]] float quadraticKnee(float x) const
    {
        return kneeOf(x, upperThreshold, upperKneeEnd, upperK2, upperK1, upperK0, lowerThreshold, lowerKneeEnd, lowerK2,
                      lowerK1, lowerK0);
    }

    // The same for a float or for Lanes of them.
    template <typename Value>
    static Value kneeOf(Value x, Value upperT, Value upperEnd, Value u2, Value u1, Value u0, Value lowerT,
                        Value lowerEnd, Value l2, Value l1, Value l0)
    {
        const auto smaller = [](Value a, Value b) { return a < b ? a : b; };
        const auto larger = [](Value a, Value b) { return a > b ? a : b; };
        const Value xu = smaller(larger(x, upperT), upperEnd);
        const Value xl = larger(smaller(x, lowerT), lowerEnd);
        const Value upper = smaller(x, (u2 * xu + u1) * xu + u0);
        return larger(upper, (l2 * xl + l1) * xl + l0);
    }
};

// The quadratic knees of two clippers, one per lane, for two channels run side by side.
struct KneePair
{
    Lanes upperThreshold, lowerThreshold, upperKneeEnd, lowerKneeEnd, upperLimit, lowerLimit;
    Lanes lowerK2, lowerK1, lowerK0, upperK2, upperK1, upperK0;

    KneePair(const Clipper& a, const Clipper& b)
        : upperThreshold(lanes(a.upperThreshold, b.upperThreshold))
        , lowerThreshold(lanes(a.lowerThreshold, b.lowerThreshold))
        , upperKneeEnd(lanes(a.upperKneeEnd, b.upperKneeEnd))
        , lowerKneeEnd(lanes(a.lowerKneeEnd, b.lowerKneeEnd))
        , upperLimit(lanes(a.upperLimit, b.upperLimit))
        , lowerLimit(lanes(a.lowerLimit, b.lowerLimit))
        , lowerK2(lanes(a.lowerK2, b.lowerK2))
        , lowerK1(lanes(a.lowerK1, b.lowerK1))
        , lowerK0(lanes(a.lowerK0, b.lowerK0))
        , upperK2(lanes(a.upperK2, b.upperK2))
        , upperK1(lanes(a.upperK1, b.upperK1))
        , upperK0(lanes(a.upperK0, b.upperK0))
    {
    }

    // The same knees in the upper lanes too, for two samples of each channel at once.
    [[nodiscard]] KneePair twice() const
    {
        KneePair both = *this;
        for (Lanes* lane : {&both.upperThreshold, &both.lowerThreshold, &both.upperKneeEnd, &both.lowerKneeEnd,
                            &both.upperLimit, &both.lowerLimit, &both.lowerK2, &both.lowerK1, &both.lowerK0,
                            &both.upperK2, &both.upperK1, &both.upperK0})
            *lane = ::twice(*lane);
        return both;
    }

    Lanes operator()(Lanes x) const
    {
        return Clipper::kneeOf(x, upperThreshold, upperKneeEnd, upperK2, upperK1, upperK0, lowerThreshold, lowerKneeEnd,
                               lowerK2, lowerK1, lowerK0);
    }
};
