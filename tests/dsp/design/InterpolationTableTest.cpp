#include "dsp/design/InterpolationTable.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// Multilinear interpolation reproduces a multilinear function exactly, inside the axes and beyond them, so a
// table of one checks brackets, blends and the order of the axes at once.
double multilinear(double x, double y, double z)
{
    return 1.0 + 2.0 * x - 3.0 * y + 0.5 * z + 4.0 * x * y - 1.5 * y * z + 0.25 * x * y * z;
}

constexpr std::array<double, 4> xAxis{-1.0, 0.0, 0.5, 3.0}; // uneven steps
constexpr std::array<double, 3> yAxis{0.0, 1.0, 1.5};
constexpr std::array<double, 5> zAxis{-2.0, -1.0, 0.0, 1.0, 2.0};

std::vector<double> gridOf3D()
{
    std::vector<double> grid;
    for (const double x : xAxis)
        for (const double y : yAxis)
            for (const double z : zAxis)
                grid.push_back(multilinear(x, y, z));
    return grid;
}

TEST(InterpolationTable, BlendsAndExtrapolatesLinearlyPerAxis)
{
    const auto grid = gridOf3D();
    const InterpolationTable3D table({xAxis, yAxis, zAxis}, grid.data());

    const std::array<std::array<double, 3>, 7> points{{
        {0.0, 1.0, -1.0},  // on entries
        {3.0, 1.5, 2.0},   // the last entries: weight 1 on the last
        {0.25, 0.3, 0.7},  // inside
        {1.7, 1.2, -1.9},  // inside, across the wide step
        {-2.5, 0.5, 0.0},  // below the first x entry
        {4.0, 2.5, 3.0},   // beyond the last entries
        {-1.5, -0.5, -3.0} // below all
    }};
    for (const auto& [x, y, z] : points)
        EXPECT_NEAR(table.lookup({x, y, z}), multilinear(x, y, z), 1e-12) << x << ", " << y << ", " << z;
}

TEST(InterpolationTable, OnAnEntryReturnsItsValueExactly)
{
    const auto grid = gridOf3D();
    const InterpolationTable3D table({xAxis, yAxis, zAxis}, grid.data());
    for (std::size_t i = 0; i < xAxis.size(); ++i)
        for (std::size_t j = 0; j < yAxis.size(); ++j)
            for (std::size_t k = 0; k < zAxis.size(); ++k)
                EXPECT_EQ(table.lookup({xAxis[i], yAxis[j], zAxis[k]}),
                          grid[(i * yAxis.size() + j) * zAxis.size() + k]);
}

TEST(InterpolationTable, TwoAndFourAxes)
{
    std::vector<double> grid2;
    for (const double x : xAxis)
        for (const double z : zAxis)
            grid2.push_back(3.0 * x - z + x * z);
    const InterpolationTable2D table2({xAxis, zAxis}, grid2.data());
    EXPECT_NEAR(table2.lookup({0.8, -1.25}), 3.0 * 0.8 + 1.25 - 0.8 * 1.25, 1e-12);
    EXPECT_NEAR(table2.lookup({5.0, 3.0}), 15.0 - 3.0 + 15.0, 1e-12);

    std::vector<double> grid4;
    for (const double w : yAxis)
        for (const double x : xAxis)
            for (const double y : yAxis)
                for (const double z : zAxis)
                    grid4.push_back(multilinear(x, y, z) * (1.0 + w));
    const InterpolationTable4D table4({yAxis, xAxis, yAxis, zAxis}, grid4.data());
    EXPECT_NEAR(table4.lookup({0.4, 0.25, 0.3, 0.7}), multilinear(0.25, 0.3, 0.7) * 1.4, 1e-12);
}

TEST(InterpolationTable, ClampMovesCoordinatesOntoTheAxes)
{
    const auto grid = gridOf3D();
    const InterpolationTable3D table({xAxis, yAxis, zAxis}, grid.data());
    const auto clamped = table.clamp({-5.0, 0.7, 9.0});
    EXPECT_EQ(clamped[0], -1.0);
    EXPECT_EQ(clamped[1], 0.7);
    EXPECT_EQ(clamped[2], 2.0);
}

} // namespace
