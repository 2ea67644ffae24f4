/*
 * Feeds single samples and short blocks to the clip curves and compares the results with values
 * worked out from limits and thresholds. A `Clipper` has no curve until `setup()` has given it
 * one, then the upper limit, lower limit, upper threshold and lower threshold in that order.
 * `shape()` is the reference, and the block calls must agree with it or with its difference from
 * the input.
 */
#include "dsp/dynamics/Clipper.h"

#include <gtest/gtest.h>

namespace
{

struct Point
{
    float in, out;
};

TEST(Clipper, Curves)
{
    Clipper knee;
    // The knee spans 0.5 to 2·1 - 0.5 = 1.5. An input of 1 lies 0.5 into it and loses 0.5² / (2·1)
    // = 0.125, giving 0.875.
    knee.setup(ClipCurve::quadraticKnee, 1.0f, -1.0f, 0.5f, -0.5f);
    for (const Point& p : {Point{0.3f, 0.3f},
                           {0.5f, 0.5f},
                           {1.0f, 0.875f},
                           {1.5f, 1.0f},
                           {4.0f, 1.0f},
                           {-1.0f, -0.875f},
                           {-2.0f, -1.0f}})
        EXPECT_FLOAT_EQ(knee.shape(p.in), p.out) << "quadratic knee at " << p.in;

    Clipper sine;
    sine.setup(ClipCurve::sineKnee, 1.0f, -1.0f, 0.5f, -0.5f);
    // At 0.5 + 0.5·π/6 the sine is 0.5, so the output is 0.5 + 0.5·0.5 = 0.75. The curve reaches
    // the limit at about 1.285, just before the 1.3 tried here.
    for (const Point& p : {Point{0.4f, 0.4f}, {0.5f + 0.5f * 0.5235988f, 0.75f}, {1.3f, 1.0f}, {-3.0f, -1.0f}})
        EXPECT_NEAR(sine.shape(p.in), p.out, 1e-6) << "sine knee at " << p.in;

    Clipper deadZone;
    deadZone.setup(ClipCurve::deadZone, 1.0f, 0.0f, 0.5f, 0.0f);
    // For positive inputs this is what the quadratic knee takes away: 1 - 0.875 = 0.125, and 2 - 1
    // = 1.
    for (const Point& p : {Point{0.5f, 0.0f}, {1.0f, 0.125f}, {1.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}})
        EXPECT_FLOAT_EQ(deadZone.shape(p.in), p.out) << "dead zone at " << p.in;
    EXPECT_FLOAT_EQ(deadZone.shapeSample(1.0f), 0.125f);

    Clipper gain;
    gain.setup(ClipCurve::kneeGain, 1.0f, -1.0f, 0.5f, -0.5f);
    // The result is a factor, not a sample: an input of 2 shaped to 1 gives 0.5, and the factor
    // stays positive for negative inputs.
    for (const Point& p : {Point{0.3f, 1.0f}, {2.0f, 0.5f}, {1.0f, 0.875f}, {-2.0f, 0.5f}})
        EXPECT_FLOAT_EQ(gain.shape(p.in), p.out) << "knee gain at " << p.in;

    Clipper hard;
    hard.setup(ClipCurve::hard, 1.0f, -0.5f, 0.0f, 0.0f);
    EXPECT_EQ(hard.shape(3.0f), 1.0f);
    EXPECT_EQ(hard.shape(-3.0f), -0.5f);
    EXPECT_EQ(hard.shape(0.25f), 0.25f);
}

TEST(Clipper, BlockForms)
{
    Clipper knee;
    knee.setup(ClipCurve::quadraticKnee, 1.0f, -1.0f, 0.5f, -0.5f);
    float residue[3] = {0.3f, 1.0f, -2.0f};
    // Each sample is replaced by shaped minus input, so -2, which clips to -1, leaves +1.
    knee.processKnee(residue, 3);
    EXPECT_EQ(residue[0], 0.0f);
    EXPECT_FLOAT_EQ(residue[1], -0.125f);
    EXPECT_FLOAT_EQ(residue[2], 1.0f);

    Clipper sine;
    sine.setup(ClipCurve::sineKnee, 1.0f, -1.0f, 0.5f, -0.5f);
    float untouched[2] = {0.9f, -3.0f};
    // With the sine curve this call must leave the sample as it was, hence the exact comparison.
    sine.processKnee(untouched, 2);
    EXPECT_EQ(untouched[0], 0.9f);

    Clipper hard;
    hard.setup(ClipCurve::hard, 1.0f, -1.0f, 0.0f, 0.0f);
    float samples[3] = {2.0f, -3.0f, 0.5f};
    EXPECT_FLOAT_EQ(hard.processWithExcess(samples, 3), 3.0f);
    EXPECT_EQ(samples[0], 1.0f);
    EXPECT_EQ(samples[1], -1.0f);
    EXPECT_EQ(samples[2], 0.5f);

    float shaped[2] = {1.0f, 0.2f};
    knee.processInPlace(shaped, 2);
    EXPECT_FLOAT_EQ(shaped[0], 0.875f);
    EXPECT_EQ(shaped[1], 0.2f);
}

TEST(Clipper, AQuadraticKneeWithNoRoomBetweenThresholdAndLimitIsAHardClip)
{
    // The knee's span is 2·limit - threshold - threshold = 0: nothing of the curve is left but the clip.
    Clipper knee;
    knee.setup(ClipCurve::quadraticKnee, 0.8f, -0.6f, 0.8f, -0.6f);
    Clipper oneSided;
    oneSided.setup(ClipCurve::quadraticKnee, 0.8f, -1.0f, 0.8f, -0.5f);
    const KneePair pair(knee, oneSided);
    for (const Point& p : {Point{0.0f, 0.0f},
                           {0.5f, 0.5f},
                           {0.8f, 0.8f},
                           {0.9f, 0.8f},
                           {5.0f, 0.8f},
                           {-0.6f, -0.6f},
                           {-0.7f, -0.6f},
                           {-5.0f, -0.6f}})
    {
        // Exact equality also catches a division by the zero span, as a NaN equals nothing.
        EXPECT_EQ(knee.shape(p.in), p.out) << "at " << p.in;
        float sample = p.in;
        knee.processInPlace(&sample, 1);
        EXPECT_EQ(sample, p.out) << "at " << p.in;
        // The previous call overwrote the sample, so it is loaded again.
        sample = p.in;
        knee.processKnee(&sample, 1);
        EXPECT_FLOAT_EQ(sample, p.out - p.in) << "at " << p.in;
        EXPECT_EQ(pair(lanes(p.in, p.in))[0], p.out) << "at " << p.in;
    }
    // Only the upper half is degenerate here: the lower one keeps its knee.
    EXPECT_EQ(oneSided.shape(3.0f), 0.8f);
    EXPECT_FLOAT_EQ(oneSided.shape(-1.0f), -0.875f);
}

} // namespace
