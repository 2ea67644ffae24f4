/*
 * Measures the equaliser's sections on audio and compares them with analogue transfer functions
 * evaluated at s = jω. Each section's response is taken as the difference between two measurements
 * of one model, with the section in and then out, so whatever the rest of the model adds cancels.
 * Parameterised tests sweep the program, mid and cut sections at two sample rates through one
 * shared comparison. Further tests cover the glide of a control, the display curve and its cache,
 * the fixed low end, the clipper with its meter, and saturation with its aliases. Controls must be
 * settled before measuring, because they glide over many blocks.
 */
#include "models/equalisers/EQPultecDSP.h"
#include "FrequencyResponse.h"
#include "ModelHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

// The sections are checked on the audio against the passive networks' analogue transfer functions, written out here
// from the component values.

namespace
{

using qor::test::impulseResponseDb;
using qor::test::runModel;
using qor::test::setRow;
using qor::test::toneResponseDb;
using Complex = std::complex<double>;

constexpr double pi = std::numbers::pi;
constexpr int programRow = EQPultecDSP::programOn;

// Settings of the program section, with knobs as fractions from 0 to 1 where the model's
// parameters run from 0 to 10, and switches as step numbers. The defaults have to match those of a
// fresh model: the display test changes one knob and relies on these values for the others.
struct Program
{
    double lowBoost = 0.7, lowAtten = 0.1, highBoost = 0.1, bandwidth = 0.6, highAtten = 0.25;
    int cps = 2, kcs = 2, sel = 1;
};

// The low boost and attenuation network as a ratio of two quadratics in s. With full boost and no
// attenuation, ra is 1000 and rb 6435, and at DC a0 / b0 is about 8.74, or 18.8 dB. Far above the
// corners a2 / b2 leaves 0.938, about -0.55 dB, wherever the knobs stand.
Complex lowPart(const Program& p, Complex s)
{
    // The knob follows an exponential taper that stays 1 % away from either end, so the resistance
    // is never zero. Position 0 gives 1000, position 0.5 about 16100 and position 1 gives 99000.
    const double ra = 100000 * (0.98 * (std::pow(30.0, p.lowAtten) - 1) / 29 + 0.01);
    const double rb = 6500 * (0.98 * (std::pow(30.0, p.lowBoost) - 1) / 29 + 0.01);
    // One capacitor pair for each step of the low frequency switch. The values shrink from step to
    // step, which moves the corners upwards.
    const double caps[4][2] = {
        {1.83e-7, 3.05e-6}, {1.07351987e-7, 1.89333332e-6}, {6.919e-8, 1.26727275e-6}, {4.5936e-8, 7.29310329e-7}};
    const double c1 = caps[p.cps][0], c2 = caps[p.cps][1];
    const double a2 = 3.5e5 * c1 * c2 * ra * rb;
    const double a1 = 3.5e-5 * (3e7 * c1 * ra * rb + 1e10 * (c2 * rb + c1 * ra));
    const double a0 = 3.5e-5 * (1e4 * ra * rb + 3e7 * rb + 1e10);
    const double b2 = 3.73e5 * c1 * c2 * ra * rb;
    const double b1 = 1e-6 * (3.73e11 * (c2 * rb + c1 * ra) + 1.32e8 * c2 * ra * rb + 6.5e7 * c1 * ra * rb);
    const double b0 = 1e-6 * (23000 * ra * rb + 1.32e8 * ra + 6.5e7 * rb + 3.73e11);
    return (a2 * s * s + a1 * s + a0) / (b2 * s * s + b1 * s + b0);
}

// The whole program section: the low network times a resonant high boost times a high shelf that
// cuts.
Complex program(const Program& p, Complex s)
{
    const double omegas[] = {19100.3203, 25508.9805, 31729.1504, 49635.6992, 63458.3008, 75396, 100528};
    const double w = omegas[p.kcs];
    // This is the gain at the centre of the peak, where the s² and w² terms cancel and only the
    // ratio a remains. Full boost at bandwidth 0.6 gives 16.6 - 3.6 = 13 dB; a wider setting
    // lowers the top.
    const double a = std::pow(10.0, (16.6 - 6 * p.bandwidth) * p.highBoost / 20);
    // Acts as the Q of the peak. It grows with the boost and falls with the bandwidth: full boost
    // at bandwidth 0.6 gives 1.5 × 0.87 = 1.305.
    const double d = (p.highBoost + 0.5) * (1.35 - 0.8 * p.bandwidth);
    const Complex peak = (s * s + a * w / d * s + w * w) / (s * s + w / d * s + w * w);
    // The shelf's gain far above its corner, which falls with the square of the knob: -15.1 dB at
    // full, but only about -0.94 dB at 0.25. At DC the shelf is 1.
    const double g = std::pow(10.0, -15.1 * p.highAtten * p.highAtten / 20);
    // The corner doubles with each step: 800, 1600 and 3200 Hz.
    const double wa = 6.283 * (800.0 * (1 << p.sel));
    const Complex atten = (g / wa * s + 1.0) / (s / wa + 1.0);
    return lowPart(p, s) * peak * atten;
}

// One of the three mid networks: 0 is the lower peak, 1 the dip and 2 the upper peak. The decibel
// factor in front of each makes up the network's loss, so the response is close to 1 at DC. The
// capacitor c and the value p set the resonance at 1 / (2π√(pc)).
Complex midSection(int which, int step, double position, Complex s)
{
    // Below this position the section is a plain 1. The formulas are already nearly flat there, so
    // the step at the threshold is small.
    if (position < 0.02)
        return 1.0;
    if (which == 1)
    {
        const double table[11][2] = {{1.515e-6, 0.42}, {1e-6, 0.277},   {6.8e-7, 0.145}, {3.3e-7, 0.145},
                                     {2.2e-7, 0.1},    {1.7e-7, 0.061}, {1.7e-7, 0.034}, {8.2e-8, 0.034},
                                     {4.7e-8, 0.034},  {2.7e-8, 0.032}, {1.85e-8, 0.03}};
        const double c = table[step][0], p = table[step][1];
        // The two parts of one 2500 ohm potentiometer, so they always add up to 2500. At position
        // 1 ra is about 2450, and the dip reaches roughly -10 dB at its resonance.
        const double ra = 2500 * (0.98 * (0.97 * position + 0.02) + 0.01), rb = 2500 - ra;
        return std::pow(10.0, 5.0 / 20) * (12.5e6 * c * p * s * s + (5000 * c * ra * rb + 3.375e9 * c) * s + 1.25e7) /
               (2.225e7 * c * p * s * s + (6300 * c * ra * rb + 1.755e9 * c + 8.201e6 * c * ra + 1.701e6 * c * rb) * s +
                2.225e7);
    }
    const double u = 0.98 * (0.98 * position + 0.02) + 0.01;
    if (which == 0)
    {
        // The first step resonates near 213 Hz and the last near 1027 Hz. At position 1 the peak
        // is 4.121 × 800 / 825, about 12 dB.
        const double table[5][2] = {{1e-6, 0.56}, {6.8e-7, 0.42}, {3.3e-7, 0.28}, {2.7e-7, 0.2}, {2e-7, 0.12}};
        const double c = table[step][0], p = table[step][1];
        const double y = 2500 * u, x = 2500 - y;
        return std::pow(10.0, 12.3 / 20) * (800 * p * c * s * s + 800 * c * y * s + 800.0) /
               (3300 * p * c * s * s + (c * x * y + 800 * c * y) * s + 3300.0);
    }
    // The upper peak runs from about 1500 Hz at the first step to about 5140 Hz at the last, with
    // close to 11.5 dB at position 1.
    const double table[5][2] = {
        {2.25e-8, 0.5}, {1.3666666e-8, 0.375}, {8.1666665e-9, 0.36}, {4.2666666e-9, 0.36}, {2.6666667e-9, 0.36}};
    const double c = table[step][0], p = table[step][1];
    const double uu = 10000 * u, x = 10000 - uu;
    return std::pow(10.0, 11.7 / 20) * (3500 * p * c * s * s + 3500 * c * uu * s + 3500.0) /
           (13500 * p * c * s * s + (c * x * uu + 3500 * c * uu) * s + 13500.0);
}

// Linear interpolation between table entries. The index stops at the last pair, so a position
// exactly on the final entry is reached from the pair below it: v = 9 in a table of ten takes i =
// 8 with a full step, instead of reading one past the end.
double interpolate(const std::vector<double>& corners, double v)
{
    const int i = std::min(static_cast<int>(v), static_cast<int>(corners.size()) - 2);
    return corners[static_cast<size_t>(i)] +
           (corners[static_cast<size_t>(i) + 1] - corners[static_cast<size_t>(i)]) * (v - i);
}

// Third-order Butterworth cuts, each a quadratic times a first-order part. A low cut below 1 or a
// high cut of 10 takes that filter out, leaving a factor of 1.
Complex cutFilters(double lowCut, double highCut, Complex s)
{
    Complex h = 1.0;
    if (lowCut >= 1)
    {
        // The knob's first position for a filter that is in is 1, hence the offset: 2.5 falls
        // halfway between 80 and 100 Hz, giving 90 Hz.
        const double w = 6.283 * interpolate({50, 80, 100, 150, 250, 500, 750, 1000, 1500, 2000}, lowCut - 1);
        h *= s * s / (s * s + w * s + w * w) * s / (s + w);
    }
    if (highCut < 10)
    {
        // The last corner appears twice, so the filter stays at 15 kHz from 9 up to just below 10
        // and does not extrapolate on its way to being switched out.
        const double w =
            6.283 * interpolate({1500, 2000, 3000, 4000, 5000, 6000, 8000, 10000, 12000, 15000, 15000}, highCut);
        h *= w * w / (s * s + w * s + w * w) * w / (s + w);
    }
    return h;
}

// Lets the glides reach their targets: a full travel takes 100 blocks.
void settle(EQPultecDSP& model)
{
    const std::vector<float> silence(static_cast<size_t>(blockSize) * 110, 0.0f);
    runModel(model, {silence, silence});
}

using Setup = std::function<void(EQPultecDSP&)>;

// The response with a section switched in, relative to the same settings with it switched out. The cut filters
// are measured on tones, and stay out unless they are the section: their low corners put poles close to DC at
// 96 kHz, where an impulse picks up the float path's rounding.
std::vector<double> sectionDb(double rate, int switchRow, const Setup& set, const std::vector<double>& hz)
{
    EQPultecDSP model;
    model.prepare(2, 2, static_cast<float>(rate));
    const bool filters = switchRow == EQPultecDSP::filtersOn;
    if (!filters)
        model.setParameter(EQPultecDSP::filtersOn, false, 0.0f);
    set(model);
    // Measuring before the glides end would mix responses of several knob positions, and the two
    // measurements would then differ by more than the section.
    settle(model);
    const auto measure = [&] { return filters ? toneResponseDb(model, rate, hz) : impulseResponseDb(model, rate, hz); };
    const std::vector<double> in = measure();
    // Only this switch changes between the two measurements, so the subtraction below removes the
    // fixed filters and the other sections. For an input at +5 dB with the section in and -1 dB
    // with it out, the section counts as 6 dB.
    model.setParameter(switchRow, false, 0.0f);
    const std::vector<double> out = measure();
    std::vector<double> db;
    for (size_t i = 0; i < hz.size(); ++i)
        db.push_back(in[i] - out[i]);
    return db;
}

// Within 0.5 dB to 10 kHz and 1 dB above, wherever the prototype is above -30 dB. At 44.1 kHz the cut filters get
// 1.5 dB above 10 kHz: their first-order sections keep the prototype's gain at DC and at the Nyquist frequency and
// sag up to 1 dB between.
void expectSectionFollows(double rate, int switchRow, const Setup& set, const std::function<Complex(Complex)>& proto,
                          const std::string& what)
{
    const double top = switchRow == EQPultecDSP::filtersOn && rate < 48000.0 ? 1.5 : 1.0;
    const std::vector<double> hz = qor::test::probeFrequencies();
    const std::vector<double> measured = sectionDb(rate, switchRow, set, hz);
    for (size_t i = 0; i < hz.size(); ++i)
    {
        // The prototype is evaluated on the imaginary axis, at the plain frequency without any
        // allowance for the digital filters' warping. The tolerances have to cover that
        // difference.
        const double expected = 20 * std::log10(std::abs(proto(Complex(0.0, 2 * pi * hz[i]))));
        if (expected < -30.0)
            continue;
        EXPECT_NEAR(measured[i], expected, hz[i] <= 10000.0 ? 0.5 : top) << what << " at " << hz[i] << " Hz, " << rate;
    }
}

class EQPultecDSPSections : public ::testing::TestWithParam<double>
{
};

// Sweeps the three parts of the section one at a time, leaving the others at the defaults of
// Program: 80 low settings, 84 high and 12 attenuation settings at each rate, rather than every
// combination.
TEST_P(EQPultecDSPSections, ProgramSectionFollowsTheNetworkAtEveryStep)
{
    const double rate = GetParam();
    const auto check = [&](const Program& p, const std::string& what)
    {
        expectSectionFollows(
            rate, programRow,
            [&](EQPultecDSP& m)
            {
                setRow(m, "Low CPS", static_cast<float>(p.cps));
                setRow(m, "High Frequency KCS", static_cast<float>(p.kcs));
                setRow(m, "Atten Sel", static_cast<float>(p.sel));
                // The model's knobs run to 10 while Program holds fractions, so all five knob
                // values are scaled here.
                m.setParameter(EQPultecDSP::lowBoost, false, static_cast<float>(10 * p.lowBoost));
                m.setParameter(EQPultecDSP::lowAtten, false, static_cast<float>(10 * p.lowAtten));
                m.setParameter(EQPultecDSP::highBoost, false, static_cast<float>(10 * p.highBoost));
                m.setParameter(EQPultecDSP::bandwidth, false, static_cast<float>(10 * p.bandwidth));
                m.setParameter(EQPultecDSP::highAtten, false, static_cast<float>(10 * p.highAtten));
            },
            [&](Complex s) { return program(p, s); }, what);
    };
    for (int cps = 0; cps <= 3; ++cps)
        for (double b : {0.0, 0.2, 0.5, 0.8, 1.0})
            for (double a : {0.0, 0.3, 0.6, 1.0})
            {
                Program p;
                p.cps = cps;
                p.lowBoost = b;
                p.lowAtten = a;
                check(p, "low " + std::to_string(cps) + "/" + std::to_string(b) + "/" + std::to_string(a));
            }
    for (int kcs = 0; kcs <= 6; ++kcs)
        for (double h : {0.0, 0.3, 0.6, 1.0})
            for (double w : {0.0, 0.5, 1.0})
            {
                Program p;
                p.kcs = kcs;
                p.highBoost = h;
                p.bandwidth = w;
                check(p, "high " + std::to_string(kcs) + "/" + std::to_string(h) + "/" + std::to_string(w));
            }
    for (int sel = 0; sel <= 2; ++sel)
        for (double t : {0.0, 0.3, 0.6, 1.0})
        {
            Program p;
            p.sel = sel;
            p.highAtten = t;
            check(p, "atten " + std::to_string(sel) + "/" + std::to_string(t));
        }
}

TEST_P(EQPultecDSPSections, MidSectionFollowsTheNetworkAtEveryStep)
{
    const double rate = GetParam();
    // The numbers of frequency steps equal the table lengths in midSection, and the arrays below
    // follow its numbering. All of them must stay in the same order.
    const int steps[] = {5, 11, 5};
    const int freqRows[] = {EQPultecDSP::peak1Freq, EQPultecDSP::dipFreq, EQPultecDSP::peak2Freq};
    const int boostRows[] = {EQPultecDSP::peak1Boost, EQPultecDSP::dipBoost, EQPultecDSP::peak2Boost};
    for (int which = 0; which < 3; ++which)
        for (int step = 0; step < steps[which]; ++step)
            for (double position : {0.01, 0.1, 0.3, 0.5, 0.7, 1.0})
                expectSectionFollows(
                    rate, EQPultecDSP::midOn,
                    [&](EQPultecDSP& m)
                    {
                        // The other two at their lowest, where they are the identity.
                        for (int other = 0; other < 3; ++other)
                            m.setParameter(boostRows[other], false, 0.0f);
                        m.setParameter(freqRows[which], false, static_cast<float>(step));
                        // Set after the loop that zeroes all three boosts, otherwise the section
                        // under test would be flattened too. Position 0.01 becomes 0.1 on the knob
                        // and checks the identity below the threshold.
                        m.setParameter(boostRows[which], false, static_cast<float>(10 * position));
                    },
                    [&](Complex s) { return midSection(which, step, position, s); },
                    "mid " + std::to_string(which) + "/" + std::to_string(step) + "/" + std::to_string(position));
}

TEST_P(EQPultecDSPSections, CutFiltersFollowTheirPrototypes)
{
    const double rate = GetParam();
    // 0.5 for the low cut and 10 for the high cut are the positions where a filter is out, so the
    // combinations also cover either filter alone and both out.
    for (double lowCut : {0.5, 1.0, 2.5, 5.0, 8.0, 10.0})
        for (double highCut : {0.0, 3.5, 7.0, 9.0, 9.5, 10.0})
            expectSectionFollows(
                rate, EQPultecDSP::filtersOn,
                [&](EQPultecDSP& m)
                {
                    setRow(m, "Low Cut", static_cast<float>(lowCut));
                    setRow(m, "High Cut", static_cast<float>(highCut));
                },
                [&](Complex s) { return cutFilters(lowCut, highCut, s); },
                "cut " + std::to_string(lowCut) + "/" + std::to_string(highCut));
}

// 44.1 kHz is the rate with the wider tolerance for the cut filters; 96 kHz has to meet the
// tighter one.
INSTANTIATE_TEST_SUITE_P(Rates, EQPultecDSPSections, ::testing::Values(44100.0, 96000.0));

// The expected value is a plain number, so this check does not depend on the network formula
// above.
TEST(EQPultecDSP, FullLowBoostAt60HzLiftsSeventeenDecibelsAt30Hz)
{
    const std::vector<double> db = sectionDb(44100.0, programRow,
                                             [](EQPultecDSP& m)
                                             {
                                                 setRow(m, "Low CPS", 2);
                                                 m.setParameter(EQPultecDSP::lowBoost, false, 10.0f);
                                                 m.setParameter(EQPultecDSP::lowAtten, false, 0.0f);
                                             },
                                             {30.0});
    EXPECT_NEAR(db[0], 17.0, 0.2);
}

TEST(EQPultecDSP, BoostGlidesOverAHundredBlocksWhileTheDisplayShowsTheEndAtOnce)
{
    EQPultecDSP model;
    // The glide has to start from a settled 0, or the count of blocks until it reaches the top
    // would not be known.
    model.setParameter(EQPultecDSP::highBoost, false, 0.0f);
    settle(model);
    constexpr int count = 256;
    std::vector<float> end(count);
    model.setParameter(EQPultecDSP::highBoost, false, 10.0f);
    // No audio has run since the boost was set, so a curve drawn from the gliding value would
    // still show no boost.
    ASSERT_EQ(model.getDisplayData(EQPultecDSP::responseCurve, end.data(), count), count);

    const std::vector<float> blocks(static_cast<size_t>(blockSize) * 99, 0.0f);
    runModel(model, {blocks, blocks});
    EXPECT_LT(model.glidePosition(EQPultecDSP::highBoost), 1.0f);
    // A hundred float steps of 0.01 fall just short of 1, so the glide lands on its target one block later.
    const std::vector<float> one(static_cast<size_t>(blockSize) * 2, 0.0f);
    runModel(model, {one, one});
    EXPECT_EQ(model.glidePosition(EQPultecDSP::highBoost), 1.0f);

    // Nothing changed since: the same curve, and it is the one the formulas give.
    std::vector<float> again(count);
    model.getDisplayData(EQPultecDSP::responseCurve, again.data(), count);
    EXPECT_EQ(again, end);
    Program p;
    p.highBoost = 1.0;
    for (int point = 0; point < count; point += 8)
    {
        // The points lie logarithmically from 22 Hz towards 20 kHz, which is itself not reached
        // since point stays below count. Point 128 of 256 is at about 663 Hz.
        const double hz = 22.0 * std::pow(20000.0 / 22.0, static_cast<double>(point) / count);
        if (hz > 10000.0)
            break;
        if (hz < 400.0)
            continue; // the fixed 42 Hz bump is left out of the comparison
        const Complex s(0.0, 2 * pi * hz);
        // The display takes the low part to the power 0.8, adds its own high-pass, half the fixed bump and the
        // default mid section and cut filters.
        Complex rest = program(p, s) / lowPart(p, s);
        double expected = 0.8 * 20 * std::log10(std::abs(lowPart(p, s))) + 20 * std::log10(std::abs(rest));
        // The display's high-pass moves with the low boost; at the default of 0.7 its corner is
        // 12.5 Hz.
        const double corner = 5 * p.lowBoost + 9;
        expected += 20 * std::log10(hz / std::hypot(hz, corner));
        for (int which = 0; which < 3; ++which)
            expected += 20 * std::log10(std::abs(midSection(which, 1, 0.5, s)));
        // The default cut positions of 1 mean corners of 50 Hz and 2 kHz, so the high cut shapes
        // much of the compared range.
        expected += 20 * std::log10(std::abs(cutFilters(1.0, 1.0, s)));
        // The display reads the digital sections, which the first-order cut section's sag puts up to 0.45 dB off.
        EXPECT_NEAR(end[static_cast<size_t>(point)], expected, 0.5) << hz;
    }
}

TEST(EQPultecDSP, DisplayCacheFollowsCountAndRateAndStaysInsideItsStore)
{
    EQPultecDSP model;
    // The buffer is larger than the display's limit and filled with a marker value. The marker
    // just behind the last allowed point must survive the call.
    std::vector<float> big(2000, 123.0f);
    EXPECT_EQ(model.getDisplayData(EQPultecDSP::responseCurve, big.data(), static_cast<int>(big.size())),
              EQPultecDSP::maxDisplayPoints);
    EXPECT_EQ(big[EQPultecDSP::maxDisplayPoints], 123.0f);

    // Point 32 of 64 and point 64 of 128 are both the middle of the axis. A cache that ignored the
    // count would return the shorter curve for the second request.
    std::vector<float> coarse(64), fine(128);
    model.getDisplayData(EQPultecDSP::responseCurve, coarse.data(), 64);
    model.getDisplayData(EQPultecDSP::responseCurve, fine.data(), 128);
    EXPECT_NEAR(fine[64], coarse[32], 1e-4f); // the same frequency on both axes

    std::vector<float> at44(64), at96(64);
    model.getDisplayData(EQPultecDSP::responseCurve, at44.data(), 64);
    // No parameter changes here, so a new rate alone has to make the stored curve invalid. The
    // last point, near 18 kHz, is where the rates differ visibly.
    model.prepare(2, 2, 96000.0f);
    model.getDisplayData(EQPultecDSP::responseCurve, at96.data(), 64);
    EXPECT_NE(at44[63], at96[63]); // the 32 kHz low-pass weighs less at the higher rate

    float frequency = 0.0f;
    // This display takes a frequency in through the buffer and returns its place on the axis. Zero
    // hertz has no logarithm and gives 0; 1000 Hz on 100 points gives 56, as 6.812445 is the
    // logarithm of 20000 / 22.
    EXPECT_EQ(model.getDisplayData(3, &frequency, 100), 0);
    frequency = 1000.0f;
    EXPECT_EQ(model.getDisplayData(3, &frequency, 100), static_cast<int>(100 * std::log(1000.0 / 22.0) / 6.812445));
}

TEST(EQPultecDSP, WithEverySectionOutAQuietSignalCarriesOnlyTheFixedLowEnd)
{
    // The +0.8 dB bump at 42 Hz (Q 0.56) and the 9 Hz high-pass, both plain bilinear designs, so read at the
    // analogue frequency that the transform maps onto each digital one; the output stage's two 34 Hz shelves cancel
    // and the 32 kHz low-pass takes under 0.01 dB below 300 Hz.
    constexpr double rate = 44100.0;
    EQPultecDSP model;
    for (const char* row : {"HPF/LPF On", "Mid On", "EQP On"})
        setRow(model, row, 0.0f);
    const std::vector<double> hz = {15.0, 25.0, 42.0, 70.0, 120.0, 300.0};
    const std::vector<double> measured = impulseResponseDb(model, rate, hz);
    for (size_t i = 0; i < hz.size(); ++i)
    {
        // The bilinear transform maps a digital frequency f to 2 · rate · tan(πf / rate), so
        // evaluating there allows the narrow tolerance of 0.05 dB.
        const Complex s(0.0, 2 * rate * std::tan(pi * hz[i] / rate));
        const double w = 2 * pi * 42.0, a = std::pow(10.0, 0.8 / 20), wq = w / 0.56;
        const Complex bump = (s * s + a * wq * s + w * w) / (s * s + wq * s + w * w);
        const Complex highPass = s / (s + 2 * pi * 9.0);
        EXPECT_NEAR(measured[i], 20 * std::log10(std::abs(bump * highPass)), 0.05) << hz[i] << " Hz";
    }
}

TEST(EQPultecDSP, MidBoostsBelowTheirFirstStepAreExactlyTheIdentity)
{
    const std::vector<double> db =
        sectionDb(44100.0, EQPultecDSP::midOn,
                  [](EQPultecDSP& m)
                  {
                      // 0.19 on the knob is position 0.019, just under the threshold of 0.02 in
                      // midSection.
                      for (int row : {EQPultecDSP::peak1Boost, EQPultecDSP::dipBoost, EQPultecDSP::peak2Boost})
                          m.setParameter(row, false, 0.19f);
                  },
                  {50.0, 1000.0, 10000.0});
    for (double d : db)
        EXPECT_NEAR(d, 0.0, 1e-5);
}

TEST(EQPultecDSP, ClipperLimitsFromZeroDecibelsAndItsMeterShowsIt)
{
    EQPultecDSP model;
    setRow(model, "Calibration", -14); // K = 1
    setRow(model, "HPF/LPF On", 0);
    // An amplitude of 1.5 is about 3.5 dB above full scale, well past a clipper starting at 0 dB.
    const std::vector<float> tone = qor::test::sine(1000.0, 44100.0, 8192, 1.5);
    runModel(model, {tone, tone});
    EXPECT_EQ(model.getMeter(EQPultecDSP::clipActivityMeter), 0.0f); // off at 1 dB

    setRow(model, "Clipper", 0);
    runModel(model, {tone, tone});
    EXPECT_GT(model.getMeter(EQPultecDSP::clipActivityMeter), 0.5f);
    // Three seconds of a quiet tone give the meter time to fall all the way, as the check asks for
    // exactly 0.
    const std::vector<float> quiet = qor::test::sine(1000.0, 44100.0, 44100 * 3, 0.1);
    runModel(model, {quiet, quiet});
    EXPECT_EQ(model.getMeter(EQPultecDSP::clipActivityMeter),
              0.0f); // below the knee nothing is shaped and the meter falls
}

TEST(EQPultecDSP, SaturationRisesWithLevelAndOversamplingLowersItsAliases)
{
    std::vector<double> dbc;
    // The levels are 20 dB apart. The third harmonic is measured relative to the fundamental, so a
    // purely linear model would show no rise at all.
    for (double amplitude : {0.05, 0.5})
    {
        EQPultecDSP model;
        setRow(model, "HPF/LPF On", 0);
        setRow(model, "Calibration", -14);
        const std::vector<float> tone = qor::test::sine(500.0, 44100.0, 16384, amplitude);
        const std::vector<float> out = qor::test::settledLeft(model, tone);
        dbc.push_back(qor::test::harmonicDbc(out, 500.0, 3, 44100.0));
    }
    EXPECT_GT(dbc[1], dbc[0] + 10.0);

    std::vector<double> aliasDb;
    for (float oversampling : {0.0f, 1.0f})
    {
        EQPultecDSP model;
        // The default high cut near 2 kHz would hold the 14 kHz tone back, so the filters are
        // taken out.
        setRow(model, "HPF/LPF On", 0);
        setRow(model, "Calibration", -14);
        setRow(model, "Oversampling", oversampling);
        const std::vector<float> tone = qor::test::sine(14000.0, 44100.0, 16384, 0.9);
        const std::vector<float> out = qor::test::settledLeft(model, tone);
        // The second harmonic at 28 kHz lies above half the sample rate of 22.05 kHz and folds to
        // 44.1 - 28 = 16.1 kHz, where the input has nothing of its own.
        aliasDb.push_back(qor::test::levelDbAt(out, 16100.0, 44100.0)); // 28 kHz folded
    }
    // The alias must be clearly present without oversampling, or the comparison below would only
    // weigh one noise floor against another.
    EXPECT_GT(aliasDb[0], -110.0);
    EXPECT_LT(aliasDb[1], aliasDb[0] - 10.0);
}

} // namespace
