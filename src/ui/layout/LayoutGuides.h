#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace qx
{

class LinearSystem;

// A linear expression over the variables of one system: Σ coefficient × variable + constant.
class LinearTerm
{
public:
    LinearTerm() = default;
    LinearTerm(float constantValue) : constant(constantValue) {} // NOLINT: a constant is a term
    LinearTerm(LinearSystem* owner, std::map<int, float> coefficientsByIndex, float constantValue);

    // Terms of two different systems do not mix: the left term is then left as it was.
    LinearTerm& operator+=(const LinearTerm& other);
    LinearTerm& operator-=(const LinearTerm& other);
    friend LinearTerm operator+(LinearTerm a, const LinearTerm& b) { return a += b; }
    friend LinearTerm operator-(LinearTerm a, const LinearTerm& b) { return a -= b; }
    friend LinearTerm operator*(LinearTerm a, float factor);
    friend bool operator==(const LinearTerm& a, const LinearTerm& b);
    friend bool operator!=(const LinearTerm& a, const LinearTerm& b) { return !(a == b); }

    // With the system's solved values; a variable without one counts as 0.
    float evaluate() const;

    LinearSystem* getSystem() const { return system; }
    const std::map<int, float>& getCoefficients() const { return coefficients; }
    float getConstant() const { return constant; }

private:
    void combine(const LinearTerm& other, float sign);
    void normalise();

    LinearSystem* system = nullptr;
    std::map<int, float> coefficients;
    float constant = 0.0f;
};

// Named variables and the equations between them (each term stands for term = 0), solved together as one square
// linear system.
class LinearSystem
{
public:
    explicit LinearSystem(const juce::String& name = {});

    LinearTerm addVariable(const juce::String& name);
    void addEquation(const LinearTerm& a, const LinearTerm& b);
    // Replaces the single-variable equation recorded for the variable of a - b; adds it when there is none.
    void adjustEquation(const LinearTerm& a, const LinearTerm& b);
    bool solve();

    float valueOf(int variableIndex) const;
    int getNumVariables() const { return variableNames.size(); }
    int getNumEquations() const { return static_cast<int>(equations.size()); }
    const juce::String& getName() const { return name; }

private:
    juce::String name;
    juce::StringArray variableNames;
    std::vector<LinearTerm> equations;
    std::vector<float> solved;
    int numValid = 0;
    std::map<int, int> singleVariableEquations;
};

struct LinearRange
{
    LinearRange(LinearSystem& system, const juce::String& name);
    LinearTerm start, end;
    LinearTerm length() const { return end - start; }
};

struct LinearArea
{
    LinearArea(LinearSystem& system, const juce::String& name);
    LinearTerm left, right, top, bottom;
    LinearTerm width() const { return right - left; }
    LinearTerm height() const { return bottom - top; }
};

// Adds a = b to the system of a (or of b); nothing when neither has one or they differ.
void constrainEqual(const LinearTerm& a, const LinearTerm& b);
// Makes every horizontal gap of the row within the container equal; returns the first gap.
LinearTerm equalGaps(const LinearArea& container, const std::vector<LinearArea>& row);
// Makes the gaps between neighbours equal; returns the first of them, or an empty term for fewer than two areas.
LinearTerm innerGaps(const std::vector<LinearArea>& row);

// Rows × columns floats, row-major; copies share the storage.
class DenseMatrix
{
public:
    DenseMatrix(int rows, int columns);
    int getNumRows() const { return rows; }
    int getNumColumns() const { return columns; }
    float* operator[](int row) { return rowPointers[static_cast<size_t>(row)]; }
    const float* operator[](int row) const { return rowPointers[static_cast<size_t>(row)]; }
    DenseMatrix copy() const;

private:
    int rows = 0, columns = 0;
    std::shared_ptr<std::vector<float>> storage;
    std::vector<float*> rowPointers;
};

// LU decomposition with partial pivoting, in the left-looking form.
class LuDecomposition
{
public:
    explicit LuDecomposition(const DenseMatrix& matrix);
    // Empty when the size differs or the matrix is singular.
    std::vector<float> solve(const std::vector<float>& rightHandSide) const;

private:
    DenseMatrix lu;
    std::vector<int> pivot;
    int pivotSign = 1;
};

// The solver's self-test, "qx::LayoutGuides".
class LayoutGuidesTest : public juce::UnitTest
{
public:
    LayoutGuidesTest();
    void runTest() override;
};

} // namespace qx
