#include "models/equalisers/Neve1084.h"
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

// The bands and filters are checked on the audio against the circuit's analogue transfer functions, written out
// here from the component laws.

namespace
{

using qor::test::impulseResponseDb;
using qor::test::runModel;
using qor::test::setRow;
using Complex = std::complex<double>;
using Prototype = std::function<Complex(Complex)>;

constexpr double pi = std::numbers::pi;

struct Segment
{
    int step;
    double fraction;
};

Segment segmentOf(double t)
{
    const int step = static_cast<int>(std::floor(t));
    return {step, t - step};
}

Complex lowBand(double g, double f, Complex s)
{
    const double rg = 50000 * (1 - (0.97 * g + 0.02)), rp = 50000 - rg;
    const Segment t = segmentOf(3 * (1 - 0.96 * f));
    const double c = t.step == 0   ? (15 + 32 * t.fraction) * 1e-9
                     : t.step == 1 ? (47 + 53 * t.fraction) * 1e-9
                     : t.step == 2 ? (100 + 100 * t.fraction) * 1e-9
                                   : 200e-9;
    const double k1 = 263546080, k2 = 8.36256006e11, k3 = 55051.2734, k4 = 134880000, k5 = 30368.2324, k6 = 24683.0391,
                 k7 = 2.0232;
    const double l3 = k1 * c * c * rg * rp;
    const double l2 = k1 * c * (rg + rp) + k2 * c * c * rg * rp + k3 * c * rg * rp;
    const double l1 = k7 * rg * rp + k6 * rg + k5 * rp + k2 * c * (rg + rp) + k4 * c * rg * rp + k1;
    const double m1 = k7 * rg * rp + k5 * rg + k6 * rp + k2 * c * (rg + rp) + k4 * c * rg * rp + k1;
    const double l0 = k4 * rp + k2, m0 = k4 * rg + k2;
    return (((l3 * s + l2) * s + l1) * s + l0) / (((l3 * s + l2) * s + m1) * s + m0);
}

Complex midBand(double gain, double freq, double q, Complex s, bool cued = false)
{
    const double rg = cued ? 2060 : 10000 * ((1 - gain) * 0.98 + 0.01), rp = 10000 - rg, rq = 6800 - 3233 * q;
    const Segment t = segmentOf(5 * (1 - freq) + 1);
    const double x = t.fraction;
    double nf = 100, p = 2;
    if (t.step == 1)
        nf = 2.42 + 2.28 * x, p = 0.2;
    else if (t.step == 2)
        nf = 4.7 + 7.5 * x, p = 0.2;
    else if (t.step == 3)
        nf = 12.2 + 9.8 * x, p = 0.2 + 0.25 * x;
    else if (t.step == 4)
        nf = 22 + 25 * x, p = 0.45 + 0.65 * x;
    else if (t.step == 5)
        nf = 47 + 53 * x, p = 1.1 + 0.9 * x;
    const double c = nf * 1e-9;
    const double a1 = 1.5776e8 * c * rg + 6800 * c * rq * (rg + rp) + 6800 * c * rg * rp;
    const double b1 = 1.5776e8 * c * rp + 6800 * c * rq * (rg + rp) + 6800 * c * rg * rp;
    const double s2 = 6800 * p * c * (rg + rp), s0 = 6800 * (rg + rp);
    const Complex denominator = s2 * s * s + a1 * s + s0;
    return cued ? 1.5776e8 * c * (rp - rg) * s / denominator : (s2 * s * s + b1 * s + s0) / denominator;
}

Complex highBand(double g, double f, Complex s)
{
    const double c = 2.2e-8 * (1 - f) + 1e-8;
    const double rg = 10000 * ((1 - g) * 0.8 + 0.1), rp = 10000 - rg;
    const double t = 1.116 * c * c * rg * rp;
    const double b1 = 75729.8984 * c + 7.44e7 * c * c * (rg + rp) + 1.116 * c * (rg + rp);
    const double a0 = 1.488e8 * c + 1.116;
    return ((75729.8984 * c * c * rp + t) * s * s + b1 * s + a0) /
           ((75729.8984 * c * c * rg + t) * s * s + b1 * s + a0);
}

Complex highPass(double f, Complex s)
{
    const Segment t = segmentOf(3 * (1 - f));
    const double x = t.fraction;
    double uf = 1, p = 10;
    if (t.step == 0)
        uf = 0.1 + 0.12 * x, p = 1.3 + 1.7 * x;
    else if (t.step == 1)
        uf = 0.22 + 0.25 * x, p = 3 + 4 * x;
    else if (t.step == 2)
        uf = 0.47 + 0.53 * x, p = 7 + 3 * x;
    const double c = uf * 1e-6, cubic = 6900 * p * c * c;
    return cubic * s * s * s / (((cubic * s + (2 * p * c + 9.18e6 * c * c)) * s + 6900 * c) * s + 1.0);
}

Complex lowPass(double f, Complex s)
{
    const Segment t = segmentOf(4 * (1 - f));
    const double x = t.fraction;
    double nf = 6.8, p = 0.2;
    if (t.step == 0)
        nf = 3.3, p = 0.05 + 0.03 * x;
    else if (t.step == 1)
        nf = 3.3 + 2.2 * x, p = 0.08 + 0.02 * x;
    else if (t.step == 2)
        nf = 5.5 - 0.8 * x, p = 0.1 + 0.06 * x;
    else if (t.step == 3)
        nf = 4.7 + 2.1 * x, p = 0.16 + 0.04 * x;
    const double c = nf * 1e-9;
    return 6900.0 / (((9.18e6 * p * c * c * s + 6900 * p * c) * s + (1.836e7 * c + p)) * s + 6900.0);
}

// Every band off and both filters muted: what each case is measured against.
void reference(Neve1084& model)
{
    for (const char* row : {"High Power", "Mid1 Power", "Mid2 Power", "Low Power"})
        setRow(model, row, 0.0f);
    setRow(model, "HPF Mute", 1.0f);
    setRow(model, "LPF Mute", 1.0f);
}

struct Reference
{
    std::vector<double> impulseDb;
    std::vector<double> toneDb;
};

// Within 0.5 dB to 10 kHz and 1 dB above wherever the prototype is above -30 dB. The filters are measured on tones:
// their low corners put poles close to DC at 96 kHz, where an impulse picks up the float path's rounding.
void expectFollows(double rate, const Reference& reference, const std::function<void(Neve1084&)>& set,
                   const Prototype& prototype, const std::string& what, bool filter = false)
{
    Neve1084 model;
    model.prepare(2, 2, static_cast<float>(rate));
    ::reference(model);
    set(model);
    const std::vector<double> hz = qor::test::probeFrequencies();
    // Either measurement resets the model first, which ends the low glides.
    const std::vector<double> measured =
        filter ? qor::test::toneResponseDb(model, rate, hz) : impulseResponseDb(model, rate, hz);
    const std::vector<double>& referenceDb = filter ? reference.toneDb : reference.impulseDb;
    for (size_t i = 0; i < hz.size(); ++i)
    {
        const double expected = 20 * std::log10(std::abs(prototype(Complex(0.0, 2 * pi * hz[i]))));
        if (expected < -30.0)
            continue;
        const double tolerance = hz[i] <= 10000.0 ? 0.5 : (filter ? 1.5 : 1.0);
        EXPECT_NEAR(measured[i] - referenceDb[i], expected, tolerance) << what << " at " << hz[i] << " Hz, " << rate;
    }
}

class Neve1084Bands : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        Neve1084 model;
        model.prepare(2, 2, static_cast<float>(GetParam()));
        ::reference(model);
        const std::vector<double> hz = qor::test::probeFrequencies();
        referenceDb = {impulseResponseDb(model, GetParam(), hz), qor::test::toneResponseDb(model, GetParam(), hz)};
    }
    Reference referenceDb;
};

TEST_P(Neve1084Bands, EveryBandFollowsTheCircuitAcrossItsTravel)
{
    const double rate = GetParam();
    for (double f : {0.0, 0.2, 0.5, 0.8, 1.0})
        for (double g : {0.0, 0.2, 0.4, 0.6, 0.8, 1.0})
        {
            const std::string at = std::to_string(f) + "/" + std::to_string(g);
            expectFollows(
                rate, referenceDb,
                [&](Neve1084& m)
                {
                    setRow(m, "Low Power", 1.0f);
                    setRow(m, "Low Freq", static_cast<float>(f));
                    setRow(m, "Low Gain", static_cast<float>(g));
                },
                [&](Complex s) { return lowBand(g, f, s); }, "low " + at);
            expectFollows(
                rate, referenceDb,
                [&](Neve1084& m)
                {
                    setRow(m, "High Power", 1.0f);
                    setRow(m, "High Freq", static_cast<float>(f));
                    setRow(m, "High Gain", static_cast<float>(g));
                },
                [&](Complex s) { return highBand(g, f, s); }, "high " + at);
            for (double q : {0.0, 1.0})
                for (const std::string mid : {"Mid1", "Mid2"})
                    expectFollows(
                        rate, referenceDb,
                        [&](Neve1084& m)
                        {
                            setRow(m, mid + " Power", 1.0f);
                            setRow(m, mid + " Freq", static_cast<float>(f));
                            setRow(m, mid + " Gain", static_cast<float>(g));
                            setRow(m, mid + " Q", static_cast<float>(q));
                        },
                        [&](Complex s) { return midBand(g, f, q, s); }, mid + " " + at + " q" + std::to_string(q));
        }
}

// Above 10 kHz at 44.1 kHz the low-pass lies up to 1.2 dB low: its first-order section keeps the prototype's gain
// at DC and at the Nyquist frequency and sags up to 0.5 dB between them, and its second-order section comes out
// 0.8 dB low at 20 kHz.
TEST_P(Neve1084Bands, FiltersFollowTheCircuitAcrossTheirTravel)
{
    const double rate = GetParam();
    for (double f : {0.0, 0.125, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 1.0})
    {
        const double hpf7 = 2 * pi * 7.23; // the muted high-pass still blocks DC
        expectFollows(
            rate, referenceDb,
            [&](Neve1084& m)
            {
                setRow(m, "HPF Mute", 0.0f);
                setRow(m, "HPF Freq", static_cast<float>(f));
            },
            [&](Complex s) { return highPass(f, s) * (s + hpf7) / s; }, "hpf " + std::to_string(f), true);
        expectFollows(
            rate, referenceDb,
            [&](Neve1084& m)
            {
                setRow(m, "LPF Mute", 0.0f);
                setRow(m, "LPF Freq", static_cast<float>(f));
            },
            [&](Complex s) { return lowPass(f, s); }, "lpf " + std::to_string(f), true);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, Neve1084Bands, ::testing::Values(44100.0, 96000.0));

TEST(Neve1084, FullMid1BoostAtItsLowestFrequencyLifts356Hz)
{
    Neve1084 flat;
    const double referenceDb = impulseResponseDb(flat, 44100.0, {356.0})[0];
    Neve1084 model;
    setRow(model, "Mid1 Freq", 0.0f);
    setRow(model, "Mid1 Gain", 1.0f);
    setRow(model, "Mid1 Q", 0.0f);
    // The lowest position is C = 100 nF and p = 2, so the centre is 1 / sqrt(pC) rad/s (355.9 Hz), where the s²
    // and constant terms cancel and the gain is B1 / A1; full gain and the wide Q give Rg = 100, R' = 9900 and
    // Rq = 6800.
    const double c = 100e-9, rg = 100, rp = 9900, rq = 6800;
    const double a1 = 1.5776e8 * c * rg + 6800 * c * rq * (rg + rp) + 6800 * c * rg * rp;
    const double b1 = 1.5776e8 * c * rp + 6800 * c * rq * (rg + rp) + 6800 * c * rg * rp;
    const double centreDb = 20 * std::log10(b1 / a1);
    EXPECT_NEAR(centreDb, 12.44, 0.005);
    EXPECT_NEAR(1 / std::sqrt(2 * c) / (2 * std::numbers::pi), 355.9, 0.05);
    EXPECT_NEAR(impulseResponseDb(model, 44100.0, {356.0})[0] - referenceDb, centreDb, 0.2);
}

TEST(Neve1084, MidQReadsOnlyItsTwoPositions)
{
    // A plain value between the row's two positions is read truncated, as the wide position.
    const std::vector<double> hz = {700.0, 2135.0, 6000.0}; // the band's centre at Freq 0.5 in the middle
    for (const std::string mid : {"Mid1", "Mid2"})
    {
        const auto response = [&](float q)
        {
            Neve1084 model;
            setRow(model, mid + " Gain", 1.0f);
            setRow(model, mid + " Q", q);
            return impulseResponseDb(model, 44100.0, hz);
        };
        const std::vector<double> wide = response(0.0f);
        for (float between : {0.3f, 0.7f, 0.99f})
            EXPECT_EQ(response(between), wide) << mid << " Q " << between;
        // At full boost the circuit peaks at 12.4 dB wide and 16.7 dB narrow.
        EXPECT_GT(response(1.0f)[1], wide[1] + 3.0) << mid;
    }
}

TEST(Neve1084, GainLawHasTwoRangesAroundAnOffPosition)
{
    struct Case
    {
        float position;
        float gain;
    };
    for (const Case c : {Case{0.0f, 0.25119f}, {0.2f, 1.0f}, {0.4f, 3.98107f}, {0.5f, 0.0f}, {0.8f, 1.0f}})
    {
        Neve1084 model;
        setRow(model, "Gain", c.position);
        EXPECT_NEAR(model.inputGainTarget(), c.gain, 1e-4f) << c.position;
        EXPECT_EQ(model.inputGainCurrent(), model.inputGainTarget()) << "applies at once before the first block";
    }

    // 0.2 and 0.8 are both unity; only the upper range drives the input amplifier.
    std::vector<double> second;
    for (float position : {0.2f, 0.8f})
    {
        Neve1084 model;
        setRow(model, "Gain", position);
        const std::vector<float> tone = qor::test::sine(500.0, 44100.0, 16384, 0.5);
        const std::vector<float> out = qor::test::settledLeft(model, tone);
        second.push_back(qor::test::harmonicDbc(out, 500.0, 2, 44100.0));
        EXPECT_NEAR(qor::test::levelDbAt(out, 500.0, 44100.0), qor::test::gainToDb(0.5), 0.5) << position;
    }
    EXPECT_GT(second[1], second[0] + 3.0);
}

TEST(Neve1084, EachAmplifierAddsATenthOfTheLevelAsSecondHarmonic)
{
    // Below both clippers' knees, with the bands flat and the filters out, an amplifier adds 0.2·h² of its
    // pre-filtered signal: a second harmonic of 0.1·A beside A. The upper range's input amplifier adds as much again.
    const double a = 0.1;
    for (const auto& [position, expectedDbc] :
         {std::pair{0.2f, 20 * std::log10(0.1 * a)}, {0.8f, 20 * std::log10(0.2 * a)}})
    {
        Neve1084 model;
        setRow(model, "Low Power", 0.0f);
        setRow(model, "HPF Mute", 1.0f);
        setRow(model, "LPF Mute", 1.0f);
        setRow(model, "Gain", position);
        const std::vector<float> tone = qor::test::sine(200.0, 44100.0, 16384, a);
        const std::vector<float> out = qor::test::settledLeft(model, tone);
        EXPECT_NEAR(qor::test::harmonicDbc(out, 200.0, 2, 44100.0), expectedDbc, 0.15) << position;
    }
}

TEST(Neve1084, PhaseGlidesThroughZeroToTheInvertedGain)
{
    Neve1084 model;
    const std::vector<float> silence(static_cast<size_t>(blockSize), 0.0f);
    runModel(model, {silence, silence});
    setRow(model, "Phase", 1.0f);
    EXPECT_EQ(model.inputGainCurrent(), 1.0f);
    EXPECT_EQ(model.inputGainTarget(), -1.0f);
    runModel(model, {silence, silence});
    EXPECT_NEAR(model.inputGainCurrent(), 1.0f - 0.16f, 1e-5f);
    const std::vector<float> longer(static_cast<size_t>(blockSize) * 200, 0.0f);
    runModel(model, {longer, longer});
    EXPECT_NEAR(model.inputGainCurrent(), -1.0f, 1e-4f);
}

TEST(Neve1084, LowFreqGlideWaitsForTheLowGainGlide)
{
    Neve1084 model;
    setRow(model, "Low Gain", 0.6f);
    setRow(model, "Low Freq", 0.3f);
    const std::vector<float> blocks(static_cast<size_t>(blockSize) * 100, 0.0f);
    runModel(model, {blocks, blocks});
    EXPECT_NEAR(model.lowGainPosition(), 0.6f, 1e-5f);
    EXPECT_EQ(model.lowFreqPosition(), 0.5f);
    runModel(model, {blocks, blocks});
    EXPECT_NEAR(model.lowFreqPosition(), 0.4f, 1.5e-3f);
}

TEST(Neve1084, CueSoundsOneBandOnlyWhileTheEqualiserIsOn)
{
    const std::vector<double> hz = {30.0, 300.0, 1000.0, 3000.0, 16000.0};
    Neve1084 model;
    setRow(model, "Mid1 Power", 0.0f);
    setRow(model, "Cue", 3.0f);
    const std::vector<double> cued = impulseResponseDb(model, 44100.0, hz);
    for (size_t i = 0; i < hz.size(); ++i)
    {
        // The cued band's own contribution, through the input trim and output level at unity.
        const double expected = 20 * std::log10(std::abs(midBand(0.5, 0.5, 0.5, Complex(0.0, 2 * pi * hz[i]), true)));
        EXPECT_NEAR(cued[i], expected, hz[i] <= 10000.0 ? 0.5 : 1.0) << hz[i];
    }

    // Off, the equaliser leaves only the amplifiers' two 11 Hz high-passes.
    setRow(model, "EQ Power", 0.0f);
    const std::vector<double> plain = impulseResponseDb(model, 44100.0, hz);
    for (size_t i = 0; i < hz.size(); ++i)
        EXPECT_NEAR(plain[i], 2 * qor::test::gainToDb(hz[i] / std::hypot(hz[i], 11.0)), 0.1) << hz[i];
}

TEST(Neve1084, OversamplingLowersTheAliasesOfTheOutputAmplifier)
{
    // At 44.1 kHz the second harmonic of 14 kHz folds to 16.1 kHz.
    std::vector<double> aliasDb;
    for (float oversampling : {0.0f, 1.0f})
    {
        Neve1084 model;
        setRow(model, "LPF Mute", 1.0f);
        setRow(model, "Oversampling", oversampling);
        const std::vector<float> tone = qor::test::sine(14000.0, 44100.0, 16384, 0.9);
        const std::vector<float> out = qor::test::settledLeft(model, tone);
        aliasDb.push_back(qor::test::levelDbAt(out, 16100.0, 44100.0));
    }
    EXPECT_GT(aliasDb[0], -100.0);
    EXPECT_LT(aliasDb[1], aliasDb[0] - 20.0);
}

} // namespace
