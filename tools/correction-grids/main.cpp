// Fits the correction tables of the matched filter design and writes them as a C++ header of constants.
//
// Everything is at a sample rate of 1; the unknowns are the logarithms of the form's table values, and a design is
// judged by its error in ln |H|^2 against the prototype up to 0.95 pi, the centre and the resonance weighted most.
// The fit is for what the design reads, in four steps:
//   1. each node alone, from the identity, the pre-warp, a spread of shapes and the row below it; the identity and
//      the pre-warp are candidates themselves, so no node ends worse than both;
//   2. sweeps that refit each node for the designs half-way to its neighbours as well (for the notch also a quarter
//      and three quarters of the way along the frequency axis), the neighbours as the previous sweep left them (so the
//      result does not depend on the threads); for some forms leaning towards each of those designs' worst error;
//   3. the first two frequency rows together, for the designs below the axis that extrapolate from them;
//   4. for the full form, its 0 dB plane, where bells lie, for the centres of the designs between nodes.
//
//   qor_correction_grids OUTPUT.h

#include "dsp/design/BaseFilter.h"
#include "dsp/design/CorrectionModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <Eigen/Dense>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr double pi = std::numbers::pi;
constexpr int maxUnknowns = 3;
constexpr int threadCount = 4;
constexpr int sweepCount = 2;
constexpr int bellPlanePasses = 4;

struct Form
{
    NumeratorForm form;
    const char* name;
};

// In the order of the forms' values, so that the generated table can be indexed by the form.
constexpr std::array<Form, 7> forms{{
    {NumeratorForm::constant, "constant"},
    {NumeratorForm::linear, "linear"},
    {NumeratorForm::linearAndConstant, "linearAndConstant"},
    {NumeratorForm::square, "square"},
    {NumeratorForm::squareAndConstant, "squareAndConstant"},
    {NumeratorForm::squareAndLinear, "squareAndLinear"},
    {NumeratorForm::full, "full"},
}};

struct Prototype
{
    std::array<double, 3> numerator{}; // b0, b1, b2
    std::array<double, 3> denominator{};
};

// The prototype whose measurement lands on the given coordinates (axis order as in the layout).
Prototype prototypeAt(NumeratorForm form, const std::array<double, 4>& x)
{
    const double w0 = pi / 500.0 * std::pow(1000.0, x[0]);
    const int dampingLevel = correctionLayoutFor(form).dimensions - 1;
    const double d = 0.1 * std::pow(100.0, x[dampingLevel]);

    Prototype p;
    p.denominator = {w0 * w0, d * w0, 1.0};
    switch (form)
    {
    case NumeratorForm::constant:
        p.numerator = {w0 * w0, 0.0, 0.0};
        break;
    case NumeratorForm::linear:
        p.numerator = {0.0, w0, 0.0};
        break;
    case NumeratorForm::linearAndConstant:
        p.numerator = {w0 * w0, std::pow(10.0, x[1] / 20.0) * w0, 0.0};
        break;
    case NumeratorForm::square:
        p.numerator = {0.0, 0.0, 1.0};
        break;
    case NumeratorForm::squareAndConstant:
        p.numerator = {w0 * w0, 0.0, std::pow(10.0, x[1] / 20.0)};
        break;
    case NumeratorForm::squareAndLinear:
        p.numerator = {0.0, std::pow(10.0, x[1] / 20.0) * w0, 1.0};
        break;
    case NumeratorForm::full:
    {
        const double shape1 = std::pow(10.0, x[1] / 40.0);
        double shape2 = 0.1 * std::pow(100.0, x[2]);
        // A numerator equal to the denominator is flat for any correction that keeps it equal; fit the nearby
        // shape instead (see makeFlatExact).
        if (x[1] == 0.0 && x[2] == x[3])
            shape2 *= 1.02;
        p.numerator = {w0 * w0, shape1 * shape2 * w0, shape1 * shape1};
        break;
    }
    case NumeratorForm::zero:
        break;
    }
    return p;
}

double analogueLogPower(const Prototype& p, double w)
{
    const double w2 = w * w;
    const double nr = p.numerator[0] - p.numerator[2] * w2;
    const double ni = p.numerator[1] * w;
    const double dr = p.denominator[0] - p.denominator[2] * w2;
    const double di = p.denominator[1] * w;
    return std::log((nr * nr + ni * ni) / (dr * dr + di * di));
}

using Values = std::array<double, maxUnknowns>;

constexpr double decibelsPerLogPower = 10.0 / std::numbers::ln10;

// Points on each side of a notch, a step apart in ln w: 1 % steps over +-25 %, past where the flanks of a notch
// with a positive gain meet the floor 20 dB below its DC level.
constexpr int notchFlankPoints = 25;
constexpr double notchFlankStep = 0.01;
// The flanks are sampled from this frequency coordinate up (0.13 of the Nyquist frequency, where the plain transform
// moves the natural frequency by 1.3 %); below it the fit is already as close as the identity's.
constexpr double notchFlanksFrom = 0.6;
// How far below the floor (40 dB, in ln |H|^2) a notch's design still counts, so that a design with its own zero
// there does not swamp the fit.
const double notchDepthCounted = 4.0 * std::numbers::ln10;

// One design that the tables serve: the prototype at some coordinates, measured as the design measures it, and the
// frequencies where its response is judged, up to 0.95 of the Nyquist frequency and only where the prototype lies
// within 60 dB of its largest value there (a notch: above its DC level less 20 dB; a low-pass: see below).
class Target
{
public:
    Target(NumeratorForm targetForm, const std::array<double, 4>& coordinates)
        : form(targetForm)
        , unknowns(correctionLayoutFor(targetForm).tableCount)
    {
        const Prototype prototype = prototypeAt(form, coordinates);
        BiquadraticFilter filter;
        for (int k = 0; k < 3; ++k)
        {
            filter.analogNumerator[k] = prototype.numerator[k];
            filter.analogDenominator[k] = prototype.denominator[k];
        }
        analysePrototype(parameters, filter, 1.0);

        const double w0 = parameters.naturalFrequency;
        const double top = 0.95 * pi;
        const double bottom = std::min(0.1 * w0, 0.0014);
        const auto add = [&](double w, double weight)
        {
            if (w < top)
                points.push_back({w, weight});
        };
        for (int i = 0; i < 40; ++i)
            add(bottom * std::pow(top / bottom, i / 39.0), 1.0);
        for (int i = 1; i <= 12; ++i)
            add(top * i / 12.0 * (1.0 - 1e-9), 1.0);
        for (const double ratio : {0.5, 0.71, 1.41, 2.0})
            add(w0 * ratio, 1.0);
        // The centre and the resonance count most: a bell's gain and a peak's height are what is heard. A
        // resonance is about d w0 wide, so it is sampled across that width.
        const double halfWidth = 0.5 * std::min(parameters.damping, 1.0);
        for (const double r : {-4.0, -2.0, -1.0, -0.5, 0.5, 1.0, 2.0, 4.0})
            add(w0 * std::exp(r * halfWidth), 3.0);
        centre = w0 < top ? points.size() : noPoint;
        add(w0, 10.0);
        // A notch's zeros sit on the axis, and its flanks fall steeply through the floor: a notch moved by a few
        // per cent is many dB off there, which a coarse spread of points does not see.
        if (form == NumeratorForm::squareAndConstant && coordinates[0] >= notchFlanksFrom)
        {
            const double notch = w0 / parameters.shape1;
            for (int i = -notchFlankPoints; i < notchFlankPoints; ++i)
                add(notch * std::exp(notchFlankStep * (i + 0.5)), 1.0);
        }

        double largest = -1e300;
        for (auto& point : points)
        {
            point.target = analogueLogPower(prototype, point.w);
            point.cosines = {std::cos(point.w), std::cos(2.0 * point.w)};
            largest = std::max(largest, point.target);
        }
        // The low-pass is judged 120 dB down, at half weight below 60 dB: its corrected numerator gains zeros that
        // the prototype does not have, and they must not notch its stopband.
        const bool deep = form == NumeratorForm::constant;
        floor = form == NumeratorForm::squareAndConstant ? std::log(0.01)
                                                         : largest - (deep ? 12.0 : 6.0) * std::numbers::ln10;
        for (auto& point : points)
            if (deep && point.target < largest - 6.0 * std::numbers::ln10)
            {
                point.weight *= 0.25;
                point.judged = 0.5;
            }
    }

    [[nodiscard]] int unknownCount() const { return unknowns; }

    // Multiplies the weight of the natural frequency by centreFactor and those of the other points by restFactor.
    void reweight(double centreFactor, double restFactor)
    {
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].weight *= i == centre ? centreFactor : restFactor;
    }

    // The table values (not their logarithms) that leave the prototype as it is, apart from the Nyquist magnitude
    // that the corrected prototype always takes: a natural-frequency factor of 1, or for the pre-warped design the
    // factor that moves w0 to where the plain transform puts it back on w0. Null when that point is past Nyquist.
    [[nodiscard]] std::optional<Values> plainValues(bool prewarped) const
    {
        const double w0 = parameters.naturalFrequency;
        if (prewarped && w0 >= 0.98 * pi)
            return std::nullopt;
        Values t{prewarped ? 2.0 * std::tan(0.5 * w0) / w0 : 1.0, 1.0, 1.0};
        const double rootM = std::sqrt(parameters.nyquistMagnitude);
        switch (form)
        {
        case NumeratorForm::linear:
            t[1] = 1.0 / rootM;
            break;
        case NumeratorForm::linearAndConstant:
        case NumeratorForm::squareAndLinear:
        case NumeratorForm::full:
            t[1] = parameters.shape1 / rootM;
            break;
        case NumeratorForm::constant:
        case NumeratorForm::squareAndConstant:
            t[1] = 1e-4; // no s term
            break;
        default:
            break;
        }
        return t;
    }

    // ln |H|^2 of the design with table values t at every point; false when it is not finite.
    bool logPowers(const Values& t, std::vector<double>& out) const
    {
        CorrectionFactors factors;
        for (int k = 0; k < unknowns; ++k)
            setCorrectionFactor(factors, form, k, t[k]);
        BiquadraticFilter filter;
        loadCorrectedPrototype(filter, form, correctedParameters(form, parameters, factors));
        filter.bilinearTransform(1.0);

        const auto& b = filter.digitalNumerator;
        const auto& a = filter.digitalDenominator;
        const double bConstant = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
        const double bCos = 2.0 * (b[0] * b[1] + b[1] * b[2]);
        const double bCos2 = 2.0 * b[0] * b[2];
        const double aConstant = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
        const double aCos = 2.0 * (a[0] * a[1] + a[1] * a[2]);
        const double aCos2 = 2.0 * a[0] * a[2];
        // Unstable poles give a finite but meaningless magnitude.
        if (!(std::abs(a[2]) < 1.0 && std::abs(a[1]) < 1.0 + a[2]))
            return false;

        out.resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const auto [c1, c2] = points[i].cosines;
            // A zero on the unit circle cancels to rounding noise, which may come out negative.
            const double numerator = std::max(bConstant + bCos * c1 + bCos2 * c2, 1e-24 * bConstant);
            const double power = numerator / (aConstant + aCos * c1 + aCos2 * c2);
            if (!(power > 0.0) || !std::isfinite(power))
                return false;
            out[i] = std::log(power);
        }
        return true;
    }

    // Weighted residuals (ln |H|^2, below the floor counted as the floor) appended to r; emphasis, when given,
    // multiplies each point's weight. A notch's design is not lifted to the floor where its prototype lies above it:
    // a design that falls through the floor there is as wrong as its depth says (down to notchDepthCounted).
    bool appendResiduals(const Values& t, double weight, std::vector<double>& r, std::vector<double>& scratch,
                         const std::vector<double>* emphasis = nullptr) const
    {
        if (!logPowers(t, scratch))
            return false;
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const bool judged = form == NumeratorForm::squareAndConstant && points[i].target >= floor;
            const double design =
                judged ? std::max(scratch[i], floor - notchDepthCounted) : std::max(scratch[i], floor);
            r.push_back(weight * std::sqrt(points[i].weight * (emphasis != nullptr ? (*emphasis)[i] : 1.0)) *
                        (design - std::max(points[i].target, floor)));
        }
        return true;
    }

    // Weights that lean a least-squares fit towards the largest errors of design t, so that refitting with them
    // lowers the worst error (the measure a design is judged by) rather than the mean.
    [[nodiscard]] std::vector<double> emphasisFor(const Values& t) const
    {
        std::vector<double> powers;
        std::vector<double> emphasis(points.size(), 1.0);
        if (!logPowers(t, powers))
            return emphasis;
        double worst = 1e-12;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (points[i].target >= floor)
                worst = std::max(worst, std::abs(powers[i] - points[i].target));
        for (std::size_t i = 0; i < points.size(); ++i)
            if (points[i].target >= floor)
            {
                const double relative = std::abs(powers[i] - points[i].target) / worst;
                emphasis[i] = 1.0 + 20.0 * relative * relative * relative * relative / points[i].weight;
            }
        return emphasis;
    }

    // The largest error in dB where the response is judged.
    [[nodiscard]] double worstDb(const Values& t, std::vector<double>& scratch) const
    {
        if (!logPowers(t, scratch))
            return 1e9;
        double worst = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (points[i].target >= floor)
                worst = std::max(worst, points[i].judged * std::abs(scratch[i] - points[i].target));
        return decibelsPerLogPower * worst;
    }

private:
    struct Point
    {
        double w = 0.0;
        double weight = 1.0;
        double judged = 1.0; // the share of its error that counts towards the worst
        double target = 0.0;
        std::array<double, 2> cosines{};
    };

    NumeratorForm form;
    int unknowns;
    PrototypeParameters parameters;
    static constexpr std::size_t noPoint = ~std::size_t{0};

    std::vector<Point> points;
    std::size_t centre = noPoint; // the natural frequency's point
    double floor = 0.0;
};

// The logarithms of table values, kept inside a range where the designs stay representable.
Values logsOf(const Values& t)
{
    Values u{};
    for (std::size_t k = 0; k < t.size(); ++k)
        u[k] = std::log(t[k]);
    return u;
}

Values valuesOf(const Values& u)
{
    Values t{};
    for (std::size_t k = 0; k < u.size(); ++k)
        t[k] = std::exp(u[k]);
    return t;
}

using ResidualsOf = std::function<bool(const Values& u, std::vector<double>& r)>;

// Corrections far from the plain design can fit a node as well as a near one (the real poles of a heavily damped
// prototype move along a family of near-equal designs) but blend badly with their neighbours: a pull towards the
// plain design's values, in logarithms, keeps the fit in the near family and flat directions finite.
constexpr double plainPull = 0.05;

// The pull on each table of a form: the shape values of the forms other than the full one are values, not factors,
// and the plain design's (no s term at all for a notch or a low-pass) is no guide for them, so they get only a weak
// pull that keeps flat directions finite.
Values pullsFor(NumeratorForm form)
{
    const bool shapeIsValue = correctionLayoutFor(form).tableCount == 3 && form != NumeratorForm::full;
    return {plainPull, shapeIsValue ? 1e-3 : plainPull, plainPull};
}

// The sum of squared residuals at u (left in r) and of the pulls towards the plain values; 1e300 where the design
// is not finite.
template <std::size_t N>
double pulledCost(int n, const std::function<bool(const std::array<double, N>&, std::vector<double>&)>& residualsOf,
                  const std::array<double, N>& u, const std::array<double, N>& plain, const std::array<double, N>& pull,
                  std::vector<double>& r)
{
    r.clear();
    if (!residualsOf(u, r))
        return 1e300;
    double sum = 0.0;
    for (const double v : r)
        sum += v * v;
    for (int k = 0; k < n; ++k)
        sum += pull[k] * pull[k] * (u[k] - plain[k]) * (u[k] - plain[k]);
    return sum;
}

// Levenberg-Marquardt over the n logarithmic table values, pulled towards the plain values.
template <std::size_t N>
std::array<double, N>
levenbergMarquardt(int n, const std::function<bool(const std::array<double, N>&, std::vector<double>&)>& residualsOf,
                   const std::array<double, N>& start, const std::array<double, N>& plain,
                   const std::array<double, N>& pull, int maxIterations)
{
    using Vector = std::array<double, N>;
    constexpr double lowest = -14.0;
    constexpr double highest = 9.0;
    const auto costOf = [&](const Vector& u, std::vector<double>& r)
    { return pulledCost(n, residualsOf, u, plain, pull, r); };

    std::vector<double> r;
    std::vector<double> shifted;
    std::vector<double> candidateResiduals;
    Vector u = start;
    double cost = costOf(u, r);
    double mu = 1e-3;
    for (int iteration = 0; iteration < maxIterations && cost < 1e300; ++iteration)
    {
        constexpr double h = 1e-7;
        Eigen::MatrixXd jacobian(static_cast<Eigen::Index>(r.size()), n);
        for (int k = 0; k < n; ++k)
        {
            Vector probe = u;
            probe[k] += h;
            if (costOf(probe, shifted) >= 1e300 || shifted.size() != r.size())
                shifted = r;
            for (std::size_t i = 0; i < r.size(); ++i)
                jacobian(static_cast<Eigen::Index>(i), k) = (shifted[i] - r[i]) / h;
        }
        const Eigen::Map<const Eigen::VectorXd> residual(r.data(), static_cast<Eigen::Index>(r.size()));
        Eigen::MatrixXd normal = jacobian.transpose() * jacobian;
        Eigen::VectorXd gradient = jacobian.transpose() * residual;
        for (int k = 0; k < n; ++k)
        {
            normal(k, k) += pull[k] * pull[k];
            gradient(k) += pull[k] * pull[k] * (u[k] - plain[k]);
        }

        bool improved = false;
        while (!improved && mu < 1e12)
        {
            Eigen::MatrixXd damped = normal;
            for (int k = 0; k < n; ++k)
                damped(k, k) += mu * (normal(k, k) + 1e-12);
            const Eigen::VectorXd step = damped.ldlt().solve(-gradient);

            Vector candidate = u;
            for (int k = 0; k < n; ++k)
                candidate[k] = std::clamp(candidate[k] + std::clamp(step(k), -2.0, 2.0), lowest, highest);
            const double candidateCost = costOf(candidate, candidateResiduals);
            if (candidateCost < cost)
            {
                const bool converged = cost - candidateCost < 1e-10 * (1.0 + cost);
                u = candidate;
                cost = candidateCost;
                std::swap(r, candidateResiduals);
                mu = std::max(mu / 3.0, 1e-12);
                improved = true;
                if (converged)
                    return u;
            }
            else
            {
                mu *= 4.0;
            }
        }
        if (!improved)
            break;
    }
    return u;
}

// Where each node lies on its form's axes.
class Grid
{
public:
    explicit Grid(NumeratorForm gridForm) : form(gridForm), layout(correctionLayoutFor(gridForm))
    {
        std::size_t stride = 1;
        for (int level = layout.dimensions - 1; level >= 0; --level)
        {
            strides[level] = stride;
            stride *= layout.axes[level].size();
        }
    }

    [[nodiscard]] std::size_t size() const { return layout.valueCount(); }
    [[nodiscard]] int dimensions() const { return layout.dimensions; }
    [[nodiscard]] int tableCount() const { return layout.tableCount; }
    [[nodiscard]] std::size_t stride(int level) const { return strides[level]; }
    [[nodiscard]] std::size_t countAlong(int level) const { return layout.axes[level].size(); }
    [[nodiscard]] std::size_t indexAlong(std::size_t node, int level) const
    {
        return node / strides[level] % layout.axes[level].size();
    }
    [[nodiscard]] double axisEntry(int level, std::size_t i) const { return layout.axes[level][i]; }

    [[nodiscard]] std::array<double, 4> coordinatesOf(std::size_t node) const
    {
        std::array<double, 4> x{};
        for (int level = 0; level < layout.dimensions; ++level)
            x[level] = layout.axes[level][indexAlong(node, level)];
        return x;
    }

    NumeratorForm form;

private:
    const CorrectionLayout& layout;
    std::array<std::size_t, 4> strides{};
};

struct NodeStart
{
    Values u{};
    Values plain{};            // logarithms of the identity's values
    double plainWorstDb = 1e9; // the better of the identity and the pre-warp, at the node
};

// Where the forms are fitted differently.
struct FitPlan
{
    double levelFrom = 2.0;     // from this frequency coordinate up, lean the sweeps' fit towards each worst error
    bool edgeFromPlain = false; // fit the first two rows together also from the plain design
};

FitPlan planFor(NumeratorForm form)
{
    switch (form)
    {
    case NumeratorForm::linear:
        return {0.7, false};
    case NumeratorForm::constant:
        // From 0.44 of the Nyquist frequency: lower, the worst errors near the top of the band that it evens out
        // were bought with passband error of the treble low-passes.
        return {0.78, true};
    case NumeratorForm::linearAndConstant:
    case NumeratorForm::squareAndLinear:
        return {0.7, true};
    default:
        return {};
    }
}

// Low in the band the plain design is close, and a natural-frequency or damping factor far from 1 there belongs to
// the family of near-equal designs of a heavily damped prototype (one real pole moved far up): it fits its node
// but blends into nonsense with its neighbours and below the axis, so no node low in the band takes one.
constexpr double nearFamilyTop = 0.7; // frequency coordinate, about a quarter of the Nyquist frequency
const double nearFamilySpread = std::log(4.0);

bool inNearFamily(const Grid& grid, std::size_t node, const Values& u)
{
    if (grid.coordinatesOf(node)[0] >= nearFamilyTop)
        return true;
    const int damping = grid.tableCount() - 1;
    return std::abs(u[0]) <= nearFamilySpread && std::abs(u[damping]) <= nearFamilySpread;
}

// Fits a node by itself from the identity, the pre-warp and a spread of shapes; the identity and the pre-warp are
// candidates themselves, so no node ends worse than both.
NodeStart fitAlone(const Grid& grid, std::size_t node, const Values* below)
{
    const Target target(grid.form, grid.coordinatesOf(node));
    const int n = grid.tableCount();
    std::vector<double> scratch;

    std::vector<Values> starts;
    NodeStart best;
    for (const bool prewarped : {false, true})
        if (const auto t = target.plainValues(prewarped))
        {
            best.plainWorstDb = std::min(best.plainWorstDb, target.worstDb(*t, scratch));
            // Low in the band the pre-warp hardly differs from the identity: one fit from there is enough.
            if (starts.empty() || std::abs((*t)[0] / starts[0][0] - 1.0) > 1e-3)
                starts.push_back(*t);
        }

    const bool shapeIsValue = n == 3 && grid.form != NumeratorForm::full;
    if (shapeIsValue)
        for (const double guess : {0.3, 1.0, 3.0, 10.0})
            starts.push_back({starts[0][0], guess, 1.0});
    if (below != nullptr)
        starts.push_back(valuesOf(*below));

    std::vector<double> emphasis;
    const ResidualsOf residualsOf = [&](const Values& u, std::vector<double>& r)
    {
        std::vector<double> local;
        return target.appendResiduals(valuesOf(u), 1.0, r, local, emphasis.empty() ? nullptr : &emphasis);
    };
    // The best at the node, less a charge for its distance from the plain design (see plainPull), and never one
    // worse than the identity and the pre-warp.
    struct Candidate
    {
        Values u{};
        double worst = 0.0;
    };
    std::vector<Candidate> candidates;
    const Values plain = logsOf(starts[0]);
    const Values pulls = pullsFor(grid.form);
    best.plain = plain;
    best.u = plain;
    for (const auto& t : starts)
    {
        const Values from = logsOf(t);
        emphasis.clear();
        const Values fitted = levenbergMarquardt(n, residualsOf, from, plain, pulls, 60);
        emphasis = target.emphasisFor(valuesOf(fitted));
        const Values levelled = levenbergMarquardt(n, residualsOf, fitted, plain, pulls, 30);
        for (const auto& u : {from, fitted, levelled})
            candidates.push_back({u, target.worstDb(valuesOf(u), scratch)});
    }
    // Charged for its distance from the row below, where there is one, so that rows stay in one family.
    const Values& reference = below != nullptr ? *below : plain;
    double bestScore = 1e300;
    for (const auto& c : candidates)
    {
        double distance = 0.0;
        for (int k = 0; k < n; ++k)
            distance += pulls[k] / plainPull * (c.u[k] - reference[k]) * (c.u[k] - reference[k]);
        const double score = c.worst + (below != nullptr ? 2.0 : 0.1) * std::sqrt(distance);
        if (score < bestScore && c.worst <= best.plainWorstDb + 1e-9 && inNearFamily(grid, node, c.u))
        {
            bestScore = score;
            best.u = c.u;
        }
    }
    return best;
}

// What a design between nodes reads: along one axis, the two nodes' values blended; below the frequency axis, the
// line through the first two rows, and where that line falls to zero or below, the first row (as the lookup does).
struct Reading
{
    std::array<double, 4> x{};
    double own = 0.0;         // weight of this node's value
    double otherWeight = 0.0; // weight of the other node's value
    std::size_t other = 0;
    bool belowAxis = false;
    bool ownIsFirstRow = false;
};

// Where between a node and its neighbour along a level the sweeps read, as the neighbour's share. A notch's
// corrections high in the band grow much faster than linearly along the frequency axis, so the half-way design
// alone does not show how the blend bends there.
std::vector<double> sharesAlong(const Grid& grid, int level)
{
    if (grid.form == NumeratorForm::squareAndConstant && level == 0)
        return {0.25, 0.5, 0.75};
    return {0.5};
}

// How far, in logarithms, leaning towards the worst errors may move a node's natural-frequency and damping factors:
// further, heavily damped prototypes changed family between neighbours, and designs a third of the way across such
// a cell erred by up to 2 dB.
constexpr double levelReach = 0.2;

// Refits a node for the designs that read it: at the node and between it and each neighbour (see sharesAlong), with
// the neighbours as the previous sweep left them, and for the first two frequency rows the extrapolated designs below
// the axis.
// The result is kept only while the node itself stays no worse than the identity and the pre-warp.
Values fitForReadings(const Grid& grid, std::size_t node, const std::vector<Values>& current, const NodeStart& start)
{
    const int n = grid.tableCount();
    const auto x = grid.coordinatesOf(node);
    std::vector<Reading> readings;
    readings.push_back({x, 1.0, 0.0, node, false, false});
    for (int level = 0; level < grid.dimensions(); ++level)
    {
        const std::size_t i = grid.indexAlong(node, level);
        for (const int side : {-1, 1})
        {
            if ((side < 0 && i == 0) || (side > 0 && i + 1 == grid.countAlong(level)))
                continue;
            const std::size_t j = side < 0 ? i - 1 : i + 1;
            for (const double share : sharesAlong(grid, level))
            {
                Reading reading{x, 1.0 - share, share,
                                side < 0 ? node - grid.stride(level) : node + grid.stride(level)};
                reading.x[level] =
                    grid.axisEntry(level, i) + share * (grid.axisEntry(level, j) - grid.axisEntry(level, i));
                readings.push_back(reading);
            }
        }
    }
    const std::size_t row = grid.indexAlong(node, 0);
    if (row < 2)
    {
        // Low corners at high sample rates: 20 Hz lies at -0.11 at 44.1 kHz and at -0.33 at 192 kHz.
        const double step = grid.axisEntry(0, 1) - grid.axisEntry(0, 0);
        for (const double below : {0.12, 0.33})
        {
            const double steps = below / step;
            Reading reading;
            reading.x = x;
            reading.x[0] = grid.axisEntry(0, 0) - below;
            reading.belowAxis = true;
            reading.ownIsFirstRow = row == 0;
            // value = (1 + k) first - k second
            reading.own = row == 0 ? 1.0 + steps : -steps;
            reading.otherWeight = row == 0 ? -steps : 1.0 + steps;
            reading.other = row == 0 ? node + grid.stride(0) : node - grid.stride(0);
            readings.push_back(reading);
        }
    }

    std::vector<Target> targets;
    targets.reserve(readings.size());
    for (const auto& reading : readings)
        targets.emplace_back(grid.form, reading.x);

    const auto valuesAt = [&](const Reading& reading, const Values& own)
    {
        const Values other = valuesOf(current[reading.other]);
        Values t{1.0, 1.0, 1.0};
        for (int k = 0; k < n; ++k)
        {
            t[k] = reading.own * own[k] + reading.otherWeight * other[k];
            if (reading.belowAxis && !(t[k] > 0.0))
                t[k] = reading.ownIsFirstRow ? own[k] : other[k];
        }
        return t;
    };
    const ResidualsOf residualsOf = [&](const Values& u, std::vector<double>& r)
    {
        const Values own = valuesOf(u);
        std::vector<double> scratch;
        for (std::size_t k = 0; k < readings.size(); ++k)
            if (!targets[k].appendResiduals(valuesAt(readings[k], own), 1.0, r, scratch))
                return false;
        return true;
    };

    // From where the node stands and, when that is far from it, from the plain design, which may lie in a better
    // basin for the blend.
    std::vector<double> r;
    std::vector<double> scratch;
    const double currentWorst = targets[0].worstDb(valuesOf(current[node]), scratch);
    Values best = current[node];
    double bestCost = 1e300;
    double distance = 0.0;
    for (int k = 0; k < n; ++k)
        distance += (current[node][k] - start.plain[k]) * (current[node][k] - start.plain[k]);
    std::vector<Values> froms{current[node]};
    if (distance > 0.1)
        froms.push_back(start.plain);
    for (const auto& from : froms)
    {
        const Values refitted = levenbergMarquardt(n, residualsOf, from, start.plain, pullsFor(grid.form), 20);
        if (!inNearFamily(grid, node, refitted) ||
            targets[0].worstDb(valuesOf(refitted), scratch) > std::max(start.plainWorstDb, currentWorst))
            continue;
        r.clear();
        if (!residualsOf(refitted, r))
            continue;
        double cost = 0.0;
        for (const double v : r)
            cost += v * v;
        if (cost < bestCost)
        {
            bestCost = cost;
            best = refitted;
        }
    }
    if (x[0] >= planFor(grid.form).levelFrom)
    {
        // Each reading is judged by its worst error: refit once more with every reading's largest errors weighted
        // up, and keep that when the readings' worst errors add up to less. Below the near family this raised the
        // low corners' errors.
        const auto summedWorst = [&](const Values& u)
        {
            double sum = 0.0;
            for (std::size_t k = 0; k < readings.size(); ++k)
                sum += targets[k].worstDb(valuesAt(readings[k], valuesOf(u)), scratch);
            return sum;
        };
        std::vector<std::vector<double>> emphases;
        for (std::size_t k = 0; k < readings.size(); ++k)
            emphases.push_back(targets[k].emphasisFor(valuesAt(readings[k], valuesOf(best))));
        const ResidualsOf emphasised = [&](const Values& u, std::vector<double>& out)
        {
            const Values own = valuesOf(u);
            std::vector<double> local;
            for (std::size_t k = 0; k < readings.size(); ++k)
                if (!targets[k].appendResiduals(valuesAt(readings[k], own), 1.0, out, local, &emphases[k]))
                    return false;
            return true;
        };
        const Values levelled = levenbergMarquardt(n, emphasised, best, start.plain, pullsFor(grid.form), 20);
        const bool sameFamily =
            std::abs(levelled[0] - best[0]) <= levelReach && std::abs(levelled[n - 1] - best[n - 1]) <= levelReach;
        if (sameFamily && inNearFamily(grid, node, levelled) &&
            targets[0].worstDb(valuesOf(levelled), scratch) <= std::max(start.plainWorstDb, currentWorst) &&
            summedWorst(levelled) < summedWorst(best))
            best = levelled;
    }
    return best;
}

// The first two frequency rows alone decide every design below the axis, so they are fitted together along each
// line of the other coordinates: for the designs at both rows, half-way between them and to the third row, and at
// the extrapolated coordinates below the axis. Each row stays within edgeSlackDb of its identity and pre-warp.
// A compromise: the line through two rows cannot follow values that grow exponentially below the axis (the
// band-pass shape, as the root of the Nyquist magnitude), and corners of 20 Hz at 192 kHz lie at -0.33. The two rows
// may give up this much at their own coordinates for the designs below them.
constexpr double edgeSlackDb = 0.2;

void fitLowEdge(const Grid& grid, std::size_t first, std::vector<Values>& solutions,
                const std::vector<NodeStart>& starts)
{
    using Joint = std::array<double, 2 * maxUnknowns>;
    const int n = grid.tableCount();
    const std::size_t second = first + grid.stride(0);
    const std::size_t third = second + grid.stride(0);
    const double step = grid.axisEntry(0, 1) - grid.axisEntry(0, 0);

    struct EdgeReading
    {
        double x = 0.0;
        double firstWeight = 0.0;
        double secondWeight = 0.0;
        double thirdWeight = 0.0;
        bool belowAxis = false;
    };
    const std::vector<EdgeReading> readings{
        {grid.axisEntry(0, 0), 1.0, 0.0, 0.0, false},
        {grid.axisEntry(0, 1), 0.0, 1.0, 0.0, false},
        {grid.axisEntry(0, 0) + 0.5 * step, 0.5, 0.5, 0.0, false},
        {grid.axisEntry(0, 1) + 0.5 * step, 0.0, 0.5, 0.5, false},
        {-0.12, 1.0 + 0.12 / step, -0.12 / step, 0.0, true},
        {-0.33, 1.0 + 0.33 / step, -0.33 / step, 0.0, true},
    };
    std::vector<Target> targets;
    for (const auto& reading : readings)
    {
        auto x = grid.coordinatesOf(first);
        x[0] = reading.x;
        targets.emplace_back(grid.form, x);
    }

    const Values thirdValues = valuesOf(solutions[third]);
    const std::function<bool(const Joint&, std::vector<double>&)> residualsOf =
        [&](const Joint& u, std::vector<double>& r)
    {
        Values a{1.0, 1.0, 1.0};
        Values b{1.0, 1.0, 1.0};
        for (int k = 0; k < n; ++k)
        {
            a[k] = std::exp(u[k]);
            b[k] = std::exp(u[maxUnknowns + k]);
        }
        std::vector<double> scratch;
        for (std::size_t i = 0; i < readings.size(); ++i)
        {
            const auto& reading = readings[i];
            Values t{1.0, 1.0, 1.0};
            for (int k = 0; k < n; ++k)
            {
                t[k] = reading.firstWeight * a[k] + reading.secondWeight * b[k] + reading.thirdWeight * thirdValues[k];
                if (reading.belowAxis && !(t[k] > 0.0))
                    t[k] = a[k];
            }
            // Below the axis the line is all the lookup has; those designs count most.
            if (!targets[i].appendResiduals(t, reading.belowAxis ? 3.0 : 1.0, r, scratch))
                return false;
        }
        return true;
    };

    Joint from{};
    Joint plain{};
    Joint pull{};
    const Values pulls = pullsFor(grid.form);
    for (int k = 0; k < maxUnknowns; ++k)
    {
        from[k] = solutions[first][k];
        from[maxUnknowns + k] = solutions[second][k];
        plain[k] = starts[first].plain[k];
        plain[maxUnknowns + k] = starts[second].plain[k];
        pull[k] = pull[maxUnknowns + k] = pulls[k];
    }
    // Unused slots of a form with two tables stay where they are.
    std::array<int, 2 * maxUnknowns> order{};
    const int count = 2 * n;
    for (int k = 0; k < n; ++k)
    {
        order[k] = k;
        order[n + k] = maxUnknowns + k;
    }
    const std::function<bool(const Joint&, std::vector<double>&)> packed = [&](const Joint& v, std::vector<double>& r)
    {
        Joint u = from;
        for (int k = 0; k < count; ++k)
            u[order[k]] = v[k];
        return residualsOf(u, r);
    };
    Joint start{};
    Joint plainPacked{};
    Joint pullPacked{};
    for (int k = 0; k < count; ++k)
    {
        start[k] = from[order[k]];
        plainPacked[k] = plain[order[k]];
        pullPacked[k] = pull[order[k]];
    }
    Joint fittedPacked = levenbergMarquardt(count, packed, start, plainPacked, pullPacked, 40);
    // Where the fit is stepped back towards when the whole of it would leave a row too much worse.
    Joint origin = from;
    if (planFor(grid.form).edgeFromPlain)
    {
        // The rows' own fits can lie in a family whose line runs off below the axis, where the LM cannot leave it;
        // the plain rows may lie in a better basin, and then the fit steps back towards them.
        std::vector<double> r;
        const auto costOf = [&](const Joint& v) { return pulledCost(count, packed, v, plainPacked, pullPacked, r); };
        const Joint fromPlain = levenbergMarquardt(count, packed, plainPacked, plainPacked, pullPacked, 40);
        if (costOf(fromPlain) < costOf(fittedPacked))
        {
            fittedPacked = fromPlain;
            for (int k = 0; k < count; ++k)
                origin[order[k]] = plainPacked[k];
        }
    }
    Joint fitted = from;
    for (int k = 0; k < count; ++k)
        fitted[order[k]] = fittedPacked[k];

    // Where the whole step would leave a row worse than its plain design, as much of it as keeps both rows so.
    std::vector<double> scratch;
    const auto noWorse = [&](const Target& target, const Values& u, const NodeStart& node, const Values& before)
    {
        return target.worstDb(valuesOf(u), scratch) <=
               std::max(node.plainWorstDb, target.worstDb(valuesOf(before), scratch)) + edgeSlackDb;
    };
    for (const double share : {1.0, 0.8, 0.6, 0.4, 0.2})
    {
        Values a{};
        Values b{};
        for (int k = 0; k < maxUnknowns; ++k)
        {
            a[k] = origin[k] + share * (fitted[k] - origin[k]);
            b[k] = origin[maxUnknowns + k] + share * (fitted[maxUnknowns + k] - origin[maxUnknowns + k]);
        }
        if (inNearFamily(grid, first, a) && inNearFamily(grid, second, b) &&
            noWorse(targets[0], a, starts[first], solutions[first]) &&
            noWorse(targets[1], b, starts[second], solutions[second]))
        {
            solutions[first] = a;
            solutions[second] = b;
            return;
        }
    }
}

// Nodes are shared out by index, and every sweep reads only the previous one, so the result does not depend on
// the threads.
template <typename Work>
void forEachNode(std::size_t count, const Work& work)
{
    std::vector<std::thread> workers;
    for (int worker = 0; worker < threadCount; ++worker)
        workers.emplace_back(
            [&, worker]
            {
                for (std::size_t node = static_cast<std::size_t>(worker); node < count; node += threadCount)
                    work(node);
            });
    for (auto& worker : workers)
        worker.join();
}

// A design between the nodes of one plane of the full form: the node's share of it and the other corners'.
struct BlendReading
{
    std::array<double, 4> x{};
    double own = 0.0;
    std::vector<std::pair<std::size_t, double>> others; // node, share
};

// Bells as the designers build them have the same gain at DC and at high frequencies: they all sit on the full form's
// 0 dB plane, between its nodes in frequency, shape and damping at once. Their readings are the centres of every
// edge, face and cell around the node in those three axes.
std::vector<BlendReading> bellPlaneReadings(const Grid& grid, std::size_t node)
{
    const auto x = grid.coordinatesOf(node);
    std::vector<BlendReading> readings;
    constexpr std::array<int, 3> levels{0, 2, 3};
    for (int step = 0; step < 27; ++step)
    {
        const std::array<int, 3> offset{step / 9 - 1, step / 3 % 3 - 1, step % 3 - 1};
        if (offset == std::array<int, 3>{0, 0, 0})
            continue;
        bool inside = true;
        BlendReading reading{x, 1.0, {}};
        std::vector<std::pair<std::size_t, double>> corners{{node, 1.0}};
        for (int k = 0; k < 3; ++k)
        {
            if (offset[k] == 0)
                continue;
            const int level = levels[k];
            const auto i = static_cast<std::ptrdiff_t>(grid.indexAlong(node, level));
            const std::ptrdiff_t j = i + offset[k];
            if (j < 0 || j >= static_cast<std::ptrdiff_t>(grid.countAlong(level)))
            {
                inside = false;
                break;
            }
            reading.x[level] = 0.5 * (grid.axisEntry(level, static_cast<std::size_t>(i)) +
                                      grid.axisEntry(level, static_cast<std::size_t>(j)));
            std::vector<std::pair<std::size_t, double>> split;
            for (const auto& [corner, share] : corners)
            {
                split.emplace_back(corner, 0.5 * share);
                split.emplace_back(offset[k] < 0 ? corner - grid.stride(level) : corner + grid.stride(level),
                                   0.5 * share);
            }
            corners = std::move(split);
        }
        if (!inside)
            continue;
        reading.own = corners.front().second;
        reading.others.assign(corners.begin() + 1, corners.end());
        readings.push_back(std::move(reading));
    }
    return readings;
}

// A bell is judged first by its gain at the centre, and a blend of rows whose natural-frequency factors grow faster
// than linearly misses it most: between the nodes the centre counts this many times more than at the node, and the
// rest of the response this many times, enough to keep the flanks of narrow treble bells near where they were.
constexpr double bellCentreWeight = 100.0;
constexpr double bellBlendWeight = 3.0;
// Below this frequency coordinate (0.03 of the Nyquist frequency) the natural-frequency factors are all but 1 and
// blend without missing a centre, so the plane is refitted from here up.
constexpr double bellPlaneFrom = 0.4;

// Refits a node of the 0 dB plane for its own design and the centres of the designs between it and its neighbours
// on the plane, the neighbours as they stand; kept only while the node itself stays no worse than it was, or than
// the identity and the pre-warp.
Values fitForBellPlane(const Grid& grid, std::size_t node, const std::vector<Values>& current, const NodeStart& start)
{
    const int n = grid.tableCount();
    std::vector<BlendReading> readings{{grid.coordinatesOf(node), 1.0, {}}};
    for (auto& reading : bellPlaneReadings(grid, node))
        readings.push_back(std::move(reading));

    std::vector<Target> targets;
    targets.reserve(readings.size());
    for (const auto& reading : readings)
    {
        targets.emplace_back(grid.form, reading.x);
        if (targets.size() > 1)
            targets.back().reweight(bellCentreWeight, bellBlendWeight);
    }
    std::vector<Values> fixed(readings.size());
    for (std::size_t k = 0; k < readings.size(); ++k)
    {
        fixed[k] = {0.0, 0.0, 0.0};
        for (const auto& [other, share] : readings[k].others)
        {
            const Values v = valuesOf(current[other]);
            for (int t = 0; t < n; ++t)
                fixed[k][t] += share * v[t];
        }
    }
    const auto blended = [&](std::size_t k, const Values& own)
    {
        Values t{1.0, 1.0, 1.0};
        for (int i = 0; i < n; ++i)
            t[i] = readings[k].own * own[i] + fixed[k][i];
        return t;
    };
    const ResidualsOf residualsOf = [&](const Values& u, std::vector<double>& r)
    {
        const Values own = valuesOf(u);
        std::vector<double> scratch;
        for (std::size_t k = 0; k < readings.size(); ++k)
        {
            const Values t = blended(k, own);
            if (!targets[k].appendResiduals(t, 1.0, r, scratch))
                return false;
        }
        return true;
    };

    std::vector<double> scratch;
    const double currentWorst = targets[0].worstDb(valuesOf(current[node]), scratch);
    const Values refitted = levenbergMarquardt(n, residualsOf, current[node], start.plain, pullsFor(grid.form), 20);
    if (!inNearFamily(grid, node, refitted) ||
        targets[0].worstDb(valuesOf(refitted), scratch) > std::max(start.plainWorstDb, currentWorst))
        return current[node];
    return refitted;
}

// Passes over the full form's 0 dB plane. Nodes that share a cell would each mend the whole of its error at once,
// so they take turns: eight groups by the parity of their indices, no two nodes of a group in one cell, each group
// fitted to the values the groups before it left (the same on every run, whatever the threads).
void fitBellPlane(const Grid& grid, std::vector<Values>& solutions, const std::vector<NodeStart>& starts)
{
    const std::size_t zeroGain = grid.countAlong(1) / 2;
    std::array<std::vector<std::size_t>, 8> groups;
    for (std::size_t node = 0; node < grid.size(); ++node)
        if (grid.indexAlong(node, 1) == zeroGain && grid.coordinatesOf(node)[0] >= bellPlaneFrom)
            groups[grid.indexAlong(node, 0) % 2 * 4 + grid.indexAlong(node, 2) % 2 * 2 + grid.indexAlong(node, 3) % 2]
                .push_back(node);
    for (int pass = 0; pass < bellPlanePasses; ++pass)
        for (const auto& group : groups)
        {
            std::vector<Values> next(group.size());
            forEachNode(group.size(),
                        [&](std::size_t k) { next[k] = fitForBellPlane(grid, group[k], solutions, starts[group[k]]); });
            for (std::size_t k = 0; k < group.size(); ++k)
                solutions[group[k]] = next[k];
        }
}

// A numerator equal to the denominator of the full form lies at 0 dB on the diagonal shape = damping, and is flat
// only when the corrected shape and damping stay equal: T1 = T2 there, also between the nodes. With the tables
// interpolated linearly, that asks T1 = T2 on the diagonal nodes and T1 - T2 of opposite sign and equal size on
// the two nodes that mirror each other just off the diagonal. The fitted values are moved the least to meet that.
void makeFlatExact(std::vector<Values>& solutions)
{
    const auto& layout = correctionLayoutFor(NumeratorForm::full);
    const auto gains = layout.axes[1].size();
    const auto shapes = layout.axes[2].size();
    const auto dampings = layout.axes[3].size();
    const std::size_t zeroGain = gains / 2;
    for (std::size_t f = 0; f < layout.axes[0].size(); ++f)
    {
        const auto at = [&](std::size_t s, std::size_t d) -> Values&
        { return solutions[((f * gains + zeroGain) * shapes + s) * dampings + d]; };
        for (std::size_t i = 0; i < shapes; ++i)
        {
            auto& diagonal = at(i, i);
            diagonal[1] = diagonal[2] = std::log(0.5 * (std::exp(diagonal[1]) + std::exp(diagonal[2])));
        }
        for (std::size_t i = 0; i + 1 < shapes; ++i)
        {
            auto& above = at(i, i + 1);
            auto& below = at(i + 1, i);
            const double excess =
                0.5 * ((std::exp(above[1]) - std::exp(above[2])) + (std::exp(below[1]) - std::exp(below[2])));
            for (auto* node : {&above, &below})
            {
                (*node)[1] = std::log(std::exp((*node)[1]) - 0.5 * excess);
                (*node)[2] = std::log(std::exp((*node)[2]) + 0.5 * excess);
            }
        }
    }
}

std::vector<Values> fitForm(NumeratorForm form)
{
    const Grid grid(form);
    // Each line up the frequency axis in order, every node also tried from the one below it.
    std::vector<NodeStart> starts(grid.size());
    const std::size_t lines = grid.stride(0);
    forEachNode(lines,
                [&](std::size_t line)
                {
                    for (std::size_t f = 0; f < grid.countAlong(0); ++f)
                    {
                        const std::size_t node = line + f * lines;
                        starts[node] = fitAlone(grid, node, f == 0 ? nullptr : &starts[node - lines].u);
                    }
                });
    std::vector<Values> solutions(grid.size());
    for (std::size_t node = 0; node < grid.size(); ++node)
        solutions[node] = starts[node].u;

    for (int sweep = 0; sweep < sweepCount; ++sweep)
    {
        std::vector<Values> next(grid.size());
        forEachNode(grid.size(),
                    [&](std::size_t node) { next[node] = fitForReadings(grid, node, solutions, starts[node]); });
        solutions = std::move(next);
    }

    forEachNode(lines, [&](std::size_t line) { fitLowEdge(grid, line, solutions, starts); });

    if (form == NumeratorForm::full)
    {
        fitBellPlane(grid, solutions, starts);
        makeFlatExact(solutions);
    }
    return solutions;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        (void)std::fprintf(stderr, "usage: %s OUTPUT.h\n", argv[0]);
        return 2;
    }

    std::string text = "// Generated by the correction-grid fitter; do not edit.\n#pragma once\n\n"
                       "#include \"dsp/design/CorrectionGrids.h\"\n\nnamespace correctionGridData\n{\n";
    char number[64];
    for (const auto& [form, name] : forms)
    {
        const auto& layout = correctionLayoutFor(form);
        const auto solutions = fitForm(form);
        for (int table = 0; table < layout.tableCount; ++table)
        {
            text += "inline constexpr double " + std::string(name) + std::to_string(table) + "[] = {\n";
            for (std::size_t i = 0; i < solutions.size(); ++i)
            {
                const double value = std::exp(solutions[i][table]);
                if (!std::isfinite(value) || !(value > 0.0))
                {
                    (void)std::fprintf(stderr, "%s table %d: value %zu is %g\n", name, table, i, value);
                    return 1;
                }
                (void)std::snprintf(number, sizeof number, "%.17g,%s", value, i % 6 == 5 ? "\n" : " ");
                text += number;
            }
            text += "};\n";
        }
    }
    text += "\ninline constexpr std::array<CorrectionGrid, 8> grids {{\n    {},\n";
    for (const auto& [form, name] : forms)
    {
        const int tables = correctionLayoutFor(form).tableCount;
        text += "    {{" + std::string(name) + "0, " + name + "1, " +
                (tables > 2 ? name + std::string("2") : "nullptr") + "}},\n";
    }
    text += "}};\n\n} // namespace correctionGridData\n";

    std::FILE* file = std::fopen(argv[1], "w");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0)
    {
        (void)std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
