#include "models/equalisers/TAPI550A.h"
#include "FrequencyResponse.h"
#include "ModelHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

// The bands are checked on the audio against their analogue prototypes, written out here from the control laws.

namespace
{

using qor::test::impulseResponseDb;
using qor::test::runModel;
using qor::test::setRow;
using Complex = std::complex<double>;

constexpr double pi = std::numbers::pi;

double lawHz(const double (&corners)[5], double p)
{
    const double t = 4 * p;
    const int segment = std::min(static_cast<int>(t), 3);
    return corners[segment] + (corners[segment + 1] - corners[segment]) * (t - segment);
}

double gainLawDb(double g)
{
    const double m = std::abs(g);
    const double db = m < 0.6 ? 6 * m / 0.6 : (m < 1 ? 6 + 6 * (m - 0.6) / 0.4 : 12.0);
    return g < 0 ? -db : db;
}

Complex peak(double hz, double position, Complex s)
{
    const double g = 2 * (position - 0.5);
    const double db = gainLawDb(g);
    if (std::abs(db) < 0.01)
        return 1.0;
    const double w = 2 * pi * hz;
    const double q = 0.21 + 0.92 * std::pow(std::abs(g), 1.3);
    const double a = std::pow(10.0, std::abs(db) / 20);
    const Complex plain = s * s + w / q * s + w * w;
    const Complex lifted = s * s + a * w / q * s + w * w;
    return db > 0 ? lifted / plain : plain / lifted;
}

Complex shelf(bool lowShelf, double hz, double position, Complex s)
{
    const double db = gainLawDb(2 * (position - 0.5));
    const double lin = std::pow(10.0, db / 20);
    if (std::abs(lin - 1) < 0.01)
        return 1.0;
    const double spread = std::pow(10.0, (12 - std::abs(db)) / 20);
    const double w = 2 * pi * (lowShelf ? 1.1 * hz * spread : hz / (1.2 * spread));
    if (lowShelf)
        return lin > 1 ? (s + w * lin) / (s + w) : (s + w) / (s + w / lin);
    return lin > 1 ? (lin * s + w) / (s + w) : (lin * s + lin * w) / (s + lin * w);
}

struct BandCase
{
    const char* freqRow;
    const char* gainRow;
    const char* modeRow; // nullptr for the mids
    bool peakMode;
    double corners[5];
};

const BandCase bandCases[] = {
    {"Low Freq", "Low Gain", "Low Mode", false, {50, 100, 200, 300, 400}},
    {"Low Freq", "Low Gain", "Low Mode", true, {50, 100, 200, 300, 400}},
    {"Mid1 Freq", "Mid1 Gain", nullptr, true, {400, 790, 1450, 2930, 4900}},
    {"Mid2 Freq", "Mid2 Gain", nullptr, true, {400, 790, 1450, 2930, 4900}},
    {"High Freq", "High Gain", "High Mode", false, {4900, 7000, 9800, 12000, 15000}},
    {"High Freq", "High Gain", "High Mode", true, {4900, 7000, 9800, 12000, 15000}},
};

class TAPI550ABands : public ::testing::TestWithParam<double>
{
};

TEST_P(TAPI550ABands, EveryBandFollowsItsPrototypeAcrossItsTravel)
{
    const double rate = GetParam();
    const std::vector<double> hz = qor::test::probeFrequencies();
    TAPI550A flat;
    flat.prepare(2, 2, static_cast<float>(rate));
    const std::vector<double> reference = impulseResponseDb(flat, rate, hz);

    for (const BandCase& band : bandCases)
        for (double f : {0.0, 0.125, 0.25, 0.5, 0.75, 1.0})
            for (double g : {0.0, 0.1, 0.3, 0.45, 0.55, 0.7, 0.9, 1.0})
            {
                TAPI550A model;
                model.prepare(2, 2, static_cast<float>(rate));
                if (band.modeRow != nullptr)
                    setRow(model, band.modeRow, band.peakMode ? 0.0f : 1.0f);
                setRow(model, band.freqRow, static_cast<float>(f));
                setRow(model, band.gainRow, static_cast<float>(g));
                const std::vector<double> measured = impulseResponseDb(model, rate, hz);
                const double centre = lawHz(band.corners, f);
                const bool lowShelf = std::string(band.freqRow) == "Low Freq";
                for (size_t i = 0; i < hz.size(); ++i)
                {
                    const Complex s(0.0, 2 * pi * hz[i]);
                    const Complex h = band.peakMode ? peak(centre, g, s) : shelf(lowShelf, centre, g, s);
                    const double expected = 20 * std::log10(std::abs(h));
                    if (expected < -30.0)
                        continue;
                    EXPECT_NEAR(measured[i] - reference[i], expected, hz[i] <= 10000.0 ? 0.5 : 1.0)
                        << band.freqRow << (band.peakMode ? " peak " : " ") << f << "/" << g << " at " << hz[i]
                        << " Hz, " << rate;
                }
            }
}

INSTANTIATE_TEST_SUITE_P(Rates, TAPI550ABands, ::testing::Values(44100.0, 96000.0));

TEST(TAPI550A, FullMid1BoostAtTheCentreLiftsTwelveDecibelsAt1450Hz)
{
    TAPI550A flat;
    const double reference = impulseResponseDb(flat, 44100.0, {1450.0})[0];
    TAPI550A model;
    setRow(model, "Mid1 Freq", 0.5f);
    setRow(model, "Mid1 Gain", 1.0f);
    // The gain law's full 12 dB, at the band's own frequency.
    EXPECT_NEAR(impulseResponseDb(model, 44100.0, {1450.0})[0] - reference, gainLawDb(1.0), 0.2);
    EXPECT_EQ(gainLawDb(1.0), 12.0);
}

TEST(TAPI550A, TopOfEachFrequencyLawIsItsLastCorner)
{
    TAPI550A model;
    setRow(model, "Mid1 Freq", 1.0f);
    setRow(model, "Mid1 Gain", 1.0f);
    const BiquadSection& mid = model.bandSection(0, TAPI550A::mid1);
    // The peak of the full boost sits at the corner, 12 dB up.
    EXPECT_NEAR(20 * std::log10(mid.magnitudeAt(4900.0f)), 12.0, 0.2);
    EXPECT_LT(mid.magnitudeAt(4500.0f), mid.magnitudeAt(4900.0f));
    EXPECT_LT(mid.magnitudeAt(5300.0f), mid.magnitudeAt(4900.0f));
}

TEST(TAPI550A, GainsNearTheCentreMakeBandsExactlyTheIdentity)
{
    TAPI550A model;
    setRow(model, "Mid2 Gain", 0.5004f); // 0.008 dB by the gain law, under its 0.01 dB floor
    setRow(model, "High Mode", 0.0f);
    setRow(model, "High Gain", 0.4996f);
    for (TAPI550A::Band band : {TAPI550A::mid1, TAPI550A::mid2, TAPI550A::high, TAPI550A::low})
    {
        const BiquadSection& s = model.bandSection(1, band);
        EXPECT_EQ(s.b0, 1.0f) << band;
        EXPECT_EQ(s.b1, 0.0f) << band;
        EXPECT_EQ(s.b2, 0.0f) << band;
        EXPECT_EQ(s.a1, 0.0f) << band;
        EXPECT_EQ(s.a2, 0.0f) << band;
    }
}

TEST(TAPI550A, CueingMid1PlaysItAsANineDecibelBandPassEvenWhenSwitchedOff)
{
    TAPI550A model;
    setRow(model, "Mid1 Power", 0.0f);
    setRow(model, "Cue", 3.0f);
    const std::vector<double> db = impulseResponseDb(model, 44100.0, {50.0, 1450.0, 15000.0});
    EXPECT_NEAR(db[1], gainLawDb(0.8), 0.2); // the cue gain 0.8 on the gain law: 6 + 6 × 0.2 / 0.4 dB
    EXPECT_NEAR(gainLawDb(0.8), 9.0, 1e-12);
    EXPECT_LT(db[0], -15.0);
    EXPECT_LT(db[2], -10.0);
}

TEST(TAPI550A, FlatPathIsTheElevenHertzHighPassAndTheBandPassAddsItsTwoFilters)
{
    // With every gain at the centre a quiet signal meets only the 11 Hz high-pass; the band-pass adds a critically
    // damped 30 Hz high-pass and a critically damped 20 kHz low-pass. The high-passes are plain bilinear designs,
    // read at the analogue frequency that the transform maps onto each digital one; the low-pass keeps its
    // prototype's gain at DC and at the Nyquist frequency, held here to 0.3 dB at 96 kHz. Measured on steady tones:
    // the high-passes' poles sit close to DC at 96 kHz, where an impulse picks up the float path's rounding.
    constexpr double rate = 96000.0;
    const std::vector<double> hz = {12.0, 20.0, 30.0, 60.0, 200.0, 5000.0, 10000.0, 20000.0};
    for (float bandPass : {0.0f, 1.0f})
    {
        TAPI550A model;
        model.prepare(2, 2, static_cast<float>(rate));
        setRow(model, "BPF Power", bandPass);
        const std::vector<double> measured = qor::test::toneResponseDb(model, rate, hz);
        for (size_t i = 0; i < hz.size(); ++i)
        {
            const Complex warped(0.0, 2 * rate * std::tan(pi * hz[i] / rate));
            Complex h = warped / (warped + 2 * pi * 11.0);
            double tolerance = 0.05;
            if (bandPass > 0.5f)
            {
                const Complex s(0.0, 2 * pi * hz[i]);
                h *= warped * warped / (warped * warped + 376.98 * warped + 35528.48) * 1.5790435e10 /
                     (s * s + 251320.0 * s + 1.5790435e10);
                tolerance = hz[i] < 1000.0 ? 0.05 : 0.3;
            }
            EXPECT_NEAR(measured[i], 20 * std::log10(std::abs(h)), tolerance) << bandPass << " at " << hz[i] << " Hz";
        }
    }
}

TEST(TAPI550A, LowGainGlidesAThousandthPerBlockWhileOtherControlsJump)
{
    TAPI550A model;
    setRow(model, "Low Gain", 0.0f);
    setRow(model, "Low Gain", 1.0f); // before any block: the glide starts from the centre
    const std::vector<float> silence(static_cast<size_t>(blockSize) * 100, 0.0f);
    runModel(model, {silence, silence});
    EXPECT_NEAR(model.lowGainPosition(), 0.6f, 1e-3f);

    setRow(model, "Low Gain", 0.0f);
    const std::vector<float> longer(static_cast<size_t>(blockSize) * 599, 0.0f);
    runModel(model, {longer, longer});
    EXPECT_GT(model.lowGainPosition(), 0.0f);
    const std::vector<float> one(static_cast<size_t>(blockSize) * 2, 0.0f);
    runModel(model, {one, one});
    EXPECT_EQ(model.lowGainPosition(), 0.0f);

    setRow(model, "Low Gain", 1.0f);
    model.reset(); // ends the glide on its target
    EXPECT_EQ(model.lowGainPosition(), 1.0f);
}

TEST(TAPI550A, HarmonicsAndTheirIndicatorRiseWithLevel)
{
    std::vector<double> dbc;
    std::vector<float> meter;
    for (double amplitude : {0.1, 0.8})
    {
        TAPI550A model;
        const std::vector<float> tone = qor::test::sine(500.0, 44100.0, 16384, amplitude);
        std::vector<float> out = runModel(model, {tone, tone})[0];
        meter.push_back(model.getMeter(TAPI550A::harmonicsMeter));
        out.erase(out.begin(), out.begin() + 8192);
        dbc.push_back(qor::test::harmonicDbc(out, 500.0, 2, 44100.0));
    }
    EXPECT_GT(dbc[1], dbc[0] + 12.0);
    EXPECT_EQ(meter[0], 0.0f);
    EXPECT_GT(meter[1], 0.0f);
}

TEST(TAPI550A, HarmonicsOfAQuietToneFollowTheirPolynomial)
{
    // Below the clipper's knee, and at 200 Hz where the pre-filter is flat, the added k = 0.125 h² + 0.0375 h³ +
    // 0.0046875 h⁴ of h = A·sin gives a second harmonic of 0.0625 A² - 0.00234375 A⁴ and a third of 0.009375 A³,
    // beside a fundamental of A + 0.028125 A³.
    for (double a : {0.1, 0.3})
    {
        TAPI550A model;
        const std::vector<float> tone = qor::test::sine(200.0, 44100.0, 16384, a);
        const std::vector<float> out = qor::test::settledLeft(model, tone);
        const double fundamental = a + 0.028125 * a * a * a;
        EXPECT_NEAR(qor::test::harmonicDbc(out, 200.0, 2, 44100.0),
                    qor::test::gainToDb((0.0625 * a * a - 0.00234375 * a * a * a * a) / fundamental), 0.1)
            << a;
        EXPECT_NEAR(qor::test::harmonicDbc(out, 200.0, 3, 44100.0),
                    qor::test::gainToDb(0.009375 * a * a * a / fundamental), 0.15)
            << a;
    }
}

TEST(TAPI550A, OversamplingLowersTheAliasOfTheSecondHarmonic)
{
    // At 44.1 kHz the second harmonic of 14 kHz folds to 16.1 kHz.
    std::vector<double> aliasDb;
    for (float oversampling : {0.0f, 1.0f})
    {
        TAPI550A model;
        setRow(model, "Oversampling", oversampling);
        const std::vector<float> tone = qor::test::sine(14000.0, 44100.0, 16384, 0.9);
        const std::vector<float> out = qor::test::settledLeft(model, tone);
        aliasDb.push_back(qor::test::levelDbAt(out, 16100.0, 44100.0));
    }
    EXPECT_GT(aliasDb[0], -100.0);
    EXPECT_LT(aliasDb[1], aliasDb[0] - 20.0);
}

} // namespace
