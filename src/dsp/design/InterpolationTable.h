#pragma once

#include <algorithm>
#include <array>
#include <span>

// A multilinear table over Dimensions axes, on borrowed axes and a borrowed row-major grid (the last axis varies
// fastest). Each axis must be strictly increasing, but its steps may differ: brackets are found by bisection.
// Outside an axis the two entries at that end extrapolate linearly; nothing is clamped.
template <int Dimensions>
class InterpolationTable
{
public:
    using Coordinates = std::array<double, Dimensions>;

    constexpr InterpolationTable() = default;
    constexpr InterpolationTable(const std::array<std::span<const double>, Dimensions>& tableAxes, const double* values)
        : axes(tableAxes)
        , grid(values)
    {
        std::size_t stride = 1;
        for (int level = Dimensions - 1; level >= 0; --level)
        {
            strides[level] = stride;
            stride *= axes[level].size();
        }
    }

    [[nodiscard]] double lookup(const Coordinates& x) const { return lookupFrom<0>(x, 0); }

    // The same coordinates moved onto the table's axes.
    [[nodiscard]] Coordinates clamp(Coordinates x) const
    {
        for (int level = 0; level < Dimensions; ++level)
            x[level] = std::clamp(x[level], axes[level].front(), axes[level].back());
        return x;
    }

    [[nodiscard]] std::span<const double> axis(int level) const { return axes[level]; }

private:
    // The lower entry of the two adjacent entries that bracket x, or the first or last pair outside the axis.
    [[nodiscard]] static std::size_t bracket(std::span<const double> axis, double x)
    {
        std::size_t lo = 0;
        std::size_t hi = axis.size() - 1;
        while (hi - lo > 1)
        {
            const std::size_t mid = (lo + hi) / 2;
            if (axis[mid] > x)
                hi = mid;
            else
                lo = mid;
        }
        return lo;
    }

    template <int Level>
    [[nodiscard]] double lookupFrom(const Coordinates& x, std::size_t offset) const
    {
        const auto& axisHere = axes[Level];
        const std::size_t lo = bracket(axisHere, x[Level]);
        const std::size_t hi = lo + 1;

        double low = 0.0;
        double high = 0.0;
        if constexpr (Level + 1 == Dimensions)
        {
            low = grid[offset + lo];
            high = grid[offset + hi];
        }
        else
        {
            low = lookupFrom<Level + 1>(x, offset + lo * strides[Level]);
            high = lookupFrom<Level + 1>(x, offset + hi * strides[Level]);
        }
        return low + (high - low) * (x[Level] - axisHere[lo]) / (axisHere[hi] - axisHere[lo]);
    }

    std::array<std::span<const double>, Dimensions> axes{};
    std::array<std::size_t, Dimensions> strides{};
    const double* grid = nullptr;
};

using InterpolationTable2D = InterpolationTable<2>;
using InterpolationTable3D = InterpolationTable<3>;
using InterpolationTable4D = InterpolationTable<4>;
