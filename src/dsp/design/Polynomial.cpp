/*
 * Subtracts small polynomials and finds their roots, choosing the method by degree. Coefficients
 * are normalised by the leading one, so the solvers see monic polynomials. Real and imaginary
 * parts go to parallel caller-owned arrays that need room for count - 1 entries each.
 */
#include "dsp/design/Polynomial.h"

#include <algorithm>
#include <cmath>

void Polynomial::subtract(const Polynomial& other)
{
    const int common = std::min(count, other.count);
    for (int k = 0; k < common; ++k)
        coefficients[k] -= other.coefficients[k];
    // Powers that only other has count as zero here, so they enter negated.
    for (int k = common; k < other.count; ++k)
        coefficients[k] = -other.coefficients[k];
    count = std::max(count, other.count);

    // Stopping at one coefficient keeps a polynomial minus itself as the constant 0. Taking 3 s^2
    // from 3 s^2 + 2 s + 1 leaves count 2.
    while (count >= 2 && coefficients[count - 1] == 0.0f)
        --count;
}

namespace
{

// Roots of s^2 + b s + c, written to two slots.
void solveMonicQuadratic(double b, double c, double* re, double* im)
{
    const double disc = b * b - 4.0 * c;
    if (disc < 0.0)
    {
        re[0] = re[1] = -0.5 * b;
        im[0] = 0.5 * std::sqrt(-disc);
        im[1] = -im[0];
    }
    else
    {
        re[0] = 0.5 * (std::sqrt(disc) - b);
        re[1] = 0.5 * (-b - std::sqrt(disc));
        im[0] = im[1] = 0.0;
    }
}

void solveCubic(double a2, double a1, double a0, double* re, double* im)
{
    // Newton from far below the roots that the models produce; it lands on the real root in a few steps.
    constexpr double start = -30.0;
    constexpr int maxSteps = 10;
    constexpr double tolerance = 0.01;

    double x = start;
    double v = 0.0;
    double w = 0.0;
    double f = 0.0;
    for (int step = 0; step < maxSteps; ++step)
    {
        // Horner's scheme: v and w are the partial sums, f the cubic's value, and slope its
        // derivative 3 x^2 + 2 a2 x + a1. The step is taken before the test, so the accepted x is
        // one step finer than the one f was measured at.
        v = x + a2;
        w = a1 + x * v;
        f = a0 + x * w;
        const double slope = w + x * (x + v);
        x -= f / slope;
        if (std::abs(f) <= tolerance)
            break;
    }

    // The negated test also sends NaN, as from a zero slope, to the closed form.
    if (!(std::abs(f) <= tolerance))
    {
        solveCubicClosedForm(a2, a1, a0, re, im);
        return;
    }

    re[0] = x;
    im[0] = 0.0;
    // Dividing out the real root leaves s^2 + v s + w. For x^3 + 6 x^2 + 11 x + 6 and root -3, v =
    // 3 and w = 2, with roots -1 and -2.
    v = a2 + x;
    w = a1 + x * v;
    solveMonicQuadratic(v, w, re + 1, im + 1);
}

} // namespace

void solvePolynomial(const Polynomial& p, double* re, double* im)
{
    const int n = p.count;
    if (n < 2)
        return;

    const auto c = [&p](int k) { return static_cast<double>(p.coefficients[k]); };
    const double inv = 1.0 / c(n - 1);

    switch (n)
    {
    case 2:
        re[0] = -c(0) * inv;
        im[0] = 0.0;
        return;
    case 3:
        solveMonicQuadratic(c(1) * inv, c(0) * inv, re, im);
        return;
    case 4:
        solveCubic(c(2) * inv, c(1) * inv, c(0) * inv, re, im);
        return;
    default:
        break;
    }

    // The ones above the diagonal and the negated monic coefficients in the last row make the
    // matrix's characteristic polynomial p itself, up to scale.
    const int order = n - 1;
    EigenMatrix8 companion{};
    for (int i = 0; i + 1 < order; ++i)
        companion[i][i + 1] = 1.0;
    for (int j = 0; j < order; ++j)
        companion[order - 1][j] = static_cast<double>(-p.coefficients[j] / p.coefficients[order]);
    (void)eigenvaluesRealGeneral(companion, order, re, im);
}

void solveCubicClosedForm(double a2, double a1, double a0, double* re, double* im)
{
    const double r = (2.0 * a2 * a2 * a2 - 9.0 * a2 * a1 + 27.0 * a0) / 54.0;
    const double q = (a2 * a2 - 3.0 * a1) / 9.0;
    const double e = r * r - q * q * q;
    const double third = a2 / 3.0;

    // A negative e means q^3 > r^2, so q is positive and the square roots and the division below
    // are defined.
    if (e < 0.0)
    {
        // Three real roots. Rounding can carry the cosine's argument a hair past 1.
        constexpr double twoPi = 6.2831853;
        const double t = std::acos(std::clamp(r / (std::sqrt(q) * q), -1.0, 1.0));
        const double s = -2.0 * std::sqrt(q);
        re[0] = s * std::cos(t / 3.0) - third;
        re[1] = s * std::cos((t + twoPi) / 3.0) - third;
        re[2] = s * std::cos((t - twoPi) / 3.0) - third;
        im[0] = im[1] = im[2] = 0.0;
        return;
    }

    double a = std::pow(std::sqrt(e) + std::abs(r), 0.3333333333333333);
    if (r > 0.0)
        a = -a;
    // Near a triple root a vanishes and q / a would be 0 / 0. For (x + 1)^3 both r and q are 0,
    // and all three roots become -a2 / 3 = -1.
    const double b = std::abs(a) > 1e-9 ? q / a : 0.0;
    re[0] = a + b - third;
    im[0] = 0.0;
    re[1] = re[2] = -0.5 * (a + b) - third;
    im[1] = 0.8660254 * (a - b);
    im[2] = -im[1];
}
