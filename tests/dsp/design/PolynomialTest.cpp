#include "dsp/design/Polynomial.h"

#include <algorithm>
#include <complex>
#include <gtest/gtest.h>
#include <vector>

namespace
{

Polynomial polynomial(std::initializer_list<float> coefficients)
{
    Polynomial p;
    std::copy(coefficients.begin(), coefficients.end(), p.coefficients.begin());
    p.count = static_cast<int>(coefficients.size());
    return p;
}

struct RootCase
{
    const char* name;
    std::vector<float> coefficients; // lowest power first
    std::vector<double> re;          // expected, in slot order
    std::vector<double> im;
};

TEST(PolynomialRoots, ClosedFormsAndNewtonGiveTheRootsInSlotOrder)
{
    const std::vector<RootCase> cases{
        {"2s + 4", {4, 2}, {-2}, {0}},
        {"s^2 + 2s + 5", {5, 2, 1}, {-1, -1}, {2, -2}},
        {"s^2 - 3s + 2", {2, -3, 1}, {2, 1}, {0, 0}},
        // Ten Newton steps from -30 stop short of 1, so the closed form answers.
        {"(x - 1)(x - 2)(x - 3)", {-6, 11, -6, 1}, {1, 3, 2}, {0, 0, 0}},
        // The cubic vanishes at the start: Newton stops at once, the quadratic gives the pair.
        {"(x + 30)(x^2 + 1)", {30, 1, 30, 1}, {-30, 0, 0}, {0, 1, -1}},
        // Newton does not reach the root at -1 from -30 in ten steps; the closed form puts the pair at A - B < 0.
        {"(x + 1)(x^2 + 2)", {2, 2, 1, 1}, {-1, 0, 0}, {0, -1.41421356, 1.41421356}},
        // With R below zero the cube root keeps its sign, and A - B > 0 puts the positive imaginary part first.
        {"(x - 1)(x^2 + 2)", {-2, 2, -1, 1}, {1, 0, 0}, {0, 1.41421356, -1.41421356}},
        {"2 (x + 20)(x + 1)(x + 0.5)", {20, 61, 43, 2}, {-20, -0.5, -1}, {0, 0, 0}},
    };

    for (const auto& c : cases)
    {
        Polynomial p;
        std::copy(c.coefficients.begin(), c.coefficients.end(), p.coefficients.begin());
        p.count = static_cast<int>(c.coefficients.size());
        double re[8]{};
        double im[8]{};
        solvePolynomial(p, re, im);
        for (std::size_t k = 0; k < c.re.size(); ++k)
        {
            EXPECT_NEAR(re[k], c.re[k], 1e-5) << c.name << ", root " << k;
            EXPECT_NEAR(im[k], c.im[k], 1e-5) << c.name << ", root " << k;
        }
    }
}

TEST(PolynomialRoots, AConstantHasNoRoots)
{
    double re[2]{7.0, 7.0};
    double im[2]{7.0, 7.0};
    solvePolynomial(polynomial({3}), re, im);
    EXPECT_EQ(re[0], 7.0);
    EXPECT_EQ(im[0], 7.0);
}

TEST(PolynomialRoots, HigherDegreesComeFromTheCompanionMatrix)
{
    // (s + 1)(s + 2)(s + 3)(s + 4)(s^2 + 2s + 10)(s + 0.01): widely spread roots and a complex pair.
    std::vector<std::complex<double>> expected{-1.0, -2.0, -3.0, -4.0, {-1.0, 3.0}, {-1.0, -3.0}, -0.01};
    std::vector<double> coefficients{1.0};
    for (const auto& root : expected)
    {
        // Multiply by (s - root), keeping real coefficients by pairing conjugates below.
        if (root.imag() < 0.0)
            continue;
        if (root.imag() > 0.0)
        {
            const double linear = -2.0 * root.real();
            const double constant = std::norm(root);
            std::vector<double> next(coefficients.size() + 2, 0.0);
            for (std::size_t k = 0; k < coefficients.size(); ++k)
            {
                next[k] += constant * coefficients[k];
                next[k + 1] += linear * coefficients[k];
                next[k + 2] += coefficients[k];
            }
            coefficients = next;
            continue;
        }
        std::vector<double> next(coefficients.size() + 1, 0.0);
        for (std::size_t k = 0; k < coefficients.size(); ++k)
        {
            next[k] -= root.real() * coefficients[k];
            next[k + 1] += coefficients[k];
        }
        coefficients = next;
    }
    ASSERT_EQ(coefficients.size(), 8u);

    Polynomial p;
    for (std::size_t k = 0; k < coefficients.size(); ++k)
        p.coefficients[k] = static_cast<float>(coefficients[k]);
    p.count = 8;
    double re[7]{};
    double im[7]{};
    solvePolynomial(p, re, im);

    // The order is the solver's own; every expected root must be found once.
    std::vector<bool> used(7, false);
    for (const auto& root : expected)
    {
        int best = -1;
        double distance = 1e9;
        for (int k = 0; k < 7; ++k)
            if (!used[k] && std::abs(std::complex(re[k], im[k]) - root) < distance)
            {
                best = k;
                distance = std::abs(std::complex(re[k], im[k]) - root);
            }
        ASSERT_GE(best, 0);
        used[best] = true;
        EXPECT_LT(distance, 1e-3 * std::max(1.0, std::abs(root))) << root;
    }
}

TEST(PolynomialRoots, EigenvaluesRefuseAnOrderBeyondTheArray)
{
    EigenMatrix8 matrix{};
    double re[9]{};
    double im[9]{};
    EXPECT_EQ(eigenvaluesRealGeneral(matrix, 9, re, im), 90);
}

TEST(PolynomialSubtract, SubtractsAndTrimsTheLeadingZeros)
{
    struct Case
    {
        const char* name;
        Polynomial left;
        Polynomial right;
        std::vector<float> expected;
    };
    const std::vector<Case> cases{
        {"shorter from longer", polynomial({1, 2, 3, 4}), polynomial({1, 2, 3}), {0, 0, 0, 4}},
        {"itself", polynomial({1, 2, 3, 4}), polynomial({1, 2, 3, 4}), {0}},
        {"longer from shorter", polynomial({5}), polynomial({0, 0, 1}), {5, 0, -1}},
        {"leading terms cancel", polynomial({1, 2, 3}), polynomial({0, 1, 3}), {1, 1}},
    };
    for (auto c : cases)
    {
        c.left.subtract(c.right);
        ASSERT_EQ(c.left.count, static_cast<int>(c.expected.size())) << c.name;
        for (std::size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(c.left.coefficients[k], c.expected[k]) << c.name << ", coefficient " << k;
    }
}

} // namespace
