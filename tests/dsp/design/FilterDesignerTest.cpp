#include "dsp/design/FilterDesigner.h"
#include "dsp/design/CorrectionGrids.h"
#include "dsp/design/CorrectionTables.h"
#include "dsp/design/InterpolationTable.h"
#include "dsp/design/MatchedDesign.h"
#include "support/AllocationGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using Complex = std::complex<double>;
constexpr double pi = std::numbers::pi;
constexpr double rates[]{44100.0, 48000.0, 96000.0, 192000.0};

// (b2 s^2 + b1 s + b0) / (a2 s^2 + a1 s + a0), s in rad/s.
struct Prototype
{
    double b2 = 0.0, b1 = 0.0, b0 = 0.0, a2 = 1.0, a1 = 0.0, a0 = 0.0;

    [[nodiscard]] double decibelsAt(double hz) const
    {
        const Complex s(0.0, 2.0 * pi * hz);
        return 20.0 * std::log10(std::abs((b2 * s * s + b1 * s + b0) / (a2 * s * s + a1 * s + a0)));
    }
};

Prototype bell(double gainDb, double hz, double q)
{
    const double w = 2.0 * pi * hz;
    const double g = std::pow(10.0, std::abs(gainDb) / 20.0);
    if (gainDb > 0.0)
        return {1.0, g * w / q, w * w, 1.0, w / q, w * w};
    return {1.0, w / q, w * w, 1.0, g * w / q, w * w};
}

Prototype highShelf(double gainDb, double hz, double q)
{
    const double w = 2.0 * pi * hz;
    const double a = std::pow(10.0, gainDb / 40.0);
    if (a > 1.0)
        return {a * a, a * w / q, w * w, 1.0, w / q, w * w};
    return {a * a, a * a * w / q, a * a * w * w, 1.0, a * w / q, a * a * w * w};
}

Prototype lowPass(double hz, double damping)
{
    const double w = 2.0 * pi * hz;
    return {0.0, 0.0, w * w, 1.0, damping * w, w * w};
}

Prototype bandPass(double hz, double damping)
{
    const double w = 2.0 * pi * hz;
    return {0.0, damping * w, 0.0, 1.0, damping * w, w * w};
}

// Digital response of direct-form coefficients (recursion signs) at hz.
double sectionDecibels(double b0, double b1, double b2, double a1, double a2, double hz, double rate)
{
    const Complex z = std::polar(1.0, -2.0 * pi * hz / rate); // z^-1
    return 20.0 * std::log10(std::abs((b0 + b1 * z + b2 * z * z) / (1.0 - a1 * z - a2 * z * z)));
}

double sectionDecibels(const BiquadSection& s, double hz, double rate)
{
    return sectionDecibels(s.b0, s.b1, s.b2, s.a1, s.a2, hz, rate);
}

BiquadSection matched(const Prototype& p, double rate)
{
    BiquadSection section;
    section.sampleRate = static_cast<float>(rate);
    designMatchedFilter(&section, static_cast<float>(rate), static_cast<float>(p.b2), static_cast<float>(p.b1),
                        static_cast<float>(p.b0), static_cast<float>(p.a2), static_cast<float>(p.a1),
                        static_cast<float>(p.a0));
    return section;
}

// The matched design before its coefficients are rounded to float, as section coefficients.
std::array<double, 5> matchedInDouble(const Prototype& p, double rate)
{
    BiquadraticFilter filter;
    filter.analogNumerator = {p.b0, p.b1, p.b2};
    filter.analogDenominator = {p.a0, p.a1, p.a2};
    designMatchedPrototype(filter, rate);
    const auto& b = filter.digitalNumerator;
    const auto& a = filter.digitalDenominator;
    return {b[0], b[1], b[2], -a[1], -a[2]};
}

BiquadSection plain(const Prototype& p, double rate)
{
    BiquadSection section;
    section.sampleRate = static_cast<float>(rate);
    section.setAnalog(static_cast<float>(p.b2), static_cast<float>(p.b1), static_cast<float>(p.b0),
                      static_cast<float>(p.a2), static_cast<float>(p.a1), static_cast<float>(p.a0));
    return section;
}

// The largest deviation from the prototype over 20 Hz to 20 kHz, in dB, with its sign.
double worstDeviation(const std::function<double(double)>& digitalDb, const Prototype& p)
{
    double worst = 0.0;
    for (int i = 0; i <= 240; ++i)
    {
        const double hz = 20.0 * std::pow(1000.0, i / 240.0);
        const double deviation = digitalDb(hz) - p.decibelsAt(hz);
        if (std::abs(deviation) > std::abs(worst))
            worst = deviation;
    }
    return worst;
}

TEST(MatchedDesign, BelowAHundredthOfADecibelTheShelfAndBellAreTheIdentity)
{
    for (const float gainDb : {0.005f, -0.009f})
    {
        BiquadSection shelf;
        shelf.setHighShelfMatched(48000.0f, 6.0f, 3000.0f, 0.7f, 0.7f);
        shelf.y1 = 0.25f;
        shelf.setHighShelfMatched(48000.0f, gainDb, 3000.0f, 0.7f, 0.7f);
        BiquadSection peak;
        peak.setPeakMatched(48000.0f, 6.0f, 3000.0f, 1.0f);
        peak.setPeakMatched(48000.0f, gainDb, 3000.0f, 1.0f);

        for (const auto* s : {&shelf, &peak})
        {
            EXPECT_EQ(s->b0, 1.0f) << gainDb;
            EXPECT_EQ(s->b1, 0.0f) << gainDb;
            EXPECT_EQ(s->b2, 0.0f) << gainDb;
            EXPECT_EQ(s->a1, 0.0f) << gainDb;
            EXPECT_EQ(s->a2, 0.0f) << gainDb;
        }
        EXPECT_EQ(shelf.y1, 0.25f) << "designs leave the state alone";
    }
}

// At 1 kHz and 96 kHz the bilinear warping is negligible, so the sections show their prototypes' magnitudes,
// worked out by hand at s = j w for the corner w. The shelf's q values swap roles between boost and cut; the
// section's own rate field is left wrong, as the designs take the rate they are given.
TEST(MatchedDesign, TheShelfAndBellBuildTheirPrototypes)
{
    constexpr double rate = 96000.0;
    constexpr double hz = 1000.0;
    const auto db = [](double gain) { return 20.0 * std::log10(gain); };

    // Shelves of +-12 dB with q1 0.5 and q2 2; bells of +-9 dB with q 0.7, also seen an octave up (s = j 2 w).
    const double a = std::pow(10.0, 12.0 / 40.0);
    const double c = std::pow(10.0, -12.0 / 40.0);
    const double g = std::pow(10.0, 9.0 / 20.0);
    const double bellOctaveDb = db(std::hypot(-3.0, 2.0 * g / 0.7) / std::hypot(-3.0, 2.0 / 0.7));
    struct Case
    {
        const char* name;
        bool shelf;
        float gainDb;
        double atHz;
        double expectedDb;
    };
    const Case cases[]{
        {"shelf boost, low", true, 12.0f, 20.0, 0.0},
        {"shelf boost, corner", true, 12.0f, hz, db(2.0 * std::hypot(1.0 - a * a, a / 0.5))},
        {"shelf boost, high", true, 12.0f, 40000.0, 12.0},
        {"shelf cut, corner", true, -12.0f, hz, db(c * c / 2.0 / std::hypot(c * c - 1.0, c / 0.5))},
        {"shelf cut, high", true, -12.0f, 40000.0, -12.0},
        {"bell boost, centre", false, 9.0f, hz, 9.0},
        {"bell boost, octave up", false, 9.0f, 2.0 * hz, bellOctaveDb},
        {"bell cut, centre", false, -9.0f, hz, -9.0},
        {"bell cut, octave up", false, -9.0f, 2.0 * hz, -bellOctaveDb},
    };
    for (const auto& [name, shelf, gainDb, atHz, expectedDb] : cases)
    {
        BiquadSection section;
        section.sampleRate = 44100.0f;
        if (shelf)
            section.setHighShelfMatched(static_cast<float>(rate), gainDb, static_cast<float>(hz), 0.5f, 2.0f);
        else
            section.setPeakMatched(static_cast<float>(rate), gainDb, static_cast<float>(hz), 0.7f);
        EXPECT_NEAR(sectionDecibels(section, atHz, rate), expectedDb, 0.05) << name;
        EXPECT_EQ(section.sampleRate, 44100.0f) << name;
    }
}

TEST(MatchedDesign, AZeroNumeratorSkipsTheCorrection)
{
    const double rate = 44100.0;
    const double a2 = 2.0, a1 = 3000.0, a0 = 4.0e7;
    const auto section = matched({0.0, 0.0, 0.0, a2, a1, a0}, rate);

    const double k = 2.0 * rate;
    const double d0 = a0 + a1 * k + a2 * k * k;
    const double d1 = 2.0 * a0 - 2.0 * a2 * k * k;
    const double d2 = a0 - a1 * k + a2 * k * k;
    EXPECT_EQ(section.b0, 0.0f);
    EXPECT_EQ(section.b1, 0.0f);
    EXPECT_EQ(section.b2, 0.0f);
    EXPECT_FLOAT_EQ(section.a1, static_cast<float>(-d1 / d0));
    EXPECT_FLOAT_EQ(section.a2, static_cast<float>(-d2 / d0));
}

TEST(MatchedDesign, KeepsTheDcGainAndTakesThePrototypesNyquistMagnitude)
{
    struct Case
    {
        std::string name;
        Prototype prototype;
    };
    std::vector<Case> cases;
    for (const double hz : {100.0, 3000.0, 12000.0, 19000.0})
    {
        cases.push_back({"low-pass " + std::to_string(hz), lowPass(hz, 0.9)});
        cases.push_back({"band-pass " + std::to_string(hz), bandPass(hz, 1.2)});
        cases.push_back(
            {"high-pass " + std::to_string(hz), {1.0, 0.0, 0.0, 1.0, 1.3 * 2 * pi * hz, 4 * pi * pi * hz * hz}});
        cases.push_back({"bell " + std::to_string(hz), bell(-9.0, hz, 1.5)});
        cases.push_back({"shelf " + std::to_string(hz), highShelf(10.0, hz, 0.7)});
    }

    const double rate = 48000.0;
    for (const auto& [name, p] : cases)
    {
        const auto s = matched(p, rate);
        // DC: z = 1; Nyquist: z = -1.
        const double dc = (s.b0 + s.b1 + s.b2) / (1.0 - s.a1 - s.a2);
        const double nyquist = (s.b0 - s.b1 + s.b2) / (1.0 + s.a1 - s.a2);
        const double expectedDc = p.b0 / p.a0;
        const double expectedNyquist = std::pow(10.0, p.decibelsAt(rate / 2.0) / 20.0);

        // Float coefficients resolve the DC gain of a low corner to a few parts in 10^4.
        EXPECT_NEAR(dc, expectedDc, 2e-3 * std::max(1.0, expectedDc)) << name;
        EXPECT_NEAR(nyquist, expectedNyquist, 2e-3 * expectedNyquist + 1e-6) << name;
    }
}

// The plain bilinear transform squeezes the whole analogue axis below the Nyquist frequency, so treble corners and
// their Nyquist magnitudes come out wrong by tens of dB; the matched design follows the prototype.
TEST(MatchedDesign, FollowsThePrototypeAcrossTheAudioBand)
{
    struct Kind
    {
        const char* name;
        std::function<Prototype(double hz, double parameter, double gainDb)> prototype;
        std::vector<double> parameters; // q or damping
        std::vector<double> gains;
        double limitDb;
    };
    const std::vector<Kind> kinds{
        {"bell",
         [](double hz, double q, double g) { return bell(g, hz, q); },
         {0.5, 0.7, 1.0, 2.0},
         {-16.0, -6.0, 6.0, 16.0},
         1.0},
        {"high shelf",
         [](double hz, double q, double g) { return highShelf(g, hz, q); },
         {0.5, 0.7, 1.0},
         {-16.0, -6.0, 6.0, 16.0},
         1.0},
        {"low-pass", [](double hz, double d, double) { return lowPass(hz, d); }, {0.5, 1.0, 1.41, 2.0}, {0.0}, 1.0},
        {"band-pass", [](double hz, double d, double) { return bandPass(hz, d); }, {0.5, 1.0, 2.0}, {0.0}, 2.0},
    };

    for (const auto& kind : kinds)
    {
        double worstSection = 0.0;
        double worstDesign = 0.0;
        double worstPlain = 0.0;
        std::string where;
        for (const double rate : rates)
            for (const double parameter : kind.parameters)
                for (const double gainDb : kind.gains)
                    for (int i = 0; i <= 30; ++i)
                    {
                        const double hz = 20.0 * std::pow(1000.0, i / 30.0);
                        const auto p = kind.prototype(hz, parameter, gainDb);

                        // The double-precision design, from 20 Hz corners up.
                        const auto c = matchedInDouble(p, rate);
                        const double design = worstDeviation(
                            [&](double f) { return sectionDecibels(c[0], c[1], c[2], c[3], c[4], f, rate); }, p);
                        if (std::abs(design) > std::abs(worstDesign))
                        {
                            worstDesign = design;
                            where = std::to_string(hz) + " Hz, " + std::to_string(parameter) + ", " +
                                    std::to_string(gainDb) + " dB at " + std::to_string(rate);
                        }

                        // The float section holds the design down to corners of about 1/2000 of the rate; below,
                        // its coefficients cannot resolve poles so close to z = 1 (plain designs neither).
                        if (hz < rate / 2000.0)
                            continue;
                        const auto section = matched(p, rate);
                        const auto reference = plain(p, rate);
                        worstSection = std::max(
                            worstSection,
                            std::abs(worstDeviation([&](double f) { return sectionDecibels(section, f, rate); }, p)));
                        worstPlain = std::max(
                            worstPlain,
                            std::abs(worstDeviation([&](double f) { return sectionDecibels(reference, f, rate); }, p)));
                    }

        EXPECT_LT(std::abs(worstDesign), kind.limitDb) << kind.name << ": " << worstDesign << " dB at " << where;
        EXPECT_LT(worstSection, kind.limitDb) << kind.name;
        EXPECT_GT(worstPlain, 5.0) << kind.name << ": the cases must be ones that the plain transform gets wrong";
        RecordProperty(std::string(kind.name) + " worst dB (design, section, plain)",
                       std::to_string(worstDesign) + ", " + std::to_string(worstSection) + ", " +
                           std::to_string(worstPlain));
    }
}

// A notch (b2 s^2 + w^2) / (s^2 + d w s + w^2) high in the band, with its resonance at w and its zeros at
// w / sqrt(b2): the matched design may not be worse than the plain bilinear transform or the one pre-warped at w by
// more than 1 dB anywhere up to 0.95 of the Nyquist frequency where the prototype is above its DC level less 20 dB
// (the notch's depth itself is not what the design is for). A notch moved by a few per cent is many dB off on its
// flanks, and these sat high in the band, where the corrections grow fastest, between the gain nodes and most of them
// between frequency rows as well.
TEST(MatchedDesign, NotchesHighInTheBandAreNoWorseThanTheBilinearTransforms)
{
    struct Case
    {
        double rate, hz, damping, gainDb;
    };
    for (const Case& c :
         {Case{44100.0, 11059.0, 0.1, 21.0}, Case{44100.0, 15706.0, 0.147, 1.0}, Case{44100.0, 17655.0, 0.147, 1.0},
          Case{48000.0, 11950.0, 0.1, 21.0}, Case{48000.0, 17046.0, 0.147, 1.0}, Case{48000.0, 19188.0, 0.147, 1.0}})
    {
        const double rate = c.rate;
        const double hz = c.hz;
        const double w = 2.0 * pi * hz;
        const Prototype p{std::pow(10.0, c.gainDb / 20.0), 0.0, w * w, 1.0, c.damping * w, w * w};
        // The transform pre-warped at w, K = w / tan(w / 2 fs), is the plain one of the prototype with s scaled by
        // K / 2 fs.
        const double k = w / std::tan(w / (2.0 * rate)) / (2.0 * rate);
        const Prototype scaled{p.b2 * k * k, 0.0, p.b0, k * k, p.a1 * k, p.a0};
        const auto worstError = [&](const BiquadSection& s)
        {
            double worst = 0.0;
            for (int i = 0; i <= 400; ++i)
            {
                const double f = 10.0 * std::pow(0.95 * rate / 20.0, i / 400.0);
                if (p.decibelsAt(f) >= -20.0)
                    worst = std::max(worst, std::abs(sectionDecibels(s, f, rate) - p.decibelsAt(f)));
            }
            return worst;
        };
        const double baseline = std::min(worstError(plain(p, rate)), worstError(plain(scaled, rate)));
        EXPECT_LT(worstError(matched(p, rate)), baseline + 1.0)
            << hz << " Hz, d " << c.damping << ", " << c.gainDb << " dB at " << rate;
    }
}

// A bell's prototype has exactly its gain at the centre, so that is where an error is heard first. Over treble and
// mid bells of 3 to 16.6 dB either way the matched design keeps it to 0.02 dB in the median and 0.15 dB at worst.
TEST(MatchedDesign, BellsKeepTheirGainAtTheCentre)
{
    for (const double rate : {44100.0, 48000.0})
    {
        std::vector<double> errors;
        for (int i = 0; i <= 24; ++i)
            for (int j = 0; j <= 6; ++j)
                for (const double gainDb : {-16.6, -12.0, -9.0, -6.0, -3.0, 3.0, 6.0, 9.0, 12.0, 16.6})
                {
                    const double hz = 1000.0 * std::pow(15.0, i / 24.0);
                    const double q = 0.5 * std::pow(8.0, j / 6.0);
                    BiquadSection section;
                    section.setPeakMatched(static_cast<float>(rate), static_cast<float>(gainDb), static_cast<float>(hz),
                                           static_cast<float>(q));
                    errors.push_back(std::abs(sectionDecibels(section, hz, rate) - gainDb));
                }
        EXPECT_LT(*std::max_element(errors.begin(), errors.end()), 0.15) << rate;
        std::nth_element(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(errors.size() / 2), errors.end());
        EXPECT_LT(errors[errors.size() / 2], 0.02) << rate;
    }
}

// The passive pair's high bell at its lowest frequency, full boost and the narrowest bandwidth:
// (s^2 + a w / d s + w^2) / (s^2 + w / d s + w^2) with a = 10^(16.6 / 20) peaks at s = j w with exactly a.
TEST(MatchedDesign, ThePassivePairsHighBellPeaksAtItsPrototypesGain)
{
    const double w = 19100.3203;
    const double a = std::pow(10.0, 16.6 / 20.0);
    const double d = 1.5 * 1.35;
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        const auto section = matched({1.0, a * w / d, w * w, 1.0, w / d, w * w}, rate);
        EXPECT_NEAR(sectionDecibels(section, w / (2.0 * pi), rate), 16.6, 0.05) << rate;
    }
}

TEST(MatchedDesign, ANumeratorEqualToTheDenominatorIsFlat)
{
    for (const double rate : rates)
        for (const double hz : {20.0, 95.0, 730.0, 4100.0, 11025.0, 17300.0, 21000.0, 30000.0})
            for (const double damping : {0.1, 0.23, 0.7, 1.0, 1.37, 4.4, 9.0})
                for (const double scale : {1.0, 3.5})
                {
                    const double w = 2.0 * pi * hz;
                    const Prototype p{scale, scale * damping * w, scale * w * w,
                                      scale, scale * damping * w, scale * w * w};
                    const auto s = matched(p, rate);
                    for (const double f : {20.0, 200.0, 1000.0, 5000.0, 10000.0, 15000.0, 20000.0})
                        EXPECT_NEAR(sectionDecibels(s, f, rate), 0.0, 0.01)
                            << hz << " Hz, damping " << damping << " at " << rate << ", measured at " << f;
                }
}

// Stable analogue poles stay inside the unit circle under the bilinear transform; the corrected prototype keeps
// them there as long as no correction factor is zero or negative, also far outside the tables' axes.
TEST(MatchedDesign, TrebleBellsAndShelvesStayStable)
{
    int designs = 0;
    for (const double rate : rates)
        for (double hz = 11025.0; hz < 1.1 * rate; hz *= 1.07)
            for (const double q : {0.2, 0.5, 1.0, 3.0, 10.0})
                for (const float gainDb : {-26.0f, -12.0f, -3.0f, 0.5f, 6.0f, 18.0f, 31.0f})
                {
                    BiquadSection peak;
                    peak.setPeakMatched(static_cast<float>(rate), gainDb, static_cast<float>(hz),
                                        static_cast<float>(q));
                    BiquadSection shelf;
                    shelf.setHighShelfMatched(static_cast<float>(rate), gainDb, static_cast<float>(hz),
                                              static_cast<float>(q), static_cast<float>(q));
                    for (const auto* s : {&peak, &shelf})
                    {
                        // 1 - a1 z^-1 - a2 z^-2 has its roots inside the unit circle iff |a2| < 1 and |a1| < 1 - a2.
                        EXPECT_LT(std::abs(s->a2), 1.0f) << hz << " Hz, q " << q << ", " << gainDb << " dB";
                        EXPECT_LT(std::abs(s->a1), 1.0f - s->a2) << hz << " Hz, q " << q << ", " << gainDb << " dB";
                        ++designs;
                    }
                }
    EXPECT_GT(designs, 1000);
}

// Where linear extrapolation of a table would give a factor of zero or less, the value at the clamped coordinates
// takes its place.
TEST(MatchedDesign, ExtrapolatedFactorsNeverDropToZero)
{
    int replaced = 0;
    for (const auto form :
         {NumeratorForm::constant, NumeratorForm::linear, NumeratorForm::linearAndConstant, NumeratorForm::square,
          NumeratorForm::squareAndConstant, NumeratorForm::squareAndLinear, NumeratorForm::full})
    {
        const auto* set = correctionSetFor(form);
        ASSERT_NE(set, nullptr);
        const auto& layout = correctionLayoutFor(form);
        for (const double w0 : {1.0, 50000.0, 4.0e5, 3.0e6})
            for (const double damping : {0.02, 0.5, 30.0, 300.0})
                for (const double shape1 : {0.01, 1.0, 100.0})
                {
                    PrototypeParameters p;
                    p.gain = 1.0;
                    p.naturalFrequency = w0;
                    p.damping = damping;
                    p.shape1 = shape1;
                    p.shape2 = damping * 3.0;
                    p.nyquistMagnitude = 1.0;
                    const auto factors = set->lookup(p, 48000.0);
                    const auto x = correctionCoordinates(form, p, 48000.0);

                    CorrectionFactors expected;
                    for (int t = 0; t < layout.tableCount; ++t)
                    {
                        const double* grid = correctionGridFor(form).tables[t];
                        double raw = 0.0;
                        double clamped = 0.0;
                        auto measure = [&](auto dimensions)
                        {
                            constexpr int n = decltype(dimensions)::value;
                            std::array<std::span<const double>, n> axes{};
                            typename InterpolationTable<n>::Coordinates at{};
                            for (int level = 0; level < n; ++level)
                            {
                                axes[level] = layout.axes[level];
                                at[level] = x[level];
                            }
                            const InterpolationTable<n> table(axes, grid);
                            raw = table.lookup(at);
                            clamped = table.lookup(table.clamp(at));
                        };
                        if (layout.dimensions == 2)
                            measure(std::integral_constant<int, 2>{});
                        else if (layout.dimensions == 3)
                            measure(std::integral_constant<int, 3>{});
                        else
                            measure(std::integral_constant<int, 4>{});

                        setCorrectionFactor(expected, form, t, raw > 0.0 ? raw : clamped);
                        replaced += raw > 0.0 ? 0 : 1;
                        EXPECT_GT(raw > 0.0 ? raw : clamped, 0.0);
                    }
                    EXPECT_EQ(factors.naturalFrequency, expected.naturalFrequency);
                    EXPECT_EQ(factors.shape, expected.shape);
                    EXPECT_EQ(factors.damping, expected.damping);
                }
    }
    EXPECT_GT(replaced, 0) << "the coordinates must reach where extrapolation fails";
}

// A design's error: its largest deviation from the prototype over a few hundred frequencies from 10 Hz to 0.95 of
// the Nyquist frequency, where the prototype lies within 60 dB of its largest value there.
double worstErrorDb(const std::function<double(double)>& digitalDb, const Prototype& p, double rate)
{
    std::vector<double> hz;
    double largest = -1e300;
    for (int i = 0; i < 320; ++i)
    {
        hz.push_back(10.0 * std::pow(0.95 * 0.5 * rate / 10.0, i / 319.0));
        largest = std::max(largest, p.decibelsAt(hz.back()));
    }
    double worst = 0.0;
    for (const double f : hz)
        if (p.decibelsAt(f) >= largest - 60.0)
            worst = std::max(worst, std::abs(digitalDb(f) - p.decibelsAt(f)));
    return worst;
}

// The bilinear transform s = k (1 - z^-1) / (1 + z^-1) in double precision, as section coefficients.
std::array<double, 5> bilinearWith(const Prototype& p, double k)
{
    const double a0 = p.a0 + p.a1 * k + p.a2 * k * k;
    return {(p.b0 + p.b1 * k + p.b2 * k * k) / a0, (2.0 * p.b0 - 2.0 * p.b2 * k * k) / a0,
            (p.b0 - p.b1 * k + p.b2 * k * k) / a0, -(2.0 * p.a0 - 2.0 * p.a2 * k * k) / a0,
            -(p.a0 - p.a1 * k + p.a2 * k * k) / a0};
}

// Corners of 20 and 25 Hz lie below the tables' frequency axis at 44.1 and 48 kHz, where the lookup extrapolates
// the line through the first two rows. There a b1 s + b0 prototype must come out no more than 1 dB worse than the
// better of the plain and the pre-warped bilinear transform, kept in double precision like the matched design.
TEST(MatchedDesign, CornersBelowTheTablesStayNearTheBilinearTransform)
{
    double worstExcess = -1e300;
    std::string where;
    for (const double rate : {44100.0, 48000.0})
        for (const double hz : {20.0, 25.0})
            for (int j = 0; j <= 10; ++j)
                for (int gainDb = -24; gainDb <= 24; ++gainDb)
                {
                    const double w = 2.0 * pi * hz;
                    const double damping = 0.1 * std::pow(100.0, j / 20.0);
                    const Prototype p{0.0, std::pow(10.0, gainDb / 20.0) * w, w * w, 1.0, damping * w, w * w};

                    const auto m = matchedInDouble(p, rate);
                    const double design = worstErrorDb(
                        [&](double f) { return sectionDecibels(m[0], m[1], m[2], m[3], m[4], f, rate); }, p, rate);

                    double baseline = 1e300;
                    for (const double k : {2.0 * rate, w / std::tan(w / (2.0 * rate))})
                    {
                        const auto c = bilinearWith(p, k);
                        baseline = std::min(
                            baseline, worstErrorDb([&](double f)
                                                   { return sectionDecibels(c[0], c[1], c[2], c[3], c[4], f, rate); },
                                                   p, rate));
                    }
                    if (design - baseline > worstExcess)
                    {
                        worstExcess = design - baseline;
                        where = std::to_string(hz) + " Hz, d " + std::to_string(damping) + ", " +
                                std::to_string(gainDb) + " dB at " + std::to_string(rate);
                    }
                }
    EXPECT_LT(worstExcess, 1.0) << where;
    RecordProperty("worst excess over the better bilinear transform, dB", std::to_string(worstExcess));
}

Polynomial polynomial(std::initializer_list<float> coefficients)
{
    Polynomial p;
    std::copy(coefficients.begin(), coefficients.end(), p.coefficients.begin());
    p.count = static_cast<int>(coefficients.size());
    return p;
}

// (s + p)(s^2 + d1 s + d0) with p = 3000, d1 = 2 * 0.3 * 9000, d0 = 9000^2.
const Polynomial thirdOrderDenominator = polynomial({2.43e11f, 8.1e7f + 1.62e7f, 3000.0f + 5400.0f, 1.0f});

TEST(ThirdOrderDesign, TheRealPoleGoesToTheOnePoleWithUnitDcGain)
{
    const float rate = 48000.0f;
    for (const bool isMatched : {true, false})
    {
        BiquadSection biquad;
        biquad.sampleRate = rate;
        OnePoleSection onePole;
        onePole.sampleRate = rate;
        designFromPolynomials(&biquad, &onePole, polynomial({5.0f}), thirdOrderDenominator, isMatched);

        OnePoleSection expectedOnePole;
        expectedOnePole.sampleRate = rate;
        expectedOnePole.setAnalog(0.0f, 3000.0f, 1.0f, 3000.0f);
        EXPECT_NEAR(onePole.b0, expectedOnePole.b0, 1e-6f);
        EXPECT_NEAR(onePole.b1, expectedOnePole.b1, 1e-6f);
        EXPECT_NEAR(onePole.a1, expectedOnePole.a1, 1e-6f);

        // The biquad's numerator constant is the numerator gain over the real pole.
        BiquadSection expected;
        expected.sampleRate = rate;
        if (isMatched)
            designMatchedFilter(&expected, rate, 0.0f, 0.0f, 5.0f / 3000.0f, 1.0f, 5400.0f, 8.1e7f);
        else
            expected.setAnalog(0.0f, 0.0f, 5.0f / 3000.0f, 1.0f, 5400.0f, 8.1e7f);
        for (const auto& [got, want] : {std::pair{biquad.b0, expected.b0},
                                        {biquad.b1, expected.b1},
                                        {biquad.b2, expected.b2},
                                        {biquad.a1, expected.a1},
                                        {biquad.a2, expected.a2}})
            EXPECT_NEAR(got, want, 1e-5f * std::max(1.0f, std::abs(want))) << (isMatched ? "matched" : "plain");
    }
}

// The cascade realises the whole prototype: checked where the bilinear warping is negligible.
TEST(ThirdOrderDesign, TheSectionsTogetherFollowThePrototype)
{
    struct Case
    {
        const char* name;
        Polynomial numerator1, numerator2, denominator1, denominator2;
    };
    const Polynomial one = polynomial({1.0f});
    const Case cases[]{
        {"constant over complex and real poles", polynomial({2.43e11f}), one, thirdOrderDenominator, one},
        {"zero at 500 rad/s", polynomial({500.0f, 1.0f}), one, thirdOrderDenominator, one},
        {"complex zeros", polynomial({4.0e6f, 400.0f, 1.0f}), one, thirdOrderDenominator, one},
        {"three real zeros over three real poles", polynomial({100.0f, 1.0f}), polynomial({2.0e5f, 1200.0f, 1.0f}),
         polynomial({2000.0f, 1.0f}), polynomial({6.0e7f, 17000.0f, 1.0f})},
        {"scaled factors", polynomial({30.0f, 3.0f}), polynomial({2.0f}), polynomial({4000.0f, 2.0f}),
         polynomial({8.0e7f, 6000.0f, 1.0f})},
        // The complex pair in slots 0 and 1 leaves the real root in slot 2, on both sides.
        {"complex factors first", polynomial({4.0e6f, 400.0f, 1.0f}), polynomial({700.0f, 1.0f}),
         polynomial({8.1e7f, 5400.0f, 1.0f}), polynomial({3000.0f, 1.0f})},
        {"two real zeros from two factors", polynomial({100.0f, 1.0f}), polynomial({500.0f, 1.0f}),
         thirdOrderDenominator, one},
    };

    const double rate = 192000.0;
    for (const auto& c : cases)
    {
        BiquadSection biquad;
        biquad.sampleRate = static_cast<float>(rate);
        OnePoleSection onePole;
        onePole.sampleRate = static_cast<float>(rate);
        designFromRoots(&biquad, &onePole, c.numerator1, c.numerator2, c.denominator1, c.denominator2, true);

        const auto value = [](const Polynomial& p, Complex s)
        {
            Complex sum = 0.0;
            for (int k = p.count - 1; k >= 0; --k)
                sum = sum * s + static_cast<double>(p.coefficients[k]);
            return sum;
        };
        for (const double hz : {30.0, 300.0, 1000.0, 3000.0})
        {
            const Complex s(0.0, 2.0 * pi * hz);
            const double expectedDb =
                20.0 * std::log10(std::abs(value(c.numerator1, s) * value(c.numerator2, s) /
                                           (value(c.denominator1, s) * value(c.denominator2, s))));
            const double w = 2.0 * pi * hz / rate;
            const Complex z = std::polar(1.0, -w);
            const double onePoleDb =
                20.0 * std::log10(std::abs((static_cast<double>(onePole.b0) + static_cast<double>(onePole.b1) * z) /
                                           (1.0 - static_cast<double>(onePole.a1) * z)));
            EXPECT_NEAR(sectionDecibels(biquad, hz, rate) + onePoleDb, expectedDb, 0.1) << c.name << " at " << hz;
        }
    }
}

TEST(ThirdOrderDesign, APrototypeOfTheWrongDegreeChangesNothing)
{
    BiquadSection biquad;
    OnePoleSection onePole;
    designFromPolynomials(&biquad, &onePole, polynomial({1.0f}), polynomial({4.0f, 2.0f, 1.0f}), true);
    designFromPolynomials(&biquad, &onePole, polynomial({1.0f, 1.0f, 1.0f, 1.0f, 1.0f}), thirdOrderDenominator, true);
    EXPECT_EQ(biquad.b0, 1.0f);
    EXPECT_EQ(biquad.a1, 0.0f);
    EXPECT_EQ(onePole.b0, 1.0f);
    EXPECT_EQ(onePole.a1, 0.0f);
}

TEST(MatchedDesign, DesignsAllocateNothing)
{
    BiquadSection biquad;
    biquad.sampleRate = 48000.0f;
    OnePoleSection onePole;
    onePole.sampleRate = 48000.0f;
    const auto numerator = polynomial({2.0e6f, 300.0f, 1.0f});

    const qor::test::AllocationGuard guard;
    designMatchedFilter(&biquad, 48000.0f, 1.0f, 2000.0f, 4.0e8f, 1.0f, 1000.0f, 4.0e8f);
    biquad.setPeakMatched(48000.0f, 4.0f, 15000.0f, 0.8f);
    biquad.setHighShelfMatched(48000.0f, -3.0f, 9000.0f, 0.7f, 0.6f);
    designFromPolynomials(&biquad, &onePole, numerator, thirdOrderDenominator, true);
    EXPECT_EQ(guard.count(), 0);
}

} // namespace
