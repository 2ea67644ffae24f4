/*
 * Computes layout positions by solving linear equations. Variables come out of a system as terms,
 * arithmetic turns them into expressions, and constrainEqual and the gap helpers store equations
 * of the form term = 0. solve() copies these into a dense matrix, factorises it and keeps the
 * results, which evaluate() reads through the term's pointer to its system. A new variable or a
 * changed equation voids the results until the next solve. Terms hold a plain pointer, so a system
 * must stay at its address and outlive them.
 */
#include "ui/layout/LayoutGuides.h"

#include <cmath>

namespace qx
{

namespace
{

// Coefficients and constants this small are rounding left-overs.
constexpr float tolerance = 1e-5f;

} // namespace

LinearTerm::LinearTerm(LinearSystem* owner, std::map<int, float> coefficientsByIndex, float constantValue)
    : system(owner)
    , coefficients(std::move(coefficientsByIndex))
    , constant(constantValue)
{
}

// Adds sign times the other term in place. A pure constant has no system, so the left term adopts
// the other's when it first meets a variable.
void LinearTerm::combine(const LinearTerm& other, float sign)
{
    if (system == nullptr)
        system = other.system;
    else if (other.system != nullptr && other.system != system)
    {
        jassertfalse; // terms of two systems
        return;
    }
    for (const auto& [index, coefficient] : other.coefficients)
        coefficients[index] += sign * coefficient;
    constant += sign * other.constant;
    normalise();
}

// Keeps two rules: a term has a system only while it has coefficients, and it holds no coefficient
// within tolerance of 0. addEquation relies on this when it counts coefficients, and a cancelled a
// - a becomes a plain constant.
void LinearTerm::normalise()
{
    if (std::abs(constant) <= tolerance)
        constant = 0.0f;
    for (auto it = coefficients.begin(); it != coefficients.end();)
        it = std::abs(it->second) <= tolerance ? coefficients.erase(it) : std::next(it);
    if (coefficients.empty())
        system = nullptr;
}

LinearTerm& LinearTerm::operator+=(const LinearTerm& other)
{
    combine(other, 1.0f);
    return *this;
}

LinearTerm& LinearTerm::operator-=(const LinearTerm& other)
{
    combine(other, -1.0f);
    return *this;
}

LinearTerm operator*(LinearTerm a, float factor)
{
    for (auto& entry : a.coefficients)
        entry.second *= factor;
    a.constant *= factor;
    a.normalise();
    return a;
}

// Compares exactly, without the tolerance.
bool operator==(const LinearTerm& a, const LinearTerm& b)
{
    return a.system == b.system && a.constant == b.constant && a.coefficients == b.coefficients;
}

float LinearTerm::evaluate() const
{
    float value = constant;
    if (system != nullptr)
        for (const auto& [index, coefficient] : coefficients)
            value += coefficient * system->valueOf(index);
    return value;
}

LinearSystem::LinearSystem(const juce::String& systemName) : name(systemName) {}

// The index is the variable's place in variableNames. Order of creation matters: with fewer
// equations than variables, solve() covers just the lowest indices.
LinearTerm LinearSystem::addVariable(const juce::String& variableName)
{
    variableNames.add(variableName);
    numValid = 0;
    return LinearTerm(this, {{variableNames.size() - 1, 1.0f}}, 0.0f);
}

void LinearSystem::addEquation(const LinearTerm& a, const LinearTerm& b)
{
    auto e = a - b;
    // Taken before the push, so size() is the index this equation is about to get. A later
    // single-variable equation takes over the record, while the earlier one stays in the system.
    if (e.getCoefficients().size() == 1)
        singleVariableEquations[e.getCoefficients().begin()->first] = static_cast<int>(equations.size());
    numValid = 0;
    equations.push_back(std::move(e));
}

// With width - 50 = 0 on record, adjusting width to 200 puts width - 200 = 0 in the same slot, so
// the number of equations stays the same.
void LinearSystem::adjustEquation(const LinearTerm& a, const LinearTerm& b)
{
    auto e = a - b;
    if (e.getCoefficients().empty())
        return;
    const int variable = e.getCoefficients().begin()->first;
    const auto recorded = singleVariableEquations.find(variable);
    if (recorded == singleVariableEquations.end())
    {
        addEquation(a, b);
        return;
    }
    auto& equation = equations[static_cast<size_t>(recorded->second)];
    // An unchanged equation keeps the solved values and costs no new solve.
    if (equation == e)
        return;
    numValid = 0;
    equation = std::move(e);
}

bool LinearSystem::solve()
{
    if (numValid == variableNames.size())
        return true;

    // Cleared first, so that after a failed solve the variables read as 0 and not as their old
    // values.
    numValid = 0;
    const int n = static_cast<int>(equations.size());
    // Row i is an equation and column j a variable. Variables from index n on get no column and
    // count as 0. With more equations than variables the surplus columns stay 0, which makes the
    // matrix singular and the solve fail.
    DenseMatrix a(n, n);
    std::vector<float> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const auto& equation = equations[static_cast<size_t>(i)];
        for (const auto& [index, coefficient] : equation.getCoefficients())
            if (index < n)
                a[i][index] = coefficient;
        // The constant changes sides: a - 1 = 0 becomes 1 × a = 1.
        r[static_cast<size_t>(i)] = -equation.getConstant();
    }

    // With no equations the empty solution is a success: every variable then evaluates as 0.
    auto values = LuDecomposition(a).solve(r);
    if (static_cast<int>(values.size()) != n)
        return false;

    solved = std::move(values);
    numValid = n;
    return true;
}

float LinearSystem::valueOf(int variableIndex) const
{
    return variableIndex >= 0 && variableIndex < numValid ? solved[static_cast<size_t>(variableIndex)] : 0.0f;
}

LinearRange::LinearRange(LinearSystem& system, const juce::String& name)
    : start(system.addVariable(name + ".start"))
    , end(system.addVariable(name + ".end"))
{
}

LinearArea::LinearArea(LinearSystem& system, const juce::String& name)
    : left(system.addVariable(name + ".left"))
    , right(system.addVariable(name + ".right"))
    , top(system.addVariable(name + ".top"))
    , bottom(system.addVariable(name + ".bottom"))
{
}

void constrainEqual(const LinearTerm& a, const LinearTerm& b)
{
    if (a.getSystem() != nullptr && b.getSystem() != nullptr && a.getSystem() != b.getSystem())
    {
        jassertfalse; // an equation cannot join two systems
        return;
    }
    if (auto* system = a.getSystem() != nullptr ? a.getSystem() : b.getSystem())
        system->addEquation(a, b);
}

LinearTerm innerGaps(const std::vector<LinearArea>& row)
{
    if (row.size() < 2)
        return {};
    const auto first = row[1].left - row[0].right;
    for (size_t k = 2; k < row.size(); ++k)
        constrainEqual(row[k].left - row[k - 1].right, first);
    return first;
}

// Two or more areas, n of them, have n + 1 gaps and get n equations: one for the trailing gap, one
// tying the inner gaps to the leading one, and n - 2 from innerGaps. The size of the gap stays
// open, so the caller can fix it through the returned term.
LinearTerm equalGaps(const LinearArea& container, const std::vector<LinearArea>& row)
{
    if (row.empty())
        return container.right - container.left;
    const auto gap = row.front().left - container.left;
    constrainEqual(container.right - row.back().right, gap);
    if (row.size() >= 2)
        constrainEqual(innerGaps(row), gap);
    return gap;
}

DenseMatrix::DenseMatrix(int numRows, int numColumns)
    : rows(numRows)
    , columns(numColumns)
    , storage(std::make_shared<std::vector<float>>(static_cast<size_t>(numRows * numColumns), 0.0f))
{
    // These pointers aim into the shared vector, which must therefore never be resized.
    for (int i = 0; i < rows; ++i)
        rowPointers.push_back(storage->data() + static_cast<size_t>(i * columns));
}

DenseMatrix DenseMatrix::copy() const
{
    DenseMatrix result(rows, columns);
    *result.storage = *storage;
    return result;
}

// Factorises a copy in place, so the caller's matrix survives. L ends up below the diagonal, its
// own diagonal of ones being implied, and U on and above it. pivot[i] names the input row that
// landed in row i.
LuDecomposition::LuDecomposition(const DenseMatrix& matrix) : lu(matrix.copy())
{
    const int n = lu.getNumRows();
    const int m = lu.getNumColumns();
    for (int i = 0; i < n; ++i)
        pivot.push_back(i);

    std::vector<float> column(static_cast<size_t>(n));
    for (int j = 0; j < m; ++j)
    {
        for (int i = 0; i < n; ++i)
            column[static_cast<size_t>(i)] = lu[i][j];

        // Subtracts what the finished columns contribute. The rows must go downwards, since row i
        // uses the already reduced column[k] of the rows above it.
        for (int i = 0; i < n; ++i)
        {
            const int kmax = std::min(i, j);
            float s = 0.0f;
            for (int k = 0; k < kmax; ++k)
                s += lu[i][k] * column[static_cast<size_t>(k)];
            column[static_cast<size_t>(i)] -= s;
            lu[i][j] = column[static_cast<size_t>(i)];
        }

        // The largest remaining entry becomes the pivot, which keeps the multipliers at 1 or less
        // in size. Whole rows are swapped, so the part of L found so far moves along.
        int p = j;
        for (int i = j + 1; i < n; ++i)
            if (std::abs(column[static_cast<size_t>(i)]) > std::abs(column[static_cast<size_t>(p)]))
                p = i;
        if (p != j && p < n)
        {
            for (int k = 0; k < m; ++k)
                std::swap(lu[p][k], lu[j][k]);
            std::swap(pivot[static_cast<size_t>(p)], pivot[static_cast<size_t>(j)]);
            pivotSign = -pivotSign;
        }

        // A zero pivot stays on the diagonal, where solve() finds it. For x + y = 1 given twice,
        // the second diagonal entry is 1 - 1 × 1 = 0.
        if (j < n && lu[j][j] != 0.0f)
            for (int i = j + 1; i < n; ++i)
                lu[i][j] /= lu[j][j];
    }
}

std::vector<float> LuDecomposition::solve(const std::vector<float>& rightHandSide) const
{
    const int n = lu.getNumRows();
    if (static_cast<int>(rightHandSide.size()) != n || lu.getNumColumns() != n)
        return {};
    for (int k = 0; k < n; ++k)
        if (lu[k][k] == 0.0f)
            return {};

    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = rightHandSide[static_cast<size_t>(pivot[static_cast<size_t>(i)])];

    // Forward substitution with L. For a + b = 10 and a - b = 2, x goes from (10, 2) to (10, -8);
    // the back substitution below then gives b = -8 / -2 = 4 and a = 10 - 4 = 6.
    for (int k = 0; k < n; ++k)
        for (int i = k + 1; i < n; ++i)
            x[static_cast<size_t>(i)] -= x[static_cast<size_t>(k)] * lu[i][k];

    for (int k = n - 1; k >= 0; --k)
    {
        x[static_cast<size_t>(k)] /= lu[k][k];
        for (int i = 0; i < k; ++i)
            x[static_cast<size_t>(i)] -= x[static_cast<size_t>(k)] * lu[i][k];
    }
    return x;
}

LayoutGuidesTest::LayoutGuidesTest() : juce::UnitTest("qx::LayoutGuides", "") {}

void LayoutGuidesTest::runTest()
{
    beginTest("LinearTerm basics");
    {
        const auto sum = LinearTerm(1.0f) + LinearTerm(2.0f);
        expect(sum.getCoefficients().empty());
        expectEquals(sum.getConstant(), 3.0f);
        expect(sum.getSystem() == nullptr);

        const auto tiny = LinearTerm(0.0f) + LinearTerm(0.000005f);
        expectEquals(tiny.getConstant(), 0.0f);
    }

    beginTest("LinearSystem variables basics");
    {
        LinearSystem system("variables");
        const auto a = system.addVariable("a");
        const auto b = system.addVariable("b");
        const auto copy = a;
        expect(a == copy);
        expect(a != b);
        expect(copy != b);

        const auto cancelled = a - copy;
        expect(cancelled.getCoefficients().empty());
        expect(cancelled.getSystem() == nullptr);

        LinearSystem other("other");
        const auto c = other.addVariable("c");
        auto mixed = a;
        mixed += c;
        expect(mixed == a);
    }

    beginTest("LinearSystem equations basics");
    {
        LinearSystem system("equations");
        const auto a = system.addVariable("a");
        const auto b = system.addVariable("b");
        constrainEqual(a + b, 10.0f);
        constrainEqual(a - b, 2.0f);
        expect(system.solve());
        expectEquals(a.evaluate(), 6.0f);
        expectEquals(b.evaluate(), 4.0f);
    }

    beginTest("LinearSystem equation adjusting");
    {
        LinearSystem system("adjusting");
        LinearRange range(system, "range");
        const auto width = system.addVariable("width");
        constrainEqual(range.start, 100.0f);
        constrainEqual(range.end - range.start, width);
        constrainEqual(width, 50.0f);
        expect(system.solve());
        expectWithinAbsoluteError(range.end.evaluate(), 150.0f, 1e-4f);

        system.adjustEquation(width, 200.0f);
        expect(system.solve());
        expectWithinAbsoluteError(range.end.evaluate(), 300.0f, 1e-4f);
    }

    beginTest("Complex gap functions");
    {
        // Four areas make 16 variables, matched by 16 equations: 12 direct ones, 3 from equalGaps
        // and 1 that sets the gap to 10.
        LinearSystem system("gaps");
        LinearArea area(system, "area");
        const std::vector<LinearArea> row{{system, "a"}, {system, "b"}, {system, "c"}};
        constrainEqual(area.left, 100.0f);
        constrainEqual(area.top, 200.0f);
        for (const auto& item : row)
        {
            constrainEqual(area.top, item.top);
            constrainEqual(area.height(), item.height());
        }
        constrainEqual(area.height(), 40.0f);
        constrainEqual(row[0].width(), 10.0f);
        constrainEqual(row[1].width(), 20.0f);
        constrainEqual(row[2].width(), 30.0f);
        constrainEqual(equalGaps(area, row), 10.0f);
        expect(system.solve());
        expectWithinAbsoluteError(row[0].left.evaluate(), 110.0f, 1e-4f);
        expectWithinAbsoluteError(area.bottom.evaluate(), 240.0f, 1e-4f);
        // Four gaps of 10 around widths of 60: the container is 100 wide.
        expectWithinAbsoluteError(area.right.evaluate(), 200.0f, 1e-4f);
        expectWithinAbsoluteError(row[2].left.evaluate(), 160.0f, 1e-4f);
    }

    beginTest("Underdetermined and singular systems");
    {
        LinearSystem system("partial");
        const auto a = system.addVariable("a");
        const auto b = system.addVariable("b");
        const auto c = system.addVariable("c");
        constrainEqual(a, 1.0f);
        constrainEqual(b, 2.0f);
        expect(system.solve());
        expectEquals(a.evaluate(), 1.0f);
        expectEquals(b.evaluate(), 2.0f);
        expectEquals(c.evaluate(), 0.0f);

        LinearSystem singular("singular");
        const auto x = singular.addVariable("x");
        const auto y = singular.addVariable("y");
        constrainEqual(x + y, 1.0f);
        constrainEqual(x + y, 1.0f);
        expect(!singular.solve());
    }
}

namespace
{

// Constructing the object registers it with juce::UnitTest, which is how a test runner finds it.
LayoutGuidesTest layoutGuidesTest;

} // namespace

} // namespace qx
