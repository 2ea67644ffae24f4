/*
 * Shapes samples by one of several clipping curves. Setup turns limits and thresholds into knee
 * ends and coefficients, and must run before processing because the block methods only read them.
 * The K fields are shared between curves and change meaning with each, so they are valid only for
 * the curve they were set up for.
 */
#include "dsp/dynamics/Clipper.h"

#include "dsp/block/Angles.h"

#include <cmath>

namespace
{

// A threshold at its limit leaves the knee no room: it is then the constant limit, which makes the curve a hard clip
// where the coefficients would be infinite and give NaN.
void setQuadraticKnee(float& k2, float& k1, float& k0, float limit, float threshold, float kneeEnd)
{
    if (limit == threshold)
    {
        k2 = 0.0f;
        k1 = 0.0f;
        k0 = limit;
        return;
    }
    // The parabola meets the straight part at the threshold with slope 1 and flattens out at
    // kneeEnd exactly on the limit. Limit 1 and threshold 0.5 give kneeEnd 1.5, k2 = -0.5, k1 =
    // 1.5 and k0 = -0.125, so 0.5 maps to 0.5 and 1.5 to 1.
    k2 = -0.25f / (limit - threshold);
    k1 = -2.0f * kneeEnd * k2;
    k0 = threshold * threshold * k2;
}

} // namespace

void Clipper::setup(ClipCurve type, float upperLimitValue, float lowerLimitValue, float upperThresholdValue,
                    float lowerThresholdValue)
{
    curve = type;
    const float lp = upperLimitValue, lm = lowerLimitValue;
    const float tp = upperThresholdValue, tm = lowerThresholdValue;
    switch (type)
    {
    case ClipCurve::hard:
        // The limits serve as thresholds here, and the thresholds passed in are ignored.
        upperThreshold = lp;
        lowerThreshold = lm;
        return;
    case ClipCurve::quadraticKnee:
    case ClipCurve::kneeGain:
        upperThreshold = tp;
        lowerThreshold = tm;
        upperLimit = lp;
        lowerLimit = lm;
        upperKneeEnd = 2.0f * lp - tp;
        lowerKneeEnd = 2.0f * lm - tm;
        setQuadraticKnee(upperK2, upperK1, upperK0, lp, tp, upperKneeEnd);
        setQuadraticKnee(lowerK2, lowerK1, lowerK0, lm, tm, lowerKneeEnd);
        return;
    case ClipCurve::sineKnee:
    {
        const float dp = lp - tp, dm = lm - tm;
        upperThreshold = tp;
        lowerThreshold = tm;
        upperLimit = lp;
        lowerLimit = lm;
        // The sine reaches its peak a quarter period after the threshold: limit 1 and threshold
        // 0.5 end the knee near 1.285. If the two are equal the reciprocal below is infinite, but
        // the knee is then empty and shape returns the limit without using it.
        upperKneeEnd = tp + dp * halfPi;
        lowerKneeEnd = tm + dm * halfPi;
        upperK2 = dp;
        upperK1 = tp;
        upperK0 = 1.0f / dp;
        lowerK2 = dm;
        lowerK1 = tm;
        lowerK0 = 1.0f / dm;
        return;
    }
    case ClipCurve::deadZone:
        upperThreshold = tp;
        upperLimit = lp;
        upperKneeEnd = 2.0f * lp - tp;
        // The lower fields hold the upper knee here: (x - tp)^2 / (4 (lp - tp)), which leaves zero
        // at tp with slope 0 and reaches slope 1 at upperKneeEnd. With tp = 0.5 and lp = 1 it
        // gives 0.5 at 1.5. The lower limit and threshold are not used.
        lowerK2 = 0.25f / (lp - tp);
        lowerK1 = -2.0f * tp * lowerK2;
        lowerK0 = tp * tp * lowerK2;
        return;
    }
}

float Clipper::shape(float x) const
{
    switch (curve)
    {
    case ClipCurve::hard:
        if (x > upperThreshold)
            return upperThreshold;
        return x < lowerThreshold ? lowerThreshold : x;
    case ClipCurve::quadraticKnee:
        return quadraticKnee(x);
    case ClipCurve::sineKnee:
        if (x > upperThreshold)
            return x < upperKneeEnd ? std::sin((x - upperK1) * upperK0) * upperK2 + upperK1 : upperLimit;
        if (x < lowerThreshold)
            return x > lowerKneeEnd ? std::sin((x - lowerK1) * lowerK0) * lowerK2 + lowerK1 : lowerLimit;
        return x;
    case ClipCurve::deadZone:
        return shapeSample(x);
    case ClipCurve::kneeGain:
        // This curve returns a gain, the knee's output divided by x, instead of a sample.
        // Thresholds on either side of zero keep x = 0 in the unity branch, away from the
        // divisions.
        if (x > upperThreshold)
            return x < upperKneeEnd ? ((upperK2 * x + upperK1) * x + upperK0) / x : upperLimit / x;
        if (x >= lowerThreshold)
            return 1.0f;
        return x > lowerKneeEnd ? ((lowerK2 * x + lowerK1) * x + lowerK0) / x : lowerLimit / x;
    }
    return x;
}

void Clipper::processInPlace(float* buffer, int count) const
{
    // Gives what shape would for this curve, but chooses the curve once per block instead of once
    // per sample.
    if (curve == ClipCurve::quadraticKnee)
    {
        for (int i = 0; i < count; ++i)
            buffer[i] = quadraticKnee(buffer[i]);
        return;
    }
    for (int i = 0; i < count; ++i)
        buffer[i] = shape(buffer[i]);
}

void Clipper::processKnee(float* buffer, int count) const
{
    // Leaves the difference between curve and input, so adding the input back gives the clipped
    // signal. Under another curve the buffer keeps its input and is not zeroed.
    if (curve != ClipCurve::quadraticKnee)
        return;
    for (int i = 0; i < count; ++i)
        buffer[i] = quadraticKnee(buffer[i]) - buffer[i];
}

float Clipper::processWithExcess(float* buffer, int count) const
{
    float excess = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float shaped = shape(buffer[i]);
        // A sum of absolute changes, not a mean, so it grows with the block length.
        excess += std::fabs(buffer[i] - shaped);
        buffer[i] = shaped;
    }
    return excess;
}
