/*
 * Checks the parameter tapers in both directions: `normalisedToValue()` maps a position from 0 to
 * 1 to a plain value, and `valueToNormalised()` maps it back. The inverse also clamps the value it
 * is given, in place, so its cases hold both results. The first two tests use tables worked out by
 * hand; the last two cover NaN and round trips.
 */
#include "dsp/effect/ParameterDescriptor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{

struct Forward
{
    ParameterDescriptor row;
    float x;
    float expected;
};

TEST(Taper, NormalisedToValue)
{
    const auto rowOf = [](Taper taper, float min, float max) { return row(taper, "p", min, max); };
    // Worked rows: the logarithmic centre is the geometric mean, √(3000 · 20000) = 7745.967.
    // Integer -12 to 12 at 0.479 is -0.504 and rounds to -1. The bipolar tapers have 0 at the
    // centre and treat each half as its own range, so 0.75 on 1 to 100 gives √100 = 10. The
    // reverse logarithmic one mirrors the curve, 1 + 100 - 10 = 91. The tapers with an off
    // position give -1000 at exactly 0, but about the minimum just above it, as the row with 1e-6
    // shows.
    const Forward cases[] = {
        {rowOf(Taper::linear, -12, 12), 0.25f, -6.0f},
        {rowOf(Taper::linear, 10, -10), 0.25f, 5.0f},
        {rowOf(Taper::logarithmic, 3000, 20000), 0.5f, 7745.967f},
        // Half away from zero.
        {rowOf(Taper::integer, -12, 12), 0.52f, 0.0f},
        {rowOf(Taper::integer, -12, 12), 0.53f, 1.0f},
        {rowOf(Taper::integer, -12, 12), 0.479f, -1.0f},
        {rowOf(Taper::integer, -1, 0), 0.5f, -1.0f},
        {rowOf(Taper::integer, 0, 1), 0.5f, 1.0f},
        {rowOf(Taper::linearWithOff, -48, 0), 0.0f, -1000.0f},
        {rowOf(Taper::linearWithOff, -48, 0), 0.5f, -24.0f},
        {rowOf(Taper::logarithmicWithEnds, 0.2f, 20), 0.0f, 0.0f},
        {rowOf(Taper::logarithmicWithEnds, 0.2f, 20), 1.0f, 1000.0f},
        {rowOf(Taper::logarithmicWithEnds, 0.2f, 20), 0.5f, 2.0f},
        {rowOf(Taper::bipolarLinear, -30, 15), 0.5f, 0.0f},
        {rowOf(Taper::bipolarLinear, -30, 15), 0.0f, -30.0f},
        {rowOf(Taper::bipolarLinear, -30, 15), 1.0f, 15.0f},
        {rowOf(Taper::bipolarLinear, -30, 15), 0.75f, 7.5f},
        {rowOf(Taper::bipolarLogarithmic, 1, 100), 0.75f, 10.0f},
        {rowOf(Taper::bipolarLogarithmic, 1, 100), 0.25f, -10.0f},
        {rowOf(Taper::bipolarLogarithmic, 1, 100), 0.5f, 0.0f},
        {rowOf(Taper::reverseLogarithmic, 1, 100), 0.5f, 91.0f},
        {rowOf(Taper::reverseLogarithmic, 1, 100), 1.0f, 100.0f},
        {rowOf(Taper::logarithmicAroundOne, 0.25f, 4), 0.5f, 1.0f},
        {rowOf(Taper::logarithmicAroundOne, 0.25f, 4), 0.25f, 0.5f},
        {rowOf(Taper::logarithmicAroundOne, 0.25f, 4), 1.0f, 4.0f},
        {rowOf(Taper::twoSlopesWithOff, 0, 30), 0.0f, -1000.0f},
        {rowOf(Taper::twoSlopesWithOff, 0, 30), 0.5f, 20.0f},
        {rowOf(Taper::twoSlopesWithOff, 0, 30), 0.75f, 25.0f},
        {rowOf(Taper::bipolarTwoSlopesOff, -48, 6), 0.0f, -1000.0f},
        {rowOf(Taper::bipolarTwoSlopesOff, -48, 6), 7.0f / 9.0f, 0.0f},
        {rowOf(Taper::bipolarTwoSlopesOff, -48, 6), 1.0f, 6.0f},
        {rowOf(Taper::bipolarTwoSlopesOff, -48, 6), 1e-6f, -48.0f},
        {rowOf(Taper::threePositionSwitch, 0, 2), 0.41f, 0.0f},
        {rowOf(Taper::threePositionSwitch, 0, 2), 0.42f, 1.0f},
        {rowOf(Taper::threePositionSwitch, 0, 2), 0.58f, 2.0f},
    };
    // The tolerance grows with the value, about 0.0155 at 7746, and the constant part keeps it
    // above zero where 0 is expected.
    for (const auto& c : cases)
        EXPECT_NEAR(normalisedToValue(c.row, c.x), c.expected, std::fabs(c.expected) * 2e-6 + 1e-5)
            << "taper " << static_cast<int>(c.row.taper) << " x " << c.x;
}

// `clamped` is what the argument must hold after the call, `normalised` what the call returns.
struct Inverse
{
    ParameterDescriptor row;
    float value;
    float clamped;
    float normalised;
};

TEST(Taper, ValueToNormalisedClampsInPlace)
{
    const auto rowOf = [](Taper taper, float min, float max) { return row(taper, "p", min, max); };
    // Worked rows: on the two-slope taper from -48 to 6, zero sits at 7/9, and 3 is half of the
    // way from there to the top: 7/9 + 1/9 = 8/9. The bipolar logarithmic taper has no position
    // for magnitudes below its minimum, so 0.5 on 1 to 100 goes to the centre although the value
    // itself is kept. The forward results 0 and 1000 of the logarithmic taper with ends are
    // clamped to 0.2 and 20, yet still return positions 0 and 1.
    const Inverse cases[] = {
        {rowOf(Taper::linear, -12, 12), 20.0f, 12.0f, 1.0f},
        {rowOf(Taper::linear, -12, 12), -6.0f, -6.0f, 0.25f},
        // A reversed range clamps into [max, min] and runs backwards.
        {rowOf(Taper::linear, 10, -10), 10.0f, 10.0f, 0.0f},
        {rowOf(Taper::linear, 10, -10), -30.0f, -10.0f, 1.0f},
        {rowOf(Taper::linear, 10, -10), 30.0f, 10.0f, 0.0f},
        {rowOf(Taper::linear, 1, 11), 0.0f, 1.0f, 0.0f},
        {rowOf(Taper::logarithmic, 3000, 20000), 7745.967f, 7745.967f, 0.5f},
        {rowOf(Taper::integer, 0, 3), 5.0f, 3.0f, 1.0f},
        // The off value survives the clamp.
        {rowOf(Taper::linearWithOff, -48, 0), -1000.0f, -1000.0f, 0.0f},
        {rowOf(Taper::linearWithOff, -48, 0), 3.0f, 0.0f, 1.0f},
        // The special ends of the log taper round-trip through the clamp.
        {rowOf(Taper::logarithmicWithEnds, 0.2f, 20), 0.0f, 0.2f, 0.0f},
        {rowOf(Taper::logarithmicWithEnds, 0.2f, 20), 1000.0f, 20.0f, 1.0f},
        {rowOf(Taper::bipolarLinear, -30, 15), 0.0f, 0.0f, 0.5f},
        {rowOf(Taper::bipolarLinear, -30, 15), -15.0f, -15.0f, 0.25f},
        {rowOf(Taper::bipolarLinear, -30, 15), 40.0f, 15.0f, 1.0f},
        {rowOf(Taper::bipolarLogarithmic, 1, 100), 10.0f, 10.0f, 0.75f},
        {rowOf(Taper::bipolarLogarithmic, 1, 100), -10.0f, -10.0f, 0.25f},
        {rowOf(Taper::bipolarLogarithmic, 1, 100), 0.5f, 0.5f, 0.5f},
        {rowOf(Taper::bipolarLogarithmic, 1, 100), -500.0f, -100.0f, 0.0f},
        {rowOf(Taper::reverseLogarithmic, 1, 100), 91.0f, 91.0f, 0.5f},
        {rowOf(Taper::logarithmicAroundOne, 0.25f, 4), 0.5f, 0.5f, 0.25f},
        {rowOf(Taper::logarithmicAroundOne, 0.25f, 4), 2.0f, 2.0f, 0.75f},
        {rowOf(Taper::twoSlopesWithOff, 0, 30), 20.0f, 20.0f, 0.5f},
        {rowOf(Taper::twoSlopesWithOff, 0, 30), 25.0f, 25.0f, 0.75f},
        {rowOf(Taper::bipolarTwoSlopesOff, -48, 6), -1000.0f, -1000.0f, 0.0f},
        {rowOf(Taper::bipolarTwoSlopesOff, -48, 6), 0.0f, 0.0f, 7.0f / 9.0f},
        {rowOf(Taper::bipolarTwoSlopesOff, -48, 6), 3.0f, 3.0f, 8.0f / 9.0f},
        {rowOf(Taper::threePositionSwitch, 0, 2), 1.0f, 1.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        // A copy, because the call writes the clamped value back and the case is needed for the
        // messages.
        float value = c.value;
        EXPECT_NEAR(valueToNormalised(c.row, value), c.normalised, 1e-5)
            << "taper " << static_cast<int>(c.row.taper) << " value " << c.value;
        EXPECT_FLOAT_EQ(value, c.clamped) << "taper " << static_cast<int>(c.row.taper) << " value " << c.value;
    }
}

TEST(Taper, NaNBecomesTheMinimum)
{
    // A comparison with NaN is false, so a clamp made of plain comparisons could let it pass. Even
    // the taper with an off value must give the minimum of 1 here, not -1000.
    for (Taper taper : {Taper::linear, Taper::integer, Taper::logarithmic, Taper::linearWithOff})
    {
        const ParameterDescriptor r = row(taper, "p", 1, 11);
        float value = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(valueToNormalised(r, value), 0.0f);
        EXPECT_EQ(value, 1.0f);
    }
}

TEST(Taper, RoundTripsInsideTheRange)
{
    // The integer and switch tapers are left out, since they map many positions to one value and
    // cannot return the original.
    for (Taper taper :
         {Taper::linear, Taper::logarithmic, Taper::bipolarLinear, Taper::bipolarLogarithmic, Taper::reverseLogarithmic,
          Taper::logarithmicAroundOne, Taper::twoSlopesWithOff, Taper::bipolarTwoSlopesOff})
    {
        // The range has to suit the taper: around one it must lie on both sides of 1, and the
        // bipolar linear one needs a negative and a positive end. The others share 2 to 200.
        const ParameterDescriptor r = taper == Taper::bipolarTwoSlopesOff    ? row(taper, "p", -48, 6)
                                      : taper == Taper::logarithmicAroundOne ? row(taper, "p", 0.25f, 4)
                                      : taper == Taper::bipolarLinear        ? row(taper, "p", -30, 15)
                                                                             : row(taper, "p", 2, 200);
        // The positions avoid 0 and 1, where off values apply, and the centre, where bipolar
        // tapers change sign.
        for (float x : {0.1f, 0.3f, 0.6f, 0.9f})
        {
            float value = normalisedToValue(r, x);
            EXPECT_NEAR(valueToNormalised(r, value), x, 2e-5) << "taper " << static_cast<int>(taper) << " x " << x;
        }
    }
}

} // namespace
