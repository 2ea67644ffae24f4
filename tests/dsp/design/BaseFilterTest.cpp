/*
 * Checks the analogue-to-digital filter transform, the second-order recursion and the measurements
 * taken from an analogue prototype. Prototypes are held as coefficients in ascending powers of s,
 * and the expected values come from evaluating those polynomials directly or from hand-worked
 * arithmetic. The transform tests load a prototype, convert it at a sample rate and compare the
 * two responses. The recursion test sets digital coefficients itself, and the analysis tests work
 * on the analogue side alone.
 */
#include "dsp/design/BaseFilter.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>

namespace
{

using Complex = std::complex<double>;

// Index k is the coefficient of s^k, so {4, 2, 1} means s^2 + 2 s + 4. Only the analogue side is
// filled; a caller that wants digital coefficients must run the transform afterwards.
BiquadraticFilter loaded(std::array<double, 3> numerator, std::array<double, 3> denominator)
{
    BiquadraticFilter filter;
    for (int k = 0; k < 3; ++k)
    {
        filter.analogNumerator[k] = numerator[k];
        filter.analogDenominator[k] = denominator[k];
    }
    return filter;
}

// A general-order filter, to check the transform beyond order 2.
class ThirdOrderFilter final : public BaseFilter
{
public:
    // Numerator and denominator are both of order 3. The sample method is a mere pass-through,
    // needed to make the class concrete, since the test looks only at coefficients.
    ThirdOrderFilter() : BaseFilter(3, 3) {}
    double processSample(double x) override { return x; }
};

// Horner's scheme from the highest power down: {4, 2, 1} at x = 3 runs 1, 5, 19. It serves both
// sides of the comparison, with x = s for analogue and x = z^-1 for digital coefficients.
Complex polynomialAt(const BaseFilter::Coefficients& c, int order, Complex x)
{
    Complex sum = 0.0;
    for (int k = order; k >= 0; --k)
        sum = sum * x + c[k];
    return sum;
}

// Without prewarping, the digital response at w (rad/sample) is the prototype's at 2 fs tan(w / 2).
TEST(BaseFilter, BilinearImageIsThePrototypeOnTheWarpedAxis)
{
    constexpr double rate = 48000.0;
    BiquadraticFilter second = loaded({3.0e8, 2.0e4, 0.5}, {4.0e8, 3.0e4, 1.0});
    ThirdOrderFilter third;
    third.analogNumerator = {1.0e12, 0.0, 0.0, 0.0};
    third.analogDenominator = {1.0e12, 2.0e8, 2.0e4, 1.0};

    // Both filters go through the base class, so the same transform code is tried at order 2 and
    // order 3.
    for (BaseFilter* filter : {static_cast<BaseFilter*>(&second), static_cast<BaseFilter*>(&third)})
    {
        const int order = filter->getOrder();
        filter->bilinearTransform(rate);
        EXPECT_EQ(filter->digitalDenominator[0], 1.0);
        for (const double w : {0.01, 0.3, 1.0, 2.5})
        {
            // The warped axis: at w = 1 and 48 kHz this is about 52445 rad/s, where an unwarped
            // axis would give 48000.
            const Complex s(0.0, 2.0 * rate * std::tan(w / 2.0));
            const Complex analogue =
                polynomialAt(filter->analogNumerator, order, s) / polynomialAt(filter->analogDenominator, order, s);
            const Complex zInverse = std::polar(1.0, -w);
            const Complex digital = polynomialAt(filter->digitalNumerator, order, zInverse) /
                                    polynomialAt(filter->digitalDenominator, order, zInverse);
            // The complex difference is compared, so a phase error fails as well as a magnitude
            // error. The tolerance scales with the response.
            EXPECT_NEAR(std::abs(digital - analogue), 0.0, 1e-9 * std::abs(analogue))
                << "order " << order << ", w " << w;
        }
    }
}

// With no power of s there is nothing to warp, so the result is 3 / 4 at any rate.
TEST(BaseFilter, OrderZeroTransformIsTheGain)
{
    class Gain final : public BaseFilter
    {
    public:
        Gain() : BaseFilter(0, 0) {}
        double processSample(double x) override { return x; }
    } gain;
    gain.analogNumerator[0] = 3.0;
    gain.analogDenominator[0] = 4.0;
    gain.bilinearTransform(44100.0);
    EXPECT_EQ(gain.digitalDenominator[0], 1.0);
    EXPECT_EQ(gain.digitalNumerator[0], 0.75);
}

TEST(BaseFilter, ProcessesTheDifferenceEquation)
{
    BiquadraticFilter filter;
    filter.digitalNumerator = {1.0, 0.0, 0.0};
    filter.digitalDenominator = {1.0, 0.0, 0.0};
    for (const double x : {0.5, -2.0, 3.25})
        EXPECT_EQ(filter.processSample(x), x);

    // y = 0.5 x + 0.25 x1 - 0.1 x2 + 0.3 y1 - 0.2 y2, driven by an impulse.
    filter.clearState();
    filter.digitalNumerator = {0.5, 0.25, -0.1};
    // Feedback coefficients keep the denominator's signs and are subtracted in the recursion: -0.3
    // here becomes +0.3 y1. The state is cleared beforehand because the earlier inputs 3.25 and
    // -2.0 would otherwise leak into the delayed terms.
    filter.digitalDenominator = {1.0, -0.3, 0.2};
    const double input[4]{1.0, 0.0, 0.0, 0.0};
    double output[4]{};
    filter.processBlock(input, output, 4);
    const double y0 = 0.5;
    const double y1 = 0.25 + 0.3 * y0;
    const double y2 = -0.1 + 0.3 * y1 - 0.2 * y0;
    const double y3 = 0.3 * y2 - 0.2 * y1;
    EXPECT_DOUBLE_EQ(output[0], y0);
    EXPECT_DOUBLE_EQ(output[1], y1);
    EXPECT_DOUBLE_EQ(output[2], y2);
    EXPECT_DOUBLE_EQ(output[3], y3);

    BiquadraticFilter copy;
    copy.copyState(filter);
    // Index 1 is the newest past sample and index 2 the one before, so after four samples they
    // hold y3 and y2.
    EXPECT_EQ(copy.inputHistory[1], 0.0);
    EXPECT_EQ(copy.outputHistory[1], y3);
    EXPECT_EQ(copy.outputHistory[2], y2);
}

TEST(PrototypeAnalysis, GainFollowsTheNumeratorForm)
{
    struct Case
    {
        const char* name;
        std::array<double, 3> numerator; // b0, b1, b2
        double gain;
    };
    // The natural frequency is sqrt(9) = 3, which the lone s term needs: its gain is 6 / 3 = 2.
    // Forms with a constant take b0 / 9, and those with s^2 but no constant take b2.
    const std::array<double, 3> denominator{9.0, 1.0, 1.0};
    const Case cases[]{
        {"s^2", {0.0, 0.0, 5.0}, 5.0},
        {"constant", {18.0, 0.0, 0.0}, 2.0},
        {"s^2 + constant", {27.0, 0.0, 4.0}, 3.0},
        {"s + constant", {36.0, 2.0, 0.0}, 4.0},
        {"s", {0.0, 6.0, 0.0}, 2.0},
        {"s^2 + s", {0.0, 3.0, 6.0}, 6.0},
        {"full", {45.0, 1.0, 1.0}, 5.0},
        {"zero", {0.0, 0.0, 0.0}, 1.0},
    };
    for (const auto& c : cases)
    {
        auto filter = loaded(c.numerator, denominator);
        // The call returns the gain and also divides the numerator by it in place. An all-zero
        // numerator reports 1, which leaves it unchanged.
        EXPECT_DOUBLE_EQ(normaliseNumeratorGain(filter), c.gain) << c.name;
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(filter.analogNumerator[k], c.numerator[k] / c.gain) << c.name << ", b" << k;
    }
}

// |N(j w) / D(j w)| of a second-order prototype.
double magnitude(const std::array<double, 3>& n, const std::array<double, 3>& d, double w)
{
    // At s = j w, s^2 is -w^2, so the even terms form the real part and the s term the imaginary
    // part.
    return std::abs(Complex(n[0] - n[2] * w * w, n[1] * w)) / std::abs(Complex(d[0] - d[2] * w * w, d[1] * w));
}

TEST(PrototypeAnalysis, MeasuresTheParametersAndRestoresTheNumerator)
{
    struct Case
    {
        const char* name;
        std::array<double, 3> numerator; // b0, b1, b2
        std::array<double, 3> denominator;
        double rate;
        PrototypeParameters expected; // nyquistMagnitude from the divided prototype below
    };
    // For the full case the natural frequency is sqrt(100) = 10 and the damping 4 / 10 = 0.4.
    const Case cases[]{
        {"high-pass s^2 / (s^2 + 2 s + 4)", {0.0, 0.0, 1.0}, {4.0, 2.0, 1.0}, 48000.0, {1.0, 1.0, 0.0, 1.0, 2.0, 0.0}},
        // 2 (4 s^2 + 6 s + 100) / (s^2 + 4 s + 100): shape2 = 6 / (10 * 2).
        {"full", {200.0, 12.0, 8.0}, {100.0, 4.0, 1.0}, 1000.0, {2.0, 2.0, 0.3, 0.4, 10.0, 0.0}},
        // 3 (s + 25) / (s^2 + 5 s + 25): shape1 = (1 / 3 * 3) / 5.
        {"s + constant", {75.0, 3.0, 0.0}, {25.0, 5.0, 1.0}, 8000.0, {3.0, 0.2, 0.0, 1.0, 5.0, 0.0}},
    };
    for (const auto& c : cases)
    {
        auto filter = loaded(c.numerator, c.denominator);
        PrototypeParameters p;
        analysePrototype(p, filter, c.rate);

        std::array<double, 3> divided{};
        for (int k = 0; k < 3; ++k)
            divided[k] = c.numerator[k] / c.expected.gain;
        // Half the rate in rad/s is 2 pi rate / 2 = pi rate. The gain is already divided out, so
        // the full case tends to 4 here, not 8.
        const double nyquist = magnitude(divided, c.denominator, c.rate * std::numbers::pi);
        EXPECT_DOUBLE_EQ(p.gain, c.expected.gain) << c.name;
        EXPECT_DOUBLE_EQ(p.shape1, c.expected.shape1) << c.name;
        EXPECT_DOUBLE_EQ(p.shape2, c.expected.shape2) << c.name;
        EXPECT_DOUBLE_EQ(p.damping, c.expected.damping) << c.name;
        EXPECT_DOUBLE_EQ(p.naturalFrequency, c.expected.naturalFrequency) << c.name;
        EXPECT_NEAR(p.nyquistMagnitude, nyquist, 1e-12 * nyquist) << c.name;
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(filter.analogNumerator[k], c.numerator[k]) << c.name << ", b" << k;
    }
}

// The squared magnitude is w^4 / (w^4 - 4 w^2 + 16), which exceeds 1 once w > 2. At w = 48000 pi
// the excess is about 2 / w^2 = 8.8e-11, small but well within double precision, so a result
// rounded or clamped to 1 fails.
TEST(PrototypeAnalysis, AHighPassIsJustAboveUnityAtNyquist)
{
    auto filter = loaded({0.0, 0.0, 1.0}, {4.0, 2.0, 1.0});
    PrototypeParameters p;
    analysePrototype(p, filter, 48000.0);
    EXPECT_GT(p.nyquistMagnitude, 1.0);
    EXPECT_LT(p.nyquistMagnitude, 1.0 + 1e-9);
}

} // namespace
