#pragma once

#include <array>

// A small polynomial in s, lowest power first, as the models build their analogue transfer functions.
struct Polynomial
{
    static constexpr int maxCount = 8;

    std::array<float, maxCount> coefficients{};
    int count = 1; // degree + 1

    // this = this - other; the degree then drops while the leading coefficient is exactly zero.
    void subtract(const Polynomial& other);
};

// Writes the p.count - 1 roots of p (nothing for a constant). Degrees 1 and 2 in closed form, 3 by Newton with a
// closed-form fallback, 4 to 7 as the eigenvalues of the companion matrix. A zero leading coefficient gives
// non-finite roots.
void solvePolynomial(const Polynomial& p, double* re, double* im);

// The three roots of the monic cubic x^3 + a2 x^2 + a1 x + a0.
void solveCubicClosedForm(double a2, double a1, double a0, double* re, double* im);

// Eigenvalues of the real order x order matrix in the top-left corner of an 8 x 8 array, balanced first. Returns 0;
// 10 * order when the order does not fit; or, when the iteration does not converge, the order (nothing is written).
using EigenMatrix8 = std::array<std::array<double, 8>, 8>;
int eigenvaluesRealGeneral(const EigenMatrix8& matrix, int order, double* re, double* im);
