// The only user of Eigen: eigenvalues of small real matrices, for the roots of polynomials of degree 4 to 7.
#include "dsp/design/Polynomial.h"

#include <cmath>
#include <Eigen/Eigenvalues>

namespace
{

constexpr int maxOrder = 8;
using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, maxOrder, maxOrder>;

// Scales rows and columns by powers of 16 until their norms are alike: a companion matrix of widely spread
// coefficients otherwise loses its small roots to rounding. Powers of the radix keep the scaling exact.
void balance(Matrix& a)
{
    constexpr double radix = 16.0;
    const auto n = a.rows();
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (Eigen::Index i = 0; i < n; ++i)
        {
            const double column = a.col(i).cwiseAbs().sum() - std::abs(a(i, i));
            const double row = a.row(i).cwiseAbs().sum() - std::abs(a(i, i));
            if (column == 0.0 || row == 0.0)
                continue;

            // The power of the radix that brings the scaled column and row norms within a radix of each other.
            double scale = 1.0;
            while (column * scale < row / scale / radix)
                scale *= radix;
            while (column * scale >= row / scale * radix)
                scale /= radix;
            if (column * scale + row / scale < 0.95 * (column + row))
            {
                a.row(i) /= scale;
                a.col(i) *= scale;
                changed = true;
            }
        }
    }
}

} // namespace

int eigenvaluesRealGeneral(const EigenMatrix8& matrix, int order, double* re, double* im)
{
    if (order > maxOrder)
        return 10 * order;
    if (order < 1)
        return 0;

    Matrix a(order, order);
    for (int i = 0; i < order; ++i)
        for (int j = 0; j < order; ++j)
            a(i, j) = matrix[i][j];
    balance(a);

    const Eigen::EigenSolver<Matrix> solver(a, false);
    if (solver.info() != Eigen::Success)
        return order;

    const auto& values = solver.eigenvalues();
    for (int i = 0; i < order; ++i)
    {
        re[i] = values[i].real();
        im[i] = values[i].imag();
    }
    return 0;
}
