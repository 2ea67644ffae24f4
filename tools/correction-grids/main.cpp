// Fits the correction tables of the matched filter design and writes them as a C++ header of constants.
//
// Per node, at a sample rate of 1, the analogue prototype at the node's coordinates is the target. The unknowns
// are the logarithms of the form's table values; the residual is the difference in ln |H|^2 between the corrected
// digital design and the prototype over a spread of frequencies up to 0.9 pi. Levenberg-Marquardt walks up the
// frequency axis from the previous node's solution, with a penalty that keeps neighbouring nodes close: without it
// the tables get rough, and extrapolating from rough edges gives unstable treble designs.
//
//   qor_correction_grids OUTPUT.h

#include "dsp/design/BaseFilter.h"
#include "dsp/design/CorrectionModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <Eigen/Dense>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr double pi = std::numbers::pi;
constexpr int maxUnknowns = 3;
constexpr int threadCount = 3;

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

// One node's least-squares problem.
class NodeFit
{
public:
    NodeFit(NumeratorForm nodeForm, const std::array<double, 4>& coordinates)
        : form(nodeForm)
        , unknowns(correctionLayoutFor(nodeForm).tableCount)
    {
        prototype = prototypeAt(form, coordinates);

        BiquadraticFilter filter;
        for (int k = 0; k < 3; ++k)
        {
            filter.analogNumerator[k] = prototype.numerator[k];
            filter.analogDenominator[k] = prototype.denominator[k];
        }
        analysePrototype(parameters, filter, 1.0);

        const double w0 = parameters.naturalFrequency;
        const double top = 0.9 * pi;
        const double bottom = std::min(0.1 * w0, 0.003);
        for (int i = 0; i < 24; ++i)
            frequencies.push_back(bottom * std::pow(top / bottom, i / 23.0));
        for (int i = 1; i <= 24; ++i)
            frequencies.push_back(top * i / 24.0);
        for (const double ratio : {0.5, 0.71, 1.41, 2.0})
            if (w0 * ratio < top)
                frequencies.push_back(w0 * ratio);
        // A resonance is about d w0 wide: sample it across its width, or a sharp peak slips between the points.
        const double halfWidth = 0.5 * std::min(parameters.damping, 1.0);
        for (const double r : {-4.0, -2.0, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0, 4.0})
            if (w0 * std::exp(r * halfWidth) < top)
                frequencies.push_back(w0 * std::exp(r * halfWidth));

        // Notches: only the part above -20 dB is asked to match.
        floor = form == NumeratorForm::squareAndConstant ? std::log(0.01) : -1e300;
        double low = 1e300;
        double high = -1e300;
        for (const double w : frequencies)
        {
            const double t = std::max(analogueLogPower(prototype, w), floor);
            targets.push_back(t);
            low = std::min(low, t);
            high = std::max(high, t);
            cosines.push_back({std::cos(w), std::cos(2.0 * w)});
        }
        span = high - low;
    }

    [[nodiscard]] int unknownCount() const { return unknowns; }
    [[nodiscard]] double targetSpan() const { return span; }

    // Residuals of the design at logarithmic table values u; false when the design is not finite.
    bool residuals(const double* u, std::vector<double>& r) const
    {
        CorrectionFactors factors;
        for (int t = 0; t < unknowns; ++t)
            setCorrectionFactor(factors, form, t, std::exp(u[t]));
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

        r.resize(targets.size());
        for (std::size_t i = 0; i < targets.size(); ++i)
        {
            const auto [c1, c2] = cosines[i];
            const double power = (bConstant + bCos * c1 + bCos2 * c2) / (aConstant + aCos * c1 + aCos2 * c2);
            if (!(power > 0.0) || !std::isfinite(power))
                return false;
            r[i] = std::max(std::log(power), floor) - targets[i];
        }
        return true;
    }

private:
    NumeratorForm form;
    int unknowns;
    Prototype prototype;
    PrototypeParameters parameters;
    std::vector<double> frequencies;
    std::vector<double> targets;
    std::vector<std::array<double, 2>> cosines;
    double floor = 0.0;
    double span = 0.0;
};

using Values = std::array<double, maxUnknowns>;

struct FitResult
{
    Values u{};
    double cost = 0.0;
};

// Levenberg-Marquardt on the node's residuals plus lambda (u - anchor).
FitResult fitNode(const NodeFit& node, const Values& start, const Values& anchor, double lambda)
{
    const int n = node.unknownCount();
    std::vector<double> r;
    std::vector<double> shifted;

    const auto costAt = [&](const Values& u, std::vector<double>& out)
    {
        if (!node.residuals(u.data(), out))
            return 1e300;
        double sum = 0.0;
        for (const double v : out)
            sum += v * v;
        for (int k = 0; k < n; ++k)
            sum += lambda * lambda * (u[k] - anchor[k]) * (u[k] - anchor[k]);
        return sum;
    };

    Values u = start;
    double cost = costAt(u, r);
    double mu = 1e-3;
    for (int iteration = 0; iteration < 100 && cost < 1e300; ++iteration)
    {
        // Jacobian by forward differences.
        constexpr double h = 1e-7;
        Eigen::MatrixXd jacobian(static_cast<Eigen::Index>(r.size()), n);
        for (int k = 0; k < n; ++k)
        {
            Values probe = u;
            probe[k] += h;
            if (!node.residuals(probe.data(), shifted))
                shifted = r;
            for (std::size_t i = 0; i < r.size(); ++i)
                jacobian(static_cast<Eigen::Index>(i), k) = (shifted[i] - r[i]) / h;
        }
        const Eigen::Map<const Eigen::VectorXd> residual(r.data(), static_cast<Eigen::Index>(r.size()));
        Eigen::MatrixXd normal = jacobian.transpose() * jacobian;
        Eigen::VectorXd gradient = jacobian.transpose() * residual;
        for (int k = 0; k < n; ++k)
        {
            normal(k, k) += lambda * lambda;
            gradient(k) += lambda * lambda * (u[k] - anchor[k]);
        }

        bool improved = false;
        while (!improved && mu < 1e12)
        {
            Eigen::MatrixXd damped = normal;
            for (int k = 0; k < n; ++k)
                damped(k, k) += mu * (normal(k, k) + 1e-12);
            const Eigen::VectorXd step = damped.ldlt().solve(-gradient);

            Values candidate = u;
            for (int k = 0; k < n; ++k)
                candidate[k] += std::clamp(step(k), -2.0, 2.0);
            std::vector<double> candidateResiduals;
            const double candidateCost = costAt(candidate, candidateResiduals);
            if (candidateCost < cost)
            {
                const bool converged = cost - candidateCost < 1e-14 * (1.0 + cost);
                u = candidate;
                cost = candidateCost;
                r = candidateResiduals;
                mu = std::max(mu / 3.0, 1e-12);
                improved = true;
                if (converged)
                    return {u, cost};
            }
            else
            {
                mu *= 4.0;
            }
        }
        if (!improved)
            break;
    }
    return {u, cost};
}

// Low corners at high sample rates lie below the frequency axis (down to about -0.33 for 20 Hz at 192 kHz), where
// the lookup extrapolates the first two rows linearly. Values that vary exponentially there (the band-pass shape
// grows as the root of the Nyquist magnitude falls) would extrapolate badly, so the first two rows are replaced by
// the least-squares line through them and through fits at nodes below the axis.
template <typename CoordinatesOf, typename Row>
void fitLowEdge(NumeratorForm form, int n, std::size_t leaf, const CoordinatesOf& coordinatesOf, const Row& row)
{
    const auto& axis = correctionLayoutFor(form).axes[0];
    const double step = axis[1] - axis[0];
    constexpr std::array<double, 2> below{-0.12, -0.24};

    std::array<double, 4> xs{axis[0], axis[1], below[0], below[1]};
    std::array<Values, 4> logs{row(0), row(1), {}, {}};
    Values previous = row(0);
    for (std::size_t k = 0; k < below.size(); ++k)
    {
        auto x = coordinatesOf(0, leaf);
        x[0] = below[k];
        const NodeFit node(form, x);
        const double lambda = std::max(std::min(1.0, node.targetSpan()), 1e-3);
        previous = fitNode(node, previous, previous, lambda).u;
        logs[2 + k] = previous;
    }

    // The rows on the axis count twice: inside the axis they are what the lookup returns.
    constexpr std::array<double, 4> weights{3.0, 3.0, 1.0, 1.0};
    for (int t = 0; t < n; ++t)
    {
        double sw = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
        for (std::size_t k = 0; k < xs.size(); ++k)
        {
            const double y = std::exp(logs[k][t]);
            sw += weights[k];
            sx += weights[k] * xs[k];
            sy += weights[k] * y;
            sxx += weights[k] * xs[k] * xs[k];
            sxy += weights[k] * xs[k] * y;
        }
        const double slope = (sw * sxy - sx * sy) / (sw * sxx - sx * sx);
        const double intercept = (sy - slope * sx) / sw;
        const double first = intercept + slope * axis[0];
        const double second = intercept + slope * (axis[0] + step);
        if (first > 0.0 && second > 0.0)
        {
            row(0)[t] = std::log(first);
            row(1)[t] = std::log(second);
        }
    }
}

// Fits one chain group: every node that shares the coordinates between the frequency axis and the leaf axis.
// The first frequency row walks along the leaf axis from a few starting points; each leaf then walks up in frequency.
void fitGroup(NumeratorForm form, std::size_t middleIndex, std::vector<Values>& solutions)
{
    const auto& layout = correctionLayoutFor(form);
    const int dims = layout.dimensions;
    const int n = layout.tableCount;
    const auto frequencyCount = layout.axes[0].size();
    const auto leafCount = layout.axes[dims - 1].size();

    std::size_t middleCount = 1;
    for (int level = 1; level < dims - 1; ++level)
        middleCount *= layout.axes[level].size();

    const auto coordinatesOf = [&](std::size_t frequency, std::size_t leaf)
    {
        std::array<double, 4> x{};
        x[0] = layout.axes[0][frequency];
        std::size_t rest = middleIndex;
        for (int level = dims - 2; level >= 1; --level)
        {
            const auto size = layout.axes[level].size();
            x[level] = layout.axes[level][rest % size];
            rest /= size;
        }
        x[dims - 1] = layout.axes[dims - 1][leaf];
        return x;
    };
    const auto indexOf = [&](std::size_t frequency, std::size_t leaf)
    { return (frequency * middleCount + middleIndex) * leafCount + leaf; };

    // Tables of values (not factors) start from a spread of guesses; a weak pull keeps flat directions finite.
    const bool shapeIsValue = n == 3 && form != NumeratorForm::full;
    constexpr double weakPull = 1e-3;
    Values previous{};
    for (std::size_t leaf = 0; leaf < leafCount; ++leaf)
    {
        const NodeFit node(form, coordinatesOf(0, leaf));
        FitResult best;
        best.cost = 1e301;
        std::vector<Values> starts;
        if (leaf == 0)
        {
            for (const double guess :
                 shapeIsValue ? std::vector<double>{0.3, 1.0, 3.0, 10.0, 30.0} : std::vector<double>{1.0})
                starts.push_back({0.0, std::log(guess), 0.0});
        }
        else
        {
            starts.push_back(previous);
        }
        for (const auto& start : starts)
        {
            const auto result = fitNode(node, start, start, weakPull);
            if (result.cost < best.cost)
                best = result;
        }
        solutions[indexOf(0, leaf)] = best.u;
        previous = best.u;
    }

    for (std::size_t leaf = 0; leaf < leafCount; ++leaf)
    {
        for (std::size_t frequency = 1; frequency < frequencyCount; ++frequency)
        {
            const NodeFit node(form, coordinatesOf(frequency, leaf));
            const Values& before = solutions[indexOf(frequency - 1, leaf)];
            const double lambda = std::min(1.0, node.targetSpan());
            solutions[indexOf(frequency, leaf)] = fitNode(node, before, before, std::max(lambda, weakPull)).u;
        }
        fitLowEdge(form, n, leaf, coordinatesOf, [&](std::size_t f) -> Values& { return solutions[indexOf(f, leaf)]; });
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
    const auto& layout = correctionLayoutFor(form);
    std::vector<Values> solutions(layout.valueCount());

    std::size_t groups = 1;
    for (int level = 1; level < layout.dimensions - 1; ++level)
        groups *= layout.axes[level].size();

    // Groups are independent, so the result does not depend on how they are shared out.
    std::vector<std::thread> workers;
    for (int worker = 0; worker < threadCount; ++worker)
        workers.emplace_back(
            [&, worker]
            {
                for (std::size_t group = static_cast<std::size_t>(worker); group < groups; group += threadCount)
                    fitGroup(form, group, solutions);
            });
    for (auto& worker : workers)
        worker.join();

    if (form == NumeratorForm::full)
        makeFlatExact(solutions);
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
