/*
 * Designs filter sections and compares their gain with that of the analogue transfer function each
 * design should follow. The gain is obtained in two ways: from the coefficients through
 * magnitudeAt, and in places from a sine actually run through process. Prototypes are mostly
 * evaluated at the frequency to which the bilinear transform moves the tested one; the corrected
 * one-pole designs are instead held to the true Nyquist frequency. Each section gets its sample
 * rate before a design is called.
 */
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "support/Signals.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace
{

constexpr double rate = 44100.0;
using Complex = std::complex<double>;

// The bilinear transform without prewarping puts digital frequency f where the prototype has 2·rate·tan(π·f/rate).
double analogueRadians(double hz)
{
    // Low frequencies hardly move, high ones move far: 1000 Hz reads the prototype near 1002 Hz,
    // 15000 Hz near 25.6 kHz. The tangent diverges at rate / 2, so hz must stay below it.
    return 2.0 * rate * std::tan(std::numbers::pi * hz / rate);
}

// Magnitude of (a·s² + b·s + c) / (d·s² + e·s + f); hz is warped inside.
double secondOrderMagnitude(double a, double b, double c, double d, double e, double f, double hz)
{
    const Complex s(0.0, analogueRadians(hz));
    return std::abs((a * s * s + b * s + c) / (d * s * s + e * s + f));
}

// Unlike the second-order helper this takes radians per second, so the caller chooses between
// warped and true frequency.
double firstOrderMagnitude(double a, double b, double c, double d, double radians)
{
    const Complex s(0.0, radians);
    return std::abs((a * s + b) / (c * s + d));
}

// Runs a sine through the section block by block and measures the settled output.
template <typename Section>
double measuredGain(Section section, double hz)
{
    // The length must stay a multiple of 32, the step by which the loop advances both buffers.
    const int length = 32 * 400;
    const std::vector<float> in = qor::test::sine(hz, rate, length, 0.5);
    std::vector<float> out(in.size());
    for (int pos = 0; pos < length; pos += 32)
        section.process(out.data() + pos, in.data() + pos);
    // The first 6400 samples are dropped to let the start-up transient die away. Dividing by the
    // input amplitude of 0.5 turns the reading into a gain.
    const std::span<const float> settled(out.data() + length / 2, static_cast<size_t>(length / 2));
    return qor::test::amplitudeAt(settled, hz, rate) / 0.5;
}

template <typename Section>
Section at44k()
{
    Section section;
    section.sampleRate = static_cast<float>(rate);
    return section;
}

TEST(BiquadSection, DesignsMatchTheirPrototypes)
{
    const double w = 2.0 * std::numbers::pi * 1000.0;
    struct Case
    {
        const char* name;
        BiquadSection section;
        double a, b, c, d, e, f; // the prototype
    };
    std::vector<Case> cases;
    // Every design starts from a fresh section, so no coefficient or state carries over from the
    // case before.
    auto add = [&](const char* name, auto design, double a, double b, double c, double d, double e, double f)
    {
        BiquadSection section = at44k<BiquadSection>();
        design(section);
        cases.push_back({name, section, a, b, c, d, e, f});
    };
    // The second argument multiplies the s term, so it acts as damping, the inverse of Q: 0.7
    // gives a gain of 1 / 0.7 = 1.43 at the prototype's corner.
    add(
        "low-pass", [](BiquadSection& s) { s.setLowPass(1000, 0.7f); }, 0, 0, w * w, 1, 0.7 * w, w * w);
    add(
        "high-pass", [](BiquadSection& s) { s.setHighPass(1000, 1.4285715f); }, 1, 0, 0, 1, 1.4285715 * w, w * w);
    add(
        "band-pass", [](BiquadSection& s) { s.setBandPass(1000, 0.5f); }, 0, 0.5 * w, 0, 1, 0.5 * w, w * w);
    const double g6 = std::pow(10.0, 6.0 / 20.0);
    // At s = jw the s² and w² terms cancel, leaving the ratio of the middle terms: g6 = 1.995, or
    // 6 dB. The cut puts g6 in the denominator instead, which makes it the exact reciprocal of the
    // boost.
    add(
        "peak boost", [](BiquadSection& s) { s.setPeak(6, 1000, 1); }, 1, g6 * w, w * w, 1, w, w * w);
    add(
        "peak cut", [](BiquadSection& s) { s.setPeak(-6, 1000, 1); }, 1, w, w * w, 1, g6 * w, w * w);
    // The divisor is 40 because the shelves use the square of this value as their gain: 1.679² =
    // 2.818, which is 9 dB.
    const double a9 = std::pow(10.0, 9.0 / 40.0);
    add(
        "low shelf boost", [](BiquadSection& s) { s.setLowShelf(9, 1000, 0.5f, 0.5f); }, 1, a9 * w / 0.5,
        a9 * a9 * w * w, 1, w / 0.5, w * w);
    // With all terms divided by am9² this is the low shelf boost upside down, so equal boost and
    // cut undo each other. The high shelf pair below behaves the same way.
    const double am9 = 1.0 / a9;
    add(
        "low shelf cut", [](BiquadSection& s) { s.setLowShelf(-9, 1000, 0.5f, 0.5f); }, am9 * am9, am9 * am9 * w / 0.5,
        am9 * am9 * w * w, am9 * am9, am9 * w / 0.5, w * w);
    add(
        "high shelf boost", [](BiquadSection& s) { s.setHighShelf(9, 1000, 0.5f, 0.5f); }, a9 * a9, a9 * w / 0.5, w * w,
        1, w / 0.5, w * w);
    add(
        "high shelf cut", [](BiquadSection& s) { s.setHighShelf(-9, 1000, 0.5f, 0.5f); }, am9 * am9,
        am9 * am9 * w / 0.5, am9 * am9 * w * w, 1, am9 * w / 0.5, am9 * am9 * w * w);

    for (const auto& c : cases)
        for (double hz : {30.0, 300.0, 1000.0, 3000.0, 15000.0})
        {
            const double expected = secondOrderMagnitude(c.a, c.b, c.c, c.d, c.e, c.f, hz);
            // The constant term matters where the gain is tiny: the high-pass passes about 0.0009
            // at 30 Hz, where a purely relative limit would be tighter than float arithmetic can
            // be expected to hold.
            EXPECT_NEAR(c.section.magnitudeAt(static_cast<float>(hz)), expected, expected * 1e-3 + 1e-6)
                << c.name << " at " << hz << " Hz";
            EXPECT_NEAR(measuredGain(c.section, hz), expected, expected * 2e-3 + 1e-4) << c.name << " at " << hz;
        }
}

TEST(BiquadSection, ShelvesReachTheirGainAtTheEnds)
{
    BiquadSection low = at44k<BiquadSection>();
    low.setLowShelf(9, 200, 0.5f, 0.5f);
    EXPECT_NEAR(low.magnitudeAt(0.0f), std::pow(10.0, 9.0 / 20.0), 1e-3);
    EXPECT_NEAR(low.magnitudeAt(22000.0f), 1.0, 1e-3);

    BiquadSection high = at44k<BiquadSection>();
    high.setHighShelf(-9, 3000, 0.5f, 0.5f);
    EXPECT_NEAR(high.magnitudeAt(0.0f), 1.0, 1e-4);

    BiquadSection twin = at44k<BiquadSection>();
    // The gains here are linear factors, not decibels: 2 at the bottom and 0.5 at the top.
    twin.setDoubleShelf(100, 2.0f, 5000, 0.5f);
    EXPECT_NEAR(twin.magnitudeAt(0.0f), 2.0, 1e-3);
    EXPECT_NEAR(twin.magnitudeAt(22049.0f), 0.5, 2e-3);
}

TEST(BiquadSection, NearUnityDesignsAreTheIdentity)
{
    BiquadSection section = at44k<BiquadSection>();
    // The unary plus turns each lambda into a plain function pointer; without it the four would
    // have different types and could not form one list.
    for (auto design : {+[](BiquadSection& s) { s.setPeak(0.005f, 1000, 1); },
                        +[](BiquadSection& s) { s.setLowShelf(-0.005f, 100, 1, 1); },
                        +[](BiquadSection& s) { s.setHighShelf(0.0f, 100, 1, 1); },
                        +[](BiquadSection& s) { s.setDoubleShelf(100, 1.005f, 1000, 0.995f); }})
    {
        // Values planted in b0 and a2 show that a design too close to unity writes the identity
        // rather than leaving the old coefficients in place.
        section.b0 = 3.0f;
        section.a2 = 0.5f;
        design(section);
        EXPECT_EQ(section.b0, 1.0f);
        EXPECT_EQ(section.b1, 0.0f);
        EXPECT_EQ(section.b2, 0.0f);
        EXPECT_EQ(section.a1, 0.0f);
        EXPECT_EQ(section.a2, 0.0f);
    }

    section.setPeak(4, 1000, 2);
    const BiquadSection before = section;
    section.applyGainDb(0.0f);
    EXPECT_EQ(section.b1, before.b1);
    // Gain scales the numerator only, here by 10^(6/20) = 1.995; a change to a1 would move the
    // poles.
    section.applyGainDb(6.0f);
    EXPECT_FLOAT_EQ(section.b1, before.b1 * std::pow(10.0f, 0.3f));
    EXPECT_EQ(section.a1, before.a1);
}

TEST(BiquadSection, SplitDesign)
{
    // Complex poles: exactly the plain design.
    BiquadSection plain = at44k<BiquadSection>(), split = at44k<BiquadSection>();
    plain.setAnalog(1, 100, 1e6f, 1, 500, 4e6f);
    // The discriminant 500² - 4 * 4e6 is negative, so the poles are a complex pair. Equality is
    // exact, so both calls must reach identical floats.
    split.setAnalogSplit(1, 100, 1e6f, 1, 500, 4e6f);
    EXPECT_EQ(plain.b0, split.b0);
    EXPECT_EQ(plain.b1, split.b1);
    EXPECT_EQ(plain.b2, split.b2);
    EXPECT_EQ(plain.a1, split.a1);
    EXPECT_EQ(plain.a2, split.a2);

    // Real roots, (s + 100)(s + 1000) / ((s + 300)(s + 20000)): keeps the DC gain and follows the prototype. The
    // float coefficients of a section with low poles cancel at DC, hence the tolerance of a few tenths of a percent.
    split.setAnalogSplit(1, 1100, 1e5f, 1, 20300, 6e6f);
    EXPECT_NEAR(split.magnitudeAt(0.0f), 1e5 / 6e6, 1e5 / 6e6 * 5e-3);
    for (double hz : {10.0, 100.0, 1000.0})
    {
        const double expected = secondOrderMagnitude(1, 1100, 1e5, 1, 20300, 6e6, hz);
        EXPECT_NEAR(split.magnitudeAt(static_cast<float>(hz)), expected, expected * 0.02) << hz;
    }

    BiquadSection cascade = at44k<BiquadSection>();
    // The same roots given as two first-order factors, 100 over 300 and 1000 over 20000, so the
    // result must agree with the split design.
    cascade.setCascade(1, 100, 1, 300, 1, 1000, 1, 20000);
    EXPECT_NEAR(cascade.magnitudeAt(0.0f), 1e5 / 6e6, 1e5 / 6e6 * 5e-3);
    EXPECT_NEAR(cascade.magnitudeAt(100.0f), split.magnitudeAt(100.0f), 1e-5);
}

TEST(OnePoleSection, PlainDesignsMatchTheirPrototypes)
{
    const double w = 2.0 * std::numbers::pi * 500.0;
    OnePoleSection low = at44k<OnePoleSection>(), high = at44k<OnePoleSection>();
    low.setLowPass(500);
    high.setHighPass(500);
    for (double hz : {50.0, 500.0, 5000.0})
    {
        const double lowExpected = firstOrderMagnitude(0, w, 1, w, analogueRadians(hz));
        const double highExpected = firstOrderMagnitude(1, 0, 1, w, analogueRadians(hz));
        EXPECT_NEAR(low.magnitudeAt(static_cast<float>(hz)), lowExpected, 1e-4) << hz;
        EXPECT_NEAR(high.magnitudeAt(static_cast<float>(hz)), highExpected, 1e-4) << hz;
        EXPECT_NEAR(measuredGain(low, hz), lowExpected, 2e-3) << hz;
        EXPECT_NEAR(measuredGain(high, hz), highExpected, 2e-3) << hz;
    }
}

TEST(OnePoleSection, CorrectedDesignKeepsDcAndNyquistGains)
{
    // True Nyquist in radians, not warped. The plain bilinear transform would put the prototype's
    // infinite frequency there: the case {4, 50000, 1, 50000} would end at 4, while the corrected
    // design must end near 3.78.
    const double nyquistRadians = std::numbers::pi * rate;
    struct Case
    {
        double a, b, c, d;
    };
    // A low-pass (zero at infinity), shelves either way, and a high-pass-like zero at DC.
    for (const Case& p : {Case{0, 6283, 1, 6283}, Case{4, 50000, 1, 50000}, Case{0.25, 12566, 1, 50265},
                          Case{1, 100, 1, 30000}, Case{2, 0, 1, 2000}})
    {
        OnePoleSection section = at44k<OnePoleSection>();
        section.setAnalog(static_cast<float>(p.a), static_cast<float>(p.b), static_cast<float>(p.c),
                          static_cast<float>(p.d));
        // The feedback term is added, so the response is (b0 + b1/z) / (1 - a1/z); z = 1 gives DC
        // and z = -1 gives Nyquist.
        const double digitalDc = (section.b0 + section.b1) / (1.0 - section.a1);
        const double digitalNyquist = std::fabs((section.b0 - section.b1) / (1.0 + section.a1));
        const double prototypeNyquist = firstOrderMagnitude(p.a, p.b, p.c, p.d, nyquistRadians);
        // With b = 0 the DC gain is zero and a relative tolerance would shrink to nothing, so that
        // case is checked by bounds at the top only.
        if (p.b != 0.0)
        {
            EXPECT_NEAR(digitalDc, p.b / p.d, p.b / p.d * 1e-4) << p.a << " " << p.b;
            EXPECT_NEAR(digitalNyquist, prototypeNyquist, prototypeNyquist * 1e-4) << p.a << " " << p.b;
        }
        else
        {
            // A zero at DC: the pole is pulled in, so the top falls a little short of the prototype.
            EXPECT_LT(digitalNyquist, prototypeNyquist * 1.0001);
            EXPECT_GT(digitalNyquist, prototypeNyquist * 0.75);
        }
    }

    OnePoleSection corrected = at44k<OnePoleSection>();
    corrected.setLowPassCorrected(1000);
    const double w = 1000.0 * 6.283;
    EXPECT_NEAR((corrected.b0 + corrected.b1) / (1.0 - corrected.a1), 1.0, 1e-6);
    // Taken without fabs, so the Nyquist gain must also be positive. It is about 0.045, where an
    // uncorrected low-pass would reach zero.
    EXPECT_NEAR((corrected.b0 - corrected.b1) / (1.0 + corrected.a1), firstOrderMagnitude(0, w, 1, w, nyquistRadians),
                1e-5);
}

TEST(OnePoleSection, Shelves)
{
    OnePoleSection section = at44k<OnePoleSection>();
    section.b0 = 2.0f;
    // The gain is a linear factor, and 1.005 is close enough to unity to give the identity,
    // replacing the planted b0.
    section.setHighShelf(1000, 1.005f);
    EXPECT_EQ(section.b0, 1.0f);
    EXPECT_EQ(section.b1, 0.0f);
    EXPECT_EQ(section.a1, 0.0f);

    for (float gain : {0.5f, 2.0f})
    {
        section.setHighShelf(8000, gain);
        EXPECT_NEAR(section.magnitudeAt(0.0f), 1.0, 1e-5) << gain;
        section.setLowShelf(100, gain);
        EXPECT_NEAR(section.magnitudeAt(0.0f), gain, 1e-3) << gain; // the float evaluation cancels at DC
        EXPECT_NEAR(section.magnitudeAt(20000.0f), 1.0, 0.01) << gain;
    }
}

} // namespace
