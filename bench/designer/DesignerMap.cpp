// The error map of the matched design: how far the float sections that designMatchedFilter makes lie from their
// analogue prototypes, per numerator form and band of the Nyquist frequency, against the two designs it must beat
// (the plain bilinear transform, K = 2 fs, and the one pre-warped at the natural frequency), and how closely bells
// reach their gain at the centre. Most of the prototypes sit between the tables' nodes, so the map shows what the
// interpolated tables give.
//
//   qor_designer_map [RATE...]     (44100 and 48000 when none is given)

#include "dsp/design/FilterDesigner.h"
#include "dsp/design/MatchedDesign.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Complex = std::complex<double>;
constexpr double pi = std::numbers::pi;

enum class Form
{
    A, // b1 s
    B, // b2 s^2 + b0
    C, // b2 s^2
    D, // b0
    E, // b1 s + b0
    F, // b2 s^2 + b1 s
    G, // b2 s^2 + b1 s + b0
};
constexpr std::array<Form, 7> allForms{Form::A, Form::B, Form::C, Form::D, Form::E, Form::F, Form::G};
constexpr std::array<const char*, 7> formNames{"A b1 s",      "B b2 s^2 + b0",   "C b2 s^2", "D b0",
                                               "E b1 s + b0", "F b2 s^2 + b1 s", "G full"};

bool hasGain(Form form)
{
    return form == Form::B || form == Form::E || form == Form::F || form == Form::G;
}

// (b2 s^2 + b1 s + b0) / (s^2 + a1 s + a0), s in rad/s.
struct Prototype
{
    double b2 = 0.0, b1 = 0.0, b0 = 0.0, a1 = 0.0, a0 = 0.0;

    [[nodiscard]] double decibelsAt(double w) const
    {
        const Complex s(0.0, w);
        return 20.0 * std::log10(std::abs((b2 * s * s + b1 * s + b0) / (s * s + a1 * s + a0)));
    }
};

// Denominator s^2 + d w0 s + w0^2 and the form's numerator; gainDb is the gain coordinate (40 log10 shape1 for B
// and G, 20 log10 shape1 for E and F) and shape2 the full form's numerator damping.
Prototype prototypeOf(Form form, double w0, double d, double gainDb, double shape2)
{
    Prototype p{0.0, 0.0, 0.0, d * w0, w0 * w0};
    switch (form)
    {
    case Form::A:
        p.b1 = w0;
        break;
    case Form::B:
        p.b2 = std::pow(10.0, gainDb / 20.0);
        p.b0 = w0 * w0;
        break;
    case Form::C:
        p.b2 = 1.0;
        break;
    case Form::D:
        p.b0 = w0 * w0;
        break;
    case Form::E:
        p.b1 = std::pow(10.0, gainDb / 20.0) * w0;
        p.b0 = w0 * w0;
        break;
    case Form::F:
        p.b2 = 1.0;
        p.b1 = std::pow(10.0, gainDb / 20.0) * w0;
        break;
    case Form::G:
    {
        const double shape1 = std::pow(10.0, gainDb / 40.0);
        p.b2 = shape1 * shape1;
        p.b1 = shape1 * shape2 * w0;
        p.b0 = w0 * w0;
        break;
    }
    }
    return p;
}

// A section's coefficients in the recursion's signs: y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
struct Section
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    [[nodiscard]] double decibelsAt(double w, double rate) const
    {
        const Complex z = std::polar(1.0, -w / rate);
        return 20.0 * std::log10(std::abs((b0 + z * (b1 + z * b2)) / (1.0 - z * (a1 + z * a2))));
    }

    // As the float section holds it.
    [[nodiscard]] Section rounded() const
    {
        const auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
        return {f(b0), f(b1), f(b2), f(a1), f(a2)};
    }
};

// The bilinear transform with s = k (1 - z^-1) / (1 + z^-1), in double precision.
Section bilinear(const Prototype& p, double k)
{
    const double kk = k * k;
    const double a0 = p.a0 + p.a1 * k + kk;
    const double a1 = 2.0 * p.a0 - 2.0 * kk;
    const double a2 = p.a0 - p.a1 * k + kk;
    const double b0 = p.b0 + p.b1 * k + p.b2 * kk;
    const double b1 = 2.0 * p.b0 - 2.0 * p.b2 * kk;
    const double b2 = p.b0 - p.b1 * k + p.b2 * kk;
    return {b0 / a0, b1 / a0, b2 / a0, -a1 / a0, -a2 / a0};
}

// The float section that the models get.
Section matched(const Prototype& p, double rate)
{
    BiquadSection section;
    designMatchedFilter(&section, static_cast<float>(rate), static_cast<float>(p.b2), static_cast<float>(p.b1),
                        static_cast<float>(p.b0), 1.0f, static_cast<float>(p.a1), static_cast<float>(p.a0));
    return {section.b0, section.b1, section.b2, section.a1, section.a2};
}

// The same design before its coefficients are rounded to float: what the tables alone give.
Section matchedInDouble(const Prototype& p, double rate)
{
    BiquadraticFilter filter;
    filter.analogNumerator = {p.b0, p.b1, p.b2};
    filter.analogDenominator = {p.a0, p.a1, 1.0};
    designMatchedPrototype(filter, rate);
    const auto& b = filter.digitalNumerator;
    const auto& a = filter.digitalDenominator;
    return {b[0], b[1], b[2], -a[1], -a[2]};
}

// Where a design is judged: a few hundred frequencies from 10 Hz to 0.95 of the Nyquist frequency, and the natural
// frequency itself; only where the prototype is within 60 dB of its largest value there (a notch: above its DC
// level less 20 dB, as its depth is not what a design is for).
struct Probe
{
    std::vector<double> w;
    std::vector<double> prototypeDb;
};

Probe probeFor(Form form, const Prototype& p, double rate)
{
    constexpr int count = 320;
    const double top = 0.95 * pi * rate;
    const double bottom = 2.0 * pi * 10.0;
    std::vector<double> all;
    for (int i = 0; i < count; ++i)
        all.push_back(bottom * std::pow(top / bottom, i / (count - 1.0)));
    if (std::sqrt(p.a0) < top)
        all.push_back(std::sqrt(p.a0));

    std::vector<double> db;
    double largest = -1e300;
    for (const double w : all)
    {
        db.push_back(p.decibelsAt(w));
        largest = std::max(largest, db.back());
    }
    const double floorDb = form == Form::B ? 20.0 * std::log10(p.b0 / p.a0) - 20.0 : largest - 60.0;
    Probe probe;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (db[i] >= floorDb)
        {
            probe.w.push_back(all[i]);
            probe.prototypeDb.push_back(db[i]);
        }
    return probe;
}

double worstError(const Section& s, const Probe& probe, double rate)
{
    double worst = 0.0;
    for (std::size_t i = 0; i < probe.w.size(); ++i)
    {
        const double e = std::abs(s.decibelsAt(probe.w[i], rate) - probe.prototypeDb[i]);
        worst = std::isfinite(e) ? std::max(worst, e) : 1e9;
    }
    return worst;
}

constexpr std::array<double, 4> bandEdges{0.25, 0.5, 0.75, 0.95};
constexpr std::array<const char*, 4> bandNames{"< 0.25", "0.25-0.5", "0.5-0.75", "0.75-0.95"};

struct Tally
{
    std::vector<double> errors;
    int worseThanBaseline = 0;     // by more than 0.1 dB
    int muchWorseThanBaseline = 0; // by more than 1 dB
    int worseInDouble = 0;         // by more than 0.1 dB, all in double precision
    int plainWorse = 0;            // the plain transform, by more than 0.1 dB, where in double it is as good
    int plainMuchWorse = 0;        // the same by more than 1 dB
    double roundingSwing = 0.0;    // the largest change of the matched design's error from rounding it to float
    double worstExcess = -1e300;   // the largest margin over the better baseline
    std::string worstWhere;
    std::string excessWhere;
    double worst = -1.0;
};

struct FormMap
{
    std::array<Tally, bandEdges.size()> bands;
};

// Coordinates between the nodes: natural frequencies spread in log steps from 20 Hz to 0.45 fs, dampings at
// twelfths of the damping axis, gains at odd dB (the gain axis has a node every 2 dB) and shapes at cell centres.
FormMap mapForm(Form form, double rate)
{
    FormMap map;
    const int frequencies = 60;
    std::vector<double> gains{0.0};
    if (hasGain(form))
    {
        gains.clear();
        for (int k = 0; k < 12; ++k)
            gains.push_back(-23.0 + 4.0 * k);
        gains.push_back(23.0);
    }
    std::vector<double> shapes{0.0};
    if (form == Form::G)
    {
        shapes.clear();
        for (int k = 0; k < 12; ++k)
            shapes.push_back(0.1 * std::pow(100.0, 0.05 + 0.1 * k));
    }

    char where[160];
    for (int i = 0; i < frequencies; ++i)
    {
        const double hz = 20.0 * std::pow(0.45 * rate / 20.0, i / (frequencies - 1.0));
        const double w0 = 2.0 * pi * hz;
        const double ofNyquist = hz / (0.5 * rate);
        std::size_t band = 0;
        while (band + 1 < bandEdges.size() && ofNyquist >= bandEdges[band])
            ++band;
        auto& tally = map.bands[band];
        const double prewarp = w0 / std::tan(w0 / (2.0 * rate));

        for (int j = 0; j <= 12; ++j)
        {
            const double d = 0.1 * std::pow(100.0, j / 12.0);
            for (const double gainDb : gains)
                for (const double shape2 : shapes)
                {
                    const auto p = prototypeOf(form, w0, d, gainDb, shape2);
                    const auto probe = probeFor(form, p, rate);
                    const double error = worstError(matched(p, rate), probe, rate);
                    const auto plain = bilinear(p, 2.0 * rate);
                    const auto prewarped = bilinear(p, prewarp);
                    const double plainError = worstError(plain.rounded(), probe, rate);
                    const double baseline = std::min(plainError, worstError(prewarped.rounded(), probe, rate));
                    const double plainInDouble = worstError(plain, probe, rate);
                    const double baselineInDouble = std::min(plainInDouble, worstError(prewarped, probe, rate));
                    const double errorInDouble = worstError(matchedInDouble(p, rate), probe, rate);
                    tally.worseInDouble += errorInDouble - baselineInDouble > 0.1 ? 1 : 0;
                    tally.roundingSwing = std::max(tally.roundingSwing, std::abs(error - errorInDouble));
                    // The rule applied to the plain transform where in double it is the better baseline: what
                    // rounding alone takes from a design that no grid could improve.
                    if (plainInDouble - baselineInDouble < 0.01)
                    {
                        tally.plainWorse += plainError - baseline > 0.1 ? 1 : 0;
                        tally.plainMuchWorse += plainError - baseline > 1.0 ? 1 : 0;
                    }
                    (void)std::snprintf(where, sizeof where, "%.0f Hz, d %.3g, gain %g dB, shape %.3g", hz, d, gainDb,
                                        shape2);
                    tally.errors.push_back(error);
                    if (error > tally.worst)
                    {
                        tally.worst = error;
                        tally.worstWhere = where;
                    }
                    const double excess = error - baseline;
                    tally.worseThanBaseline += excess > 0.1 ? 1 : 0;
                    tally.muchWorseThanBaseline += excess > 1.0 ? 1 : 0;
                    if (excess > tally.worstExcess)
                    {
                        tally.worstExcess = excess;
                        tally.excessWhere = where;
                    }
                }
        }
    }
    return map;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Bells as setPeakMatched builds them: centres 1 to 15 kHz, q 0.5 to 4, gains of 3 to 16.6 dB either way.
void printBells(double rate)
{
    std::vector<double> errors;
    double worst = 0.0;
    std::string where;
    char text[96];
    for (int i = 0; i <= 24; ++i)
    {
        const double hz = 1000.0 * std::pow(15.0, i / 24.0);
        for (int j = 0; j <= 6; ++j)
        {
            const double q = 0.5 * std::pow(8.0, j / 6.0);
            for (const double magnitude : {3.0, 6.0, 9.0, 12.0, 16.6})
                for (const double sign : {1.0, -1.0})
                {
                    const double gainDb = sign * magnitude;
                    BiquadSection s;
                    s.setPeakMatched(static_cast<float>(rate), static_cast<float>(gainDb), static_cast<float>(hz),
                                     static_cast<float>(q));
                    const Section section{s.b0, s.b1, s.b2, s.a1, s.a2};
                    const double error = std::abs(section.decibelsAt(2.0 * pi * hz, rate) - gainDb);
                    errors.push_back(error);
                    if (error > worst)
                    {
                        worst = error;
                        (void)std::snprintf(text, sizeof text, "%.0f Hz, q %.3g, %+.1f dB", hz, q, gainDb);
                        where = text;
                    }
                }
        }
    }
    std::printf("bells: centre error median %.4f dB, worst %.4f dB (%s), %zu bells\n", median(errors), worst,
                where.c_str(), errors.size());

    // The passive pair's high bell at its lowest frequency, full boost and the narrowest bandwidth.
    const double w = 19100.3203;
    const double a = std::pow(10.0, 16.6 / 20.0);
    const double d = 1.5 * 1.35;
    const Prototype p{1.0, a * w / d, w * w, w / d, w * w};
    std::printf("passive high bell at %.1f Hz: prototype %+.3f dB, matched %+.3f dB, plain %+.3f dB\n", w / (2.0 * pi),
                p.decibelsAt(w), matched(p, rate).decibelsAt(w, rate),
                bilinear(p, 2.0 * rate).rounded().decibelsAt(w, rate));
}

void printMap(double rate)
{
    std::array<FormMap, allForms.size()> maps;
    std::vector<std::thread> workers;
    for (std::size_t f = 0; f < allForms.size(); ++f)
        workers.emplace_back([&, f] { maps[f] = mapForm(allForms[f], rate); });
    for (auto& worker : workers)
        worker.join();

    std::printf("\nrate %.0f Hz\n", rate);
    std::printf("%-16s %-10s %8s %10s %10s %8s %8s %10s %10s %9s %9s %9s\n", "form", "f0/Nyq", "designs", "median dB",
                "worst dB", ">0.1 dB", ">1 dB", "margin dB", "dbl >0.1", "pl >0.1", "pl >1", "round dB");
    for (std::size_t f = 0; f < allForms.size(); ++f)
    {
        int designs = 0;
        int worse = 0;
        int muchWorse = 0;
        int worseInDouble = 0;
        int plainWorse = 0;
        int plainMuchWorse = 0;
        double worstExcess = -1e300;
        std::string excessWhere;
        for (std::size_t b = 0; b < bandEdges.size(); ++b)
        {
            const auto& t = maps[f].bands[b];
            std::printf("%-16s %-10s %8zu %10.4f %10.4f %8d %8d %10.4f %10d %9d %9d %9.4f\n",
                        b == 0 ? formNames[f] : "", bandNames[b], t.errors.size(), median(t.errors), t.worst,
                        t.worseThanBaseline, t.muchWorseThanBaseline, t.worstExcess, t.worseInDouble, t.plainWorse,
                        t.plainMuchWorse, t.roundingSwing);
            designs += static_cast<int>(t.errors.size());
            worse += t.worseThanBaseline;
            muchWorse += t.muchWorseThanBaseline;
            worseInDouble += t.worseInDouble;
            plainWorse += t.plainWorse;
            plainMuchWorse += t.plainMuchWorse;
            if (t.worstExcess > worstExcess)
            {
                worstExcess = t.worstExcess;
                excessWhere = t.excessWhere;
            }
        }
        std::printf("%-16s %-10s %8d %21s %7.2f%% %8d %10.4f %9.2f%% %8.2f%% %9d  margin at %s\n", "", "all", designs,
                    "", 100.0 * worse / designs, muchWorse, worstExcess, 100.0 * worseInDouble / designs,
                    100.0 * plainWorse / designs, plainMuchWorse, excessWhere.c_str());
    }
    printBells(rate);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<double> rates;
    for (int i = 1; i < argc; ++i)
    {
        char* end = nullptr;
        const double rate = std::strtod(argv[i], &end);
        if (end == argv[i] || *end != '\0' || !(rate > 0.0))
        {
            (void)std::fprintf(stderr, "usage: %s [RATE...]\n", argv[0]);
            return 2;
        }
        rates.push_back(rate);
    }
    if (rates.empty())
        rates = {44100.0, 48000.0};
    std::printf("Error of the matched design's float section against its prototype (the largest over the band "
                "shown, in dB); >0.1 dB and >1 dB count the designs worse than the better of the plain and the "
                "pre-warped bilinear transform, also as float sections, by that much; margin is the largest such "
                "excess; dbl >0.1 counts the same with every design kept in double precision, which leaves out "
                "what rounding the coefficients to float does to corners low in the band; pl >0.1 and pl >1 count "
                "the designs where the plain transform itself, as good as the better baseline in double (within "
                "0.01 dB), comes out worse than it by that much in float: how far rounding alone sets apart two "
                "designs that are the same in double; round dB is the largest change that rounding to float (of "
                "the prototype handed in and of the section's coefficients) makes to a matched design's error.\n");
    for (const double rate : rates)
        printMap(rate);
    return 0;
}
