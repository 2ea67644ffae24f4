#include "models/equalisers/NeumannW495b.h"
#include "FrequencyResponse.h"
#include "ModelHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

// The bands are checked on the audio against the circuit's analogue transfer functions, written out here from the
// component values so that a wrong table entry or formula in the model shows as a mismatch.

namespace
{

using qor::test::runModel;
using qor::test::setRow;
using Complex = std::complex<double>;

constexpr double pi = std::numbers::pi;
constexpr float probe = 1e-3f; // -60 dBFS keeps the squared harmonics out of the measurement

struct Settings
{
    int highFreq = 1, highGain = 5, midFreq = 5, midGain = 5, midQ = 1, lowFreq = 1, lowGain = 5, hpf = 0, lpf = 4;
};

Complex quadratic(Complex s, double a, double b, double c, double d, double e, double f)
{
    return (a * s * s + b * s + c) / (d * s * s + e * s + f);
}

Complex lowBand(const Settings& k, Complex s)
{
    const double capacitance[] = {117e-9, 78e-9, 47e-9};
    const double r1s[] = {6490, 14700, 24300, 37400, 68100, 1e6, 1e6, 1e6, 1e6, 1e6, 1e6};
    const double r2s[] = {1e6, 1e6, 1e6, 1e6, 1e6, 1e6, 68100, 37400, 24300, 14700, 6490};
    const double c = capacitance[k.lowFreq], r1 = r1s[k.lowGain], r2 = r2s[k.lowGain];
    const double a = 6.724e9 * c * c * r1 * r2;
    return quadratic(s, a, 6.724e9 * c * r1 + 164000 * c * r1 * r2, 82000 * r1 + r1 * r2, 1.47928e12 * c * c * r2 + a,
                     6.76008e9 * c * r2 + 164000 * c * r1 * r2, 82220 * r2 + r1 * r2);
}

Complex midBand(const Settings& k, Complex s)
{
    if (k.midGain == 5)
        return 1.0;
    const double rqs[] = {820, 2200, 1e6};
    const double rfs[] = {90909, 63758, 45346, 32000, 23000, 16200, 11500, 8060, 5620, 3830, 2870};
    const double rgs[] = {2210, 3010, 4640, 7500, 17800, 0, 17800, 7500, 4640, 3010, 2210};
    const double rq = rqs[k.midQ], rf = rfs[k.midFreq], rg = rgs[k.midGain];
    const double p2 = 1.52954999e-06 * rq * rf * rf * rg + 0.00718888501 * rf * rf * (rg + rq);
    const double p1 = 1479654 * rq * rf + 305.91 * rq * rf * rg;
    const double p0 = 1.52955003e10 * rq * rg + 7.18888522e13 * (rg + rq);
    const double q1 = 305.91 * rq * rf * rg;
    return k.midGain > 5 ? quadratic(s, p2, p1, p0, p2, q1, p0) : quadratic(s, p2, q1, p0, p2, p1, p0);
}

Complex highBand(const Settings& k, Complex s)
{
    const double kas[] = {1.20789999e-4, 8.48099953e-5, 6.03949993e-5};
    const double kbs[] = {4.7e-9, 3.3e-9, 2.35e-9};
    const double ka = kas[k.highFreq], kb = kbs[k.highFreq];
    const int g = k.highGain;
    if (g == 5)
        return 1.0;
    if (g < 5)
    {
        const double ras[] = {2570, 1820, 1390, 1030, 560};
        const double rbs[] = {0, 750, 1180, 1540, 2010};
        const double ra = ras[g], rb = rbs[g];
        return (ka * rb * s + (rb + 2570)) / (ka * (ra + rb) * s + (rb + 2570));
    }
    if (g == 10)
        return ((2570 * ka + 2570.0 * 2570 * kb) * s + 2570.0) / (2570.0 * 2570 * kb * s + 2570.0);
    const double rxs[] = {560, 1030, 1390, 1820};
    const double rys[] = {2010, 1540, 1180, 750};
    const double rx = rxs[g - 6], ry = rys[g - 6];
    const double m = (k.highFreq == 2 && g <= 7) ? 1.18850219 : 1.0;
    const double s2 = ka * kb * rx * ry;
    return quadratic(s, s2, m * (ka * (rx + ry) + kb * rx * (2570 + ry)), ry + 2570, s2,
                     ka * ry + kb * rx * (2570 + ry), ry + 2570);
}

Complex filters(const Settings& k, Complex s)
{
    const double rs[] = {6160, 4360, 3160, 2480, 680};
    const double r = rs[k.lpf];
    Complex h = 1000.0 / (1.71396e-14 * r * r * s * s + 2 * 2.07e-6 * r * s + 1000.0) / (4.13e-9 * r * s + 1.0);
    if (k.hpf == 0)
        return h * s / (s + 2 * pi * 7.23);
    const double ra[] = {4620, 3020, 2400}, rb[] = {18400, 11600, 9200};
    const double cs[] = {0.00399899995, 0.00258000009, 0.00202100002};
    const double sq = 1.849e-10 * ra[k.hpf - 1] * rb[k.hpf - 1];
    const double c = cs[k.hpf - 1];
    return h * sq * s * s / (sq * s * s + 0.00086 * ra[k.hpf - 1] * s + 1000.0) * c * s / (c * s + 1.0);
}

// The whole linear path at unity trims: fixed shelf, the three bands, the two make-up factors and the filters.
double prototypeDb(const Settings& k, double hz)
{
    const Complex s(0.0, 2 * pi * hz);
    const Complex shelf = (1.21393105e-5 * s + 1.0) / (1.55802063e-5 * s + 1.0);
    const Complex h = shelf * lowBand(k, s) * midBand(k, s) * highBand(k, s) * filters(k, s) * 0.892 * 1.122;
    return 20 * std::log10(std::abs(h));
}

void apply(NeumannW495b& model, const Settings& k)
{
    setRow(model, "High Freq", static_cast<float>(k.highFreq));
    setRow(model, "High Gain", static_cast<float>(k.highGain));
    setRow(model, "Mid Freq", static_cast<float>(k.midFreq));
    setRow(model, "Mid Gain", static_cast<float>(k.midGain));
    setRow(model, "Mid Q", static_cast<float>(k.midQ));
    setRow(model, "Low Freq", static_cast<float>(k.lowFreq));
    setRow(model, "Low Gain", static_cast<float>(k.lowGain));
    setRow(model, "HPF", static_cast<float>(k.hpf));
    setRow(model, "LPF", static_cast<float>(k.lpf));
}

std::vector<double> measuredDb(NeumannW495b& model, double rate, const std::vector<double>& hz)
{
    return qor::test::impulseResponseDb(model, rate, hz, probe);
}

void expectFollowsPrototype(NeumannW495b& model, const Settings& k, double rate, const std::string& what,
                            double topTolerance = 1.0, bool onTones = false)
{
    apply(model, k);
    const std::vector<double> hz = qor::test::probeFrequencies();
    const std::vector<double> measured =
        onTones ? qor::test::toneResponseDb(model, rate, hz) : measuredDb(model, rate, hz);
    for (size_t i = 0; i < hz.size(); ++i)
    {
        const double expected = prototypeDb(k, hz[i]);
        if (expected < -30.0)
            continue;
        EXPECT_NEAR(measured[i], expected, hz[i] <= 10000.0 ? 0.5 : topTolerance)
            << what << " at " << hz[i] << " Hz, " << rate;
    }
}

class NeumannW495bBands : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override { model.prepare(2, 2, static_cast<float>(GetParam())); }
    NeumannW495b model;
};

TEST_P(NeumannW495bBands, LowAndHighBandsFollowTheCircuitAtEveryStep)
{
    for (int f = 0; f <= 2; ++f)
        for (int g = 0; g <= 10; ++g)
        {
            Settings low;
            low.lowFreq = f;
            low.lowGain = g;
            expectFollowsPrototype(model, low, GetParam(), "low " + std::to_string(f) + "/" + std::to_string(g));
            Settings high;
            high.highFreq = f;
            high.highGain = g;
            expectFollowsPrototype(model, high, GetParam(), "high " + std::to_string(f) + "/" + std::to_string(g));
        }
}

TEST_P(NeumannW495bBands, MidBandFollowsTheCircuitAtEveryStep)
{
    for (int q = 0; q <= 2; ++q)
        for (int f = 0; f <= 10; ++f)
            for (int g = 0; g <= 10; ++g)
            {
                Settings k;
                k.midQ = q;
                k.midFreq = f;
                k.midGain = g;
                expectFollowsPrototype(model, k, GetParam(),
                                       "mid " + std::to_string(q) + "/" + std::to_string(f) + "/" + std::to_string(g));
            }
}

TEST_P(NeumannW495bBands, FiltersFollowTheCircuitAtEveryStep)
{
    for (int h = 0; h <= 3; ++h)
        for (int l = 0; l <= 4; ++l)
        {
            Settings k;
            k.hpf = h;
            k.lpf = l;
            // Measured on tones: the low corners put poles close to DC at 96 kHz, where an impulse picks up the
            // float path's rounding. Above 10 kHz at 44.1 kHz the low-pass lies up to 1.3 dB low: its first-order
            // section keeps the prototype's gain at DC and at the Nyquist frequency and sags up to 0.9 dB between
            // them, and its second-order section adds to that near 20 kHz.
            const double top = GetParam() < 48000.0 ? 1.5 : 1.0;
            expectFollowsPrototype(model, k, GetParam(), "filters " + std::to_string(h) + "/" + std::to_string(l), top,
                                   true);
        }
}

INSTANTIATE_TEST_SUITE_P(Rates, NeumannW495bBands, ::testing::Values(44100.0, 96000.0));

TEST(NeumannW495b, MidBoostAtFullGainLiftsTenDecibelsAt982Hz)
{
    NeumannW495b model;
    Settings flat;
    apply(model, flat);
    const double reference = measuredDb(model, 44100.0, {982.0})[0];
    Settings boosted;
    boosted.midGain = 10;
    apply(model, boosted);
    // At the centre the s² and constant terms cancel, leaving P1 / Q1 = 1 + K5 / (K6 · Rg), with the gain
    // resistor four steps out, 2210 Ω: 10.07 dB.
    const double centreDb = 20 * std::log10(1 + 1479654.0 / (305.91 * 2210.0));
    EXPECT_NEAR(centreDb, 10.07, 0.005);
    EXPECT_NEAR(measuredDb(model, 44100.0, {982.0})[0] - reference, centreDb, 0.2);
}

TEST(NeumannW495b, FlatGainStepsLeaveBandsExactlyUnchanged)
{
    NeumannW495b model;
    for (int c = 0; c < 2; ++c)
        for (const BiquadSection* s : {&model.channel(c).mid, &model.channel(c).high})
        {
            EXPECT_EQ(s->b0, 1.0f);
            EXPECT_EQ(s->b1, 0.0f);
            EXPECT_EQ(s->b2, 0.0f);
            EXPECT_EQ(s->a1, 0.0f);
            EXPECT_EQ(s->a2, 0.0f);
        }
}

TEST(NeumannW495b, HighGainZeroIsAFirstOrderLowPassAtTheCircuitCorner)
{
    NeumannW495b model;
    setRow(model, "High Freq", 0);
    setRow(model, "High Gain", 0);
    const BiquadSection& high = model.channel(0).high;
    EXPECT_EQ(high.b2, 0.0f);
    EXPECT_EQ(high.a2, 0.0f);
    const double corner = 1.0 / (2 * pi * 1.20789999e-4);
    EXPECT_NEAR(20 * std::log10(high.magnitudeAt(static_cast<float>(corner))), -3.01, 0.1); // 20·log10(1/√2)
    EXPECT_NEAR(high.magnitudeAt(10.0f), 1.0f, 1e-3f);
}

TEST(NeumannW495b, SecondHarmonicRisesWithLevel)
{
    NeumannW495b model;
    model.prepare(2, 2, 44100.0f);
    const int length = 8192;
    std::vector<double> dbc;
    for (double amplitude : {0.05, 0.5})
    {
        model.reset();
        const std::vector<float> tone = qor::test::sine(1000.0, 44100.0, length, amplitude);
        const std::vector<float> out = qor::test::settledLeft(model, tone);
        dbc.push_back(qor::test::harmonicDbc(out, 1000.0, 2, 44100.0));
    }
    // The squared copy grows as the square of the level: ten times the level, 20 dB more harmonic.
    EXPECT_NEAR(dbc[1] - dbc[0], 20.0, 1.0);
    EXPECT_GT(dbc[1], -40.0);
}

TEST(NeumannW495b, SecondHarmonicIsTheSquaredCopysFifth)
{
    // At 200 Hz the pre-filter, the bands and the low-pass are flat to 0.02 dB: y = 0.892·A·sin, and 0.2·y² adds a
    // second harmonic of 0.2·(0.892·A)²/2 through the 30 Hz high-pass; the output trim scales both alike.
    for (double amplitude : {0.05, 0.2})
    {
        NeumannW495b model;
        const std::vector<float> tone = qor::test::sine(200.0, 44100.0, 16384, amplitude);
        const std::vector<float> out = qor::test::settledLeft(model, tone);
        const double expected = qor::test::gainToDb(0.2 * 0.892 * amplitude / 2 * 400.0 / std::hypot(400.0, 30.0));
        EXPECT_NEAR(qor::test::harmonicDbc(out, 200.0, 2, 44100.0), expected, 0.1) << amplitude;
    }
}

TEST(NeumannW495b, OversamplingLowersTheAliasOfTheSecondHarmonic)
{
    // At 44.1 kHz the second harmonic of 15 kHz folds to 14.1 kHz.
    std::vector<double> aliasDb;
    for (float oversampling : {0.0f, 1.0f})
    {
        NeumannW495b model;
        setRow(model, "LPF", 4);
        setRow(model, "Oversampling", oversampling);
        const std::vector<float> tone = qor::test::sine(15000.0, 44100.0, 16384, 0.9);
        const std::vector<float> out = qor::test::settledLeft(model, tone);
        aliasDb.push_back(qor::test::levelDbAt(out, 14100.0, 44100.0));
    }
    EXPECT_GT(aliasDb[0], -100.0); // the alias is there to be lowered
    EXPECT_LT(aliasDb[1], aliasDb[0] - 20.0);
}

} // namespace
